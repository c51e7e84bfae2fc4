// The eight turns and mirrors of a whole picture, and how they compose:
// a picture read from a JPEG that since then was only turned or mirrored as
// a whole can be stored by moving the file's coefficients instead of
// encoding its pixels again.
#pragma once

#include <cstdint>

namespace formats {

enum class Turn : std::uint8_t {
    None,
    Rotate90,  // clockwise
    Rotate180,
    Rotate270,   // 90° counter-clockwise
    MirrorH,     // left to right
    MirrorV,     // top to bottom
    Transpose,   // across the top-left to bottom-right diagonal
    Transverse,  // across the other diagonal
};

// `first`, then `then`.
Turn Compose(Turn first, Turn then);

// What makes the stored pixels of a file with EXIF/TIFF orientation 1–8
// upright; None for any other value.
Turn TurnOfOrientation(int orientation);

// Whether the turn keeps width and height (false: it swaps them).
bool KeepsSize(Turn t);

}  // namespace formats
