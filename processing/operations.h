// The operations the program's dialogs and tools run with values of their
// own: each with its argument struct. The rest of the table is reached
// through processing::FindOperation(OpId) with default values.
#pragma once

#include <array>
#include <optional>

#include "processing/registry.h"

namespace processing::ops {

// "ﾉｲｽﾞ". An absent strength is the one in use while the program runs (at
// first 5); a given one replaces it.
struct NoiseArgs {
    std::optional<int> strength;  // 1…20
};
const TypedOperation<NoiseArgs>& Noise();

// "モザイク": block size, 8 unless given.
struct MosaicArgs {
    int grid = 8;  // 1…256
};
const TypedOperation<MosaicArgs>& Mosaic();

// "反転ガラス処理": tile size, the region's grid step unless given.
struct InvertGlassArgs {
    std::optional<int> grid;  // 1…256
};
const TypedOperation<InvertGlassArgs>& InvertGlass();

// "覆い焼き": an absent value is the saved one of [WLAP].
struct DodgeArgs {
    std::optional<bool> gradual;  // grFlag
    std::optional<bool> lighten;  // DarkLight
    std::optional<int> density;   // LastDensity 0…255
    std::optional<int> step;      // DensityStep 1…20
};
const TypedOperation<DodgeArgs>& Dodge();

// "画像を拡大縮小": the whole picture by x × y, 0 < factor ≤ 5.
struct ResizeArgs {
    double x = 1.0;
    double y = 1.0;
    int method = 0;  // ResizeMethod
};
const TypedOperation<ResizeArgs>& Resize();

// "２点指定回転": the line X0,Y0,X1,Y1 that becomes level.
struct RotateTwoPointArgs {
    std::array<int, 4> line{};
};
const TypedOperation<RotateTwoPointArgs>& RotateTwoPoint();

// "ﾎﾜｲﾄﾊﾞﾗﾝｽ": the picture point whose colour becomes neutral.
struct WhiteBalanceArgs {
    std::array<int, 2> point{};
};
const TypedOperation<WhiteBalanceArgs>& WhiteBalance();

}  // namespace processing::ops
