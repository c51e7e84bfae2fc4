// The names of the operations in the program's code.
#pragma once

namespace processing {

// Every operation of the table, in menu order. The command table names
// operations by these, so a wrong name does not build.
enum class OpId {
    None,
    // Tone, colour and filters.
    Invert,
    Gradation,
    ColourTable,
    Contrast,
    Lookup,
    Hls,
    Grey,
    Sepia,
    BlueTone,
    WhiteBalance,
    SharpenStrong,
    SharpenWeak,
    SmoothAverage,
    SmoothCircle,
    SmoothCentre,
    Median,
    Prewitt,
    Sobel,
    Laplacian,
    LineDetect,
    Relief,
    SoftTone,
    // Effects, geometry, composition and text.
    Painting1,
    Painting2,
    Painting3,
    Painting4,
    Bubbles,
    Noise,
    Mosaic,
    WhiteFrame,
    Dodge,
    InvertGlass,
    GlassVertical,
    GlassHorizontal,
    LinesVertical,
    LinesHorizontal,
    Xor,
    RgbShift,
    Rotate180,
    Rotate90Cw,
    Rotate90Ccw,
    RotateTwoPoint,
    MirrorVertical,
    MirrorHorizontal,
    Resize,
    Merge,
    Text,
    Count,
};

}  // namespace processing
