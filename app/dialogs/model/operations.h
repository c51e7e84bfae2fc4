// The engine entry points the dialogs call, lent by the command that opens
// them. Each reads the backup and writes the pixel buffer inside the
// rectangle (inclusive bounds), as every operation of the frame does.
#pragma once

#include <array>
#include <functional>

#include "image/document.h"

namespace dialogs {

using CurveTable = std::array<int, 256>;

struct ToneOperations {
    std::function<void(CMirellDoc&, int, int, int, int, int count)> gradation;
    std::function<void(CMirellDoc&, int, int, int, int, int red, int green, int blue)> colourTable;
    std::function<void(CMirellDoc&, int, int, int, int, int contrast, int brightness)> contrast;
    // channel 1 red, 2 green, 3 blue
    std::function<void(CMirellDoc&, int, int, int, int, int channel, const CurveTable&)> lookup;
    std::function<void(CMirellDoc&, int, int, int, int, double hue, double saturation,
                       double lightness)>
        hls;
    std::function<void(CMirellDoc&, int, int, int, int, int shift, int direction, double factor)>
        relief;
};

}  // namespace dialogs
