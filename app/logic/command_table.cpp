#include "app/logic/command_table.h"

#include "resources/commands.h"

namespace app {

const std::vector<CommandSpec>& CommandTable() {
    using namespace cmd;
    using enum Pre;
    using enum Rule;
    using enum Kind;
    static const std::vector<CommandSpec> table = {
        {kOpen, None, F, Builtin, nullptr},
        {kSaveAs, Stamp, A, Builtin, nullptr},
        {kImageList, None, F, Hook, nullptr},
        {kReload, None, R, Hook, nullptr},
        {kNext, None, N, Hook, nullptr},
        {kPrevious, None, N, Hook, nullptr},
        {kPrinterSetup, None, Always, Hook, nullptr},
        // Normal print stamps pending text itself, after reading its settings.
        {kPrint, None, P, Hook, nullptr},
        {kPlacedPrint, None, P, Hook, nullptr},
        {kCalendarPrint, Stamp, P, Hook, nullptr},
        {kReportPrint, None, P, Hook, nullptr},
        {kMultiPrint, None, P, Hook, nullptr},
        {kExit, None, Always, Builtin, nullptr},

        {kUndo, None, A, Builtin, nullptr},
        {kRectangleTool, Stamp, A, ToggleTool, nullptr},
        {kFreehandTool, Ask, A, OneShot, nullptr},
        {kPolygonTool, Ask, A, OneShot, nullptr},
        {kTriangleTool, Ask, A, OneShot, nullptr},
        {kCircleTool, Ask, A, OneShot, nullptr},
        {kGrid1, None, A, Builtin, nullptr},
        {kGrid2, None, A, Builtin, nullptr},
        {kGrid4, None, A, Builtin, nullptr},
        {kGrid6, None, A, Builtin, nullptr},
        {kGrid8, None, A, Builtin, nullptr},
        {kGrid16, None, A, Builtin, nullptr},
        {kGrid32, None, A, Builtin, nullptr},
        {kRegionByKeyboard, None, A, Hook, nullptr},
        {kStoreRegion, None, Always, Hook, nullptr},
        {kRestoreRegion, None, Always, Hook, nullptr},
        {kCopyToClipboard, None, A, Hook, nullptr},
        {kCopyToFile, None, A, Hook, nullptr},
        {kPasteFromClipboard, None, F, Hook, nullptr},
        {kMergeClipboard, Ask, A, Dialog, "merge"},
        {kMergeFile, Ask, A, Dialog, "merge"},

        {kInvert, Ask, A, Frame, "invert"},
        {kGradation, Ask, A, Dialog, "gradation"},
        {kRotate180, Ask, A, Frame, "rotate-180"},
        {kRotate90Cw, Ask, A, Rotate90, "rotate-90-cw"},
        {kRotate90Ccw, Ask, A, Rotate90, "rotate-90-ccw"},
        {kTwoPointRotation, None, A, OneShotNoPrev, "rotate-two-point"},
        {kMirrorVertical, Ask, A, Frame, "mirror-vertical"},
        {kMirrorHorizontal, Ask, A, Frame, "mirror-horizontal"},
        {kColourTable, Ask, A, Dialog, "colour-table"},
        {kContrast, Ask, A, Dialog, "contrast"},
        {kLookup, Ask, A, Dialog, "lookup"},
        {kHls, Ask, A, Dialog, "hls"},
        {kTextTool, None, A, ToggleTool, "text"},
        // The resize dialog runs the ask itself, after OK.
        {kResize, None, A, Dialog, "resize"},
        {kContinuousCorrection, None, N, Dialog, nullptr},
        {kContinuousResize, None, N, Dialog, nullptr},

        {kSharpenStrong, Ask, A, Frame, "sharpen-strong"},
        {kSharpenWeak, Ask, A, Frame, "sharpen-weak"},
        {kSmoothAverage, Ask, A, Frame, "smooth-average"},
        {kSmoothCircle, Ask, A, Frame, "smooth-circle"},
        {kSmoothCentre, Ask, A, Frame, "smooth-centre"},
        {kMedian, Ask, A, Frame, "median"},
        {kPrewitt, Ask, A, Frame, "prewitt"},
        {kSobel, Ask, A, Frame, "sobel"},
        {kLaplacian, Ask, A, Frame, "laplacian"},
        {kLineDetect, Ask, A, Frame, "line-detect"},
        {kWhiteBalance, None, A, OneShotNoPrev, "white-balance"},
        {kNoise, Ask, A, Dialog, "noise"},
        {kRelief, Ask, A, Dialog, "relief"},
        {kPainting1, Ask, A, Frame, "painting-1"},
        {kPainting2, Ask, A, Frame, "painting-2"},
        {kPainting3, Ask, A, Frame, "painting-3"},
        {kPainting4, Ask, A, Frame, "painting-4"},
        {kGrey, Ask, A, Frame, "grey"},
        {kSepia, Ask, A, Frame, "sepia"},
        {kBlueTone, Ask, A, Frame, "blue-tone"},
        {kBubbles, Ask, A, Frame, "bubbles"},
        {kSoftTone, Ask, A, Frame, "soft-tone"},
        {kMosaic, Ask, A, Frame, "mosaic"},
        {kWhiteFrame, Ask, A, FrameRegion, "white-frame"},
        // Dodge asks only after its dialog ended with OK.
        {kDodge, None, A, Dialog, "dodge"},

        {kInvertGlass, Ask, A, Frame, "invert-glass"},
        {kGlassVertical, Ask, A, Frame, "glass-vertical"},
        {kGlassHorizontal, Ask, A, Frame, "glass-horizontal"},
        {kLinesVertical, Ask, A, Frame, "lines-vertical"},
        {kLinesHorizontal, Ask, A, Frame, "lines-horizontal"},
        {kXor, Ask, A, Frame, "xor"},
        {kRgbShift, Ask, A, Frame, "rgb-shift"},
        {kHidePicture, None, A, Builtin, nullptr},

        {kToolBar, None, Always, Builtin, nullptr},
        {kMaskToolBar, None, Always, Builtin, nullptr},
        {kRegionToolBar, None, Always, Builtin, nullptr},
        {kStatusBar, None, Always, Builtin, nullptr},
        {kShowImageList, None, F, Builtin, nullptr},
        {kCursorInfo, None, A, Builtin, nullptr},
        {kMagnifyTool, Stamp, A, ToggleTool, nullptr},
        {kActualSize, None, A, Builtin, nullptr},
        {kWallpaper, None, A, Hook, nullptr},
        {kHelp, None, Always, Builtin, nullptr},
        {kAbout, None, Always, Builtin, nullptr},
    };
    return table;
}

const CommandSpec* FindCommand(int id) {
    for (const auto& c : CommandTable())
        if (c.id == id) return &c;
    return nullptr;
}

}  // namespace app
