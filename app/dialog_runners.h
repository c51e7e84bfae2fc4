// Registers the operation dialogs (gradation, colour table, contrast,
// lookup table, HLS, relief, noise, dodge, resize, merge) and the reload,
// next and previous commands with the main window.
#pragma once

#include "app/dialogs/model/operations.h"

namespace app {

void RegisterDialogRunners();
// The engine's operations as the dialogs call them.
dialogs::ToneOperations EngineToneOperations();

}  // namespace app
