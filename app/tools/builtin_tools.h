// The tools the main window brings itself (the magnify tool); the region
// tools register themselves the same way.
#pragma once

namespace app {
void RegisterBuiltinTools();
}
