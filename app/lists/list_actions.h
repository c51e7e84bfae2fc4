// The list window's hand-overs that are built: batch conversion, batch rename
// and the slide show (list printing registers its own).
#pragma once

namespace app {

void RegisterListActions();

}  // namespace app
