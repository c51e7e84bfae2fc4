/*
 * Describes the program's commands as data: one constant table with a row for each command, and a
 * lookup by command number. A row joins the number to a step to take beforehand, a rule for when
 * the command is available, the way it is carried out, and the processing operation, if there is
 * one. A caller finds the row and acts on its fields, so behaviour shared by many commands is
 * chosen here and not coded for each. The table is built on first use and does not change
 * afterwards.
 */
#include "app/logic/command_table.h"

#include "resources/commands.h"

namespace app {

// The using declarations let rows name the values of three enums without a prefix, so those enums
// must not share a value name. Operation ids keep the prefix Op because they have a None of their
// own: the first None in a row is the preparation, Op::None the missing operation.
const std::vector<CommandSpec>& CommandTable() {
    using namespace cmd;
    using enum Pre;
    using enum Rule;
    using enum Kind;
    using Op = processing::OpId;
    // Being static, the rows are built once and keep their addresses until the program ends, which
    // the pointers from FindCommand rely on. Fields run in the order number, preparation, rule,
    // kind, operation: kInvert asks first, follows rule A, runs as Frame and applies Op::Invert.
    // Builtin, Hook and OneShot rows carry Op::None, while Frame rows each name an operation. An
    // operation does not identify a command, since kMergeClipboard and kMergeFile share Op::Merge.
    // Where a comment says a command asks or stamps by itself, its preparation must stay None, or
    // that step would come too early and twice.
    static const std::vector<CommandSpec> table = {
        {kOpen, None, F, Builtin, Op::None},
        {kSaveAs, Stamp, A, Builtin, Op::None},
        {kImageList, None, F, Hook, Op::None},
        {kReload, None, R, Hook, Op::None},
        {kNext, None, N, Hook, Op::None},
        {kPrevious, None, N, Hook, Op::None},
        {kPrinterSetup, None, Always, Hook, Op::None},
        // Normal print stamps pending text itself, after reading its settings.
        {kPrint, None, P, Hook, Op::None},
        {kPlacedPrint, None, P, Hook, Op::None},
        {kCalendarPrint, Stamp, P, Hook, Op::None},
        {kReportPrint, None, P, Hook, Op::None},
        {kMultiPrint, None, P, Hook, Op::None},
        {kExit, None, Always, Builtin, Op::None},

        {kUndo, None, A, Builtin, Op::None},
        {kRectangleTool, Stamp, A, ToggleTool, Op::None},
        {kFreehandTool, Ask, A, OneShot, Op::None},
        {kPolygonTool, Ask, A, OneShot, Op::None},
        {kTriangleTool, Ask, A, OneShot, Op::None},
        {kCircleTool, Ask, A, OneShot, Op::None},
        {kGrid1, None, A, Builtin, Op::None},
        {kGrid2, None, A, Builtin, Op::None},
        {kGrid4, None, A, Builtin, Op::None},
        {kGrid6, None, A, Builtin, Op::None},
        {kGrid8, None, A, Builtin, Op::None},
        {kGrid16, None, A, Builtin, Op::None},
        {kGrid32, None, A, Builtin, Op::None},
        {kRegionByKeyboard, None, A, Hook, Op::None},
        {kStoreRegion, None, Always, Hook, Op::None},
        {kRestoreRegion, None, Always, Hook, Op::None},
        {kCopyToClipboard, None, A, Hook, Op::None},
        {kCopyToFile, None, A, Hook, Op::None},
        {kPasteFromClipboard, None, F, Hook, Op::None},
        {kMergeClipboard, Ask, A, Dialog, Op::Merge},
        {kMergeFile, Ask, A, Dialog, Op::Merge},

        {kInvert, Ask, A, Frame, Op::Invert},
        {kGradation, Ask, A, Dialog, Op::Gradation},
        {kRotate180, Ask, A, Frame, Op::Rotate180},
        {kRotate90Cw, Ask, A, Rotate90, Op::Rotate90Cw},
        {kRotate90Ccw, Ask, A, Rotate90, Op::Rotate90Ccw},
        {kTwoPointRotation, None, A, OneShotNoPrev, Op::RotateTwoPoint},
        {kMirrorVertical, Ask, A, Frame, Op::MirrorVertical},
        {kMirrorHorizontal, Ask, A, Frame, Op::MirrorHorizontal},
        {kColourTable, Ask, A, Dialog, Op::ColourTable},
        {kContrast, Ask, A, Dialog, Op::Contrast},
        {kLookup, Ask, A, Dialog, Op::Lookup},
        {kHls, Ask, A, Dialog, Op::Hls},
        {kTextTool, None, A, ToggleTool, Op::Text},
        // The resize dialog runs the ask itself, after OK.
        {kResize, None, A, Dialog, Op::Resize},
        {kContinuousCorrection, None, N, Dialog, Op::None},
        {kContinuousResize, None, N, Dialog, Op::None},

        {kSharpenStrong, Ask, A, Frame, Op::SharpenStrong},
        {kSharpenWeak, Ask, A, Frame, Op::SharpenWeak},
        {kSmoothAverage, Ask, A, Frame, Op::SmoothAverage},
        {kSmoothCircle, Ask, A, Frame, Op::SmoothCircle},
        {kSmoothCentre, Ask, A, Frame, Op::SmoothCentre},
        {kMedian, Ask, A, Frame, Op::Median},
        {kPrewitt, Ask, A, Frame, Op::Prewitt},
        {kSobel, Ask, A, Frame, Op::Sobel},
        {kLaplacian, Ask, A, Frame, Op::Laplacian},
        {kLineDetect, Ask, A, Frame, Op::LineDetect},
        {kWhiteBalance, None, A, OneShotNoPrev, Op::WhiteBalance},
        {kNoise, Ask, A, Dialog, Op::Noise},
        {kRelief, Ask, A, Dialog, Op::Relief},
        {kPainting1, Ask, A, Frame, Op::Painting1},
        {kPainting2, Ask, A, Frame, Op::Painting2},
        {kPainting3, Ask, A, Frame, Op::Painting3},
        {kPainting4, Ask, A, Frame, Op::Painting4},
        {kGrey, Ask, A, Frame, Op::Grey},
        {kSepia, Ask, A, Frame, Op::Sepia},
        {kBlueTone, Ask, A, Frame, Op::BlueTone},
        {kBubbles, Ask, A, Frame, Op::Bubbles},
        {kSoftTone, Ask, A, Frame, Op::SoftTone},
        {kMosaic, Ask, A, Frame, Op::Mosaic},
        {kWhiteFrame, Ask, A, FrameRegion, Op::WhiteFrame},
        // Dodge asks only after its dialog ended with OK.
        {kDodge, None, A, Dialog, Op::Dodge},

        {kInvertGlass, Ask, A, Frame, Op::InvertGlass},
        {kGlassVertical, Ask, A, Frame, Op::GlassVertical},
        {kGlassHorizontal, Ask, A, Frame, Op::GlassHorizontal},
        {kLinesVertical, Ask, A, Frame, Op::LinesVertical},
        {kLinesHorizontal, Ask, A, Frame, Op::LinesHorizontal},
        {kXor, Ask, A, Frame, Op::Xor},
        {kRgbShift, Ask, A, Frame, Op::RgbShift},
        {kHidePicture, None, A, Builtin, Op::None},

        {kToolBar, None, Always, Builtin, Op::None},
        {kMaskToolBar, None, Always, Builtin, Op::None},
        {kRegionToolBar, None, Always, Builtin, Op::None},
        {kStatusBar, None, Always, Builtin, Op::None},
        {kShowImageList, None, F, Builtin, Op::None},
        {kCursorInfo, None, A, Builtin, Op::None},
        {kImageInfo, None, A, Builtin, Op::None},
        {kMagnifyTool, Stamp, A, ToggleTool, Op::None},
        {kActualSize, None, A, Builtin, Op::None},
        {kFitWindow, None, A, Builtin, Op::None},
        {kSmoothDisplay, None, Always, Builtin, Op::None},
        {kColourDisplay, None, Always, Builtin, Op::None},
        {kSoftProof, None, Always, Builtin, Op::None},
        {kWallpaper, None, A, Hook, Op::None},
        {kHelp, None, Always, Builtin, Op::None},
        {kAbout, None, Always, Builtin, Op::None},
    };
    // Returned by reference, so callers share the one table and must not modify it.
    return table;
}

// Searches from the top and returns the first match, so a second row with the same number would
// never be reached. The scan is linear, which is cheap for a table of this size.
const CommandSpec* FindCommand(int id) {
    // The loop variable must be a reference: the address returned has to point into the table, not
    // at a copy that ends with the loop.
    for (const auto& c : CommandTable())
        if (c.id == id) return &c;
    // A number without a row gives null, so callers check the result before reading a field.
    return nullptr;
}

}  // namespace app
