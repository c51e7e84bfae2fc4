// Registers the operation dialogs (gradation, colour table, contrast,
// lookup table, HLS, relief, noise, dodge, resize, merge) and the reload,
// next and previous commands with the main window.
#pragma once

namespace app {

void RegisterDialogRunners();

}  // namespace app
