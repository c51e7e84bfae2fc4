// The whole thumbnail catalogue as the list window builds it: pictures made
// on worker threads (lists/catalogue_cells.h), then, in list order on the
// calling thread, each cell's picture, its two labels, its raised frame and
// the red cross of a missing entry. The list window and `mirell-cli
// catalogue` both build through here, so their ListImage.BMP are the same.
#pragma once

#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "lists/catalogue.h"

namespace lists::qt {

struct BuildHooks {
    // The catalogue exists and its cells are about to be made (the window
    // opens its progress window here).
    std::function<void()> begun;
    // Asked before each entry and while waiting for one (the window pumps
    // its events here); true stops the build before the next file.
    std::function<bool()> cancelled;
    // The text for label 1007 as entry k begins; `reading` when the file is
    // read (the progress window shows it too), false for a missing entry.
    std::function<void(int k, const std::string& text, bool reading)> status;
    // Entry k's cell is finished in the catalogue.
    std::function<void(int k)> cellDone;
};

enum class BuildResult { Built, Cancelled, NoMemory };

// Builds into `cat` (RGB888, 4d × d·rows, light grey first) the catalogue of
// `entries` with cells of size d, on `threads` workers (0: every core).
// `missing` gets set for files gone since the list was loaded; `unread`, if
// given, counts the entries whose file could not be read. Cancelled, `cat`
// is left null; out of memory (with its message), as it was.
BuildResult BuildCatalogue(const std::vector<std::string>& entries, std::vector<bool>& missing,
                           int d, int threads, QImage& cat, const BuildHooks& hooks = {},
                           int* unread = nullptr);

// Draws afresh, as a build does, the cells of the entries flagged in
// `which` (their files read again): after a rename the labels follow the
// new names. Missing entries get their frame and cross only.
void RedrawCells(QImage& cat, const std::vector<std::string>& entries,
                 const std::vector<bool>& missing, int d, const std::vector<bool>& which,
                 int threads);

// The catalogue's pixels as the logic draws them.
RgbView ViewOf(QImage& cat);

}  // namespace lists::qt
