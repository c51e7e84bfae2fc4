// Reload, next and previous picture: replace the current picture without a
// file dialog. The folder list is the one the document built when the file
// was opened; it is walked, not rebuilt.
#pragma once

#include <functional>

#include "image/document.h"

namespace tools {

// Loads the last loaded path again (with backup), discarding every change.
// The display is dropped, so the next paint is a first display. False when
// the file could not be read (its reader's message shown): the document
// then holds no picture.
bool ReloadPicture(CMirellDoc& doc);

// Moves through the folder list by +1 (next) or −1 (previous), wrapping,
// until an entry loads; entries that fail show their reader's message and
// are passed over. Every entry is tried at most once: when none loads the
// current picture and index stay as they were and the result is false.
// `wait` (may be empty) brackets each load with the wait cursor.
bool StepPicture(CMirellDoc& doc, int delta, const std::function<void(bool)>& wait = {});

}  // namespace tools
