// Registry entries of the effects, geometry, composition and text operations.
#include <cstdio>
#include <cstdlib>

#include "processing/artistic.h"
#include "processing/bands.h"
#include "processing/composition.h"
#include "processing/geometry.h"
#include "processing/mask_effects.h"
#include "processing/operations.h"
#include "processing/registry.h"
#include "processing/text_stamp.h"

namespace processing {

namespace {

// Operations registered through this name get no band height. The tone and filter operations have
// a different Plain, which does run in bands, so moving an entry between the two changes how it
// runs.
constexpr auto& Plain = PlainOperation;

// Tiles of g × g anchored at the rectangle's top: bands of whole tiles.
bool WithGrid(OpContext& c, int g, void (*op)(CMirellDoc&, int, int, int, int, int)) {
    // g is used twice: the lambda passes it on as the tile size, and Banded takes it so that band
    // edges fall on tile edges. With g = 8 a band may start at row 8 or 16 of the rectangle but
    // not at row 12, which would cut a tile in two.
    return RunOperation(
        c.doc, c.region, c.hooks,
        Banded([g, op](CMirellDoc& d, int l, int t, int r, int b) { op(d, l, t, r, b, g); }, g),
        c.undoAvailable);
}

// An entry without parameters that runs its own variant of the frame.
OperationInfo WholePicture(OpId id, const char* name, const char* summary,
                           std::function<bool(OpContext&)> run) {
    // The closure keeps its own copy of run, so the entry still works after this function has
    // returned. The region is not widened here: run decides what is covered, and the white frame
    // entry also comes through this function with c.region.
    return TypedOperation<NoArgs>(id, name, summary, {},
                                  [run](OpContext& c, const NoArgs&) { return run(c); })
        .Info();
}

OperationInfo QuarterTurn(OpId id, const char* name, const char* summary, bool clockwise) {
    return WholePicture(id, name, summary, [clockwise](OpContext& c) {
        return RunRotate90(c.doc, c.region, c.hooks, clockwise, c.undoAvailable);
    });
}

struct MergeArgs {
    std::string source;
    std::array<int, 2> at{};
    // An index into kMergeModes: 0 is copy, 4 is transparent.
    int mode = 0;  // kMergeModes
    std::optional<ColorRef> key;
};

// The four modes of MergeMode, then the transparent placement.
const std::vector<std::string> kMergeModes = {"copy", "or", "and", "xor", "transparent"};
// In ResizeMethod's order.
const std::vector<std::string> kResizeMethods = {"interpolate", "area"};
// The position of "transparent" in kMergeModes. MergeOp recognises that placement by this number
// alone, so a mode inserted before it must move the number too.
constexpr int kTransparentMode = 4;

bool MergeOp(OpContext& c, const MergeArgs& a) {
    MergeSettings s = LoadMergeSettings();
    s.transparent = a.mode == kTransparentMode;
    // Transparency is a flag beside the mode, not a fifth mode. Choosing xor gives s.mode = 3 with
    // the flag off; choosing transparent sets the flag and leaves s.mode as it was loaded, so 4 is
    // not stored there.
    if (!s.transparent) s.mode = a.mode;
    if (a.key) s.key = *a.key;
    // PlaceMerge is handed no picture, so the source has to be loaded before it. If the load
    // fails, the command ends here and nothing is placed.
    if (!LoadMergeSourceFromFile(c.doc, a.source)) return false;
    return PlaceMerge(c.doc, c.region, c.hooks, a.at[0], a.at[1], s, c.undoAvailable);
}

struct TextArgs {
    std::string text;
    std::array<int, 2> at{};
    std::optional<std::string> face;
    std::optional<int> height;
    std::optional<ColorRef> colour;
};

bool TextOp(OpContext& c, const TextArgs& a) {
    TextSettings s = LoadTextSettings();
    if (a.face) SetFaceName(s.font, *a.face);
    // In a LOGFONT a negative lfHeight means character height and a positive one cell height, so a
    // height of 10 is stored as −10. An absent height keeps the loaded value, sign included.
    if (a.height) s.font.lfHeight = -*a.height;
    if (a.colour) s.colour = *a.colour;
    // Tested before RunOperation, so without a renderer the command ends with a message and the
    // operation frame is not entered.
    if (!CurrentTextRenderer()) {
        c.error = "text: no font engine in this program";
        return false;
    }
    return RunOperation(
        c.doc, c.region, c.hooks,
        [&](CMirellDoc& d, int, int, int, int) {
            // The rectangle is ignored: position and limits refer to the whole picture. For that
            // reason the lambda must not go through Banded, which would stamp the whole text again
            // for each band.
            StampText(d, a.text, s.font, s.colour, a.at[0], a.at[1], d.image.width, d.image.height);
        },
        c.undoAvailable);
}

}  // namespace

namespace ops {

const TypedOperation<NoiseArgs>& Noise() {
    static const TypedOperation<NoiseArgs> op(
        OpId::Noise, "noise", "ﾉｲｽﾞ: adds one random level per pixel (the sequence goes on)",
        {Int("strength", &NoiseArgs::strength, 1, 20, "1…20", {"5"})},
        [](OpContext& c, const NoiseArgs& a) {
            // The assignment goes to the value the running program keeps, so it outlasts this
            // command: after a run with 12, a run without a strength also uses 12.
            if (a.strength) NoiseStrength() = *a.strength;
            const int strength = NoiseStrength();
            return RunOperation(
                c.doc, c.region, c.hooks,
                [strength](CMirellDoc& d, int l, int t, int r, int b) {
                    // Inside ops the bare name Noise means the accessor, so the pixel routine
                    // needs its namespace. It runs without Banded, which leaves the random levels
                    // in one sequence.
                    processing::Noise(d, l, t, r, b, strength);
                },
                c.undoAvailable);
        });
    return op;
}

const TypedOperation<MosaicArgs>& Mosaic() {
    static const TypedOperation<MosaicArgs> op(
        OpId::Mosaic, "mosaic", "モザイク: blocks of their mean colour",
        {Int("grid", &MosaicArgs::grid, 1, 256, "block size")},
        [](OpContext& c, const MosaicArgs& a) { return WithGrid(c, a.grid, processing::Mosaic); });
    return op;
}

const TypedOperation<InvertGlassArgs>& InvertGlass() {
    static const TypedOperation<InvertGlassArgs> op(
        OpId::InvertGlass, "invert-glass",
        "反転ガラス処理: tiles turned and inverted (twice restores)",
        {Int("grid", &InvertGlassArgs::grid, 1, 256, "tile size", {"the region's grid step"})},
        [](OpContext& c, const InvertGlassArgs& a) {
            const int g = a.grid.value_or(c.region.grid);
            // The declared range covers a grid given as an argument, but the region's step does
            // not pass through that parameter. Checking the chosen value covers both, and keeps 0
            // from becoming a tile size and band height.
            if (std::string e = param::CheckWhole("grid", g, 1, 256); !e.empty()) {
                c.error = e;
                return false;
            }
            return WithGrid(c, g, processing::InvertGlass);
        });
    return op;
}

const TypedOperation<DodgeArgs>& Dodge() {
    static const TypedOperation<DodgeArgs> op(
        OpId::Dodge, "dodge",
        "覆い焼き: lightens or darkens outside the ellipse of --rect or the --outline",
        {Flag("gradual", &DodgeArgs::gradual, "1: change ring by ring ([WLAP] grFlag)", {"1"}),
         Flag("lighten", &DodgeArgs::lighten, "1 lighten, 0 darken ([WLAP] DarkLight)", {"0"}),
         Int("density", &DodgeArgs::density, 0, 255,
             "change between inside and outside, 0…255 ([WLAP] LastDensity)", {"0"}),
         Int("step", &DodgeArgs::step, 1, 20, "change per ring, 1…20 ([WLAP] DensityStep)", {"5"})},
        [](OpContext& c, const DodgeArgs& a) {
            // The saved settings are the base, and given arguments replace single fields: with
            // only density 40 given, the other three stay as saved. A given false or 0 counts too,
            // since value_or looks at presence, not at the value.
            DodgeSettings s = LoadDodgeSettings();
            s.gradual = a.gradual.value_or(s.gradual);
            s.lighten = a.lighten.value_or(s.lighten);
            s.density = a.density.value_or(s.density);
            s.step = a.step.value_or(s.step);
            return RunDodge(c.doc, c.region, c.hooks, s, c.undoAvailable);
        });
    return op;
}

const TypedOperation<RotateTwoPointArgs>& RotateTwoPoint() {
    static const TypedOperation<RotateTwoPointArgs> op(
        OpId::RotateTwoPoint, "rotate-two-point",
        "２点指定回転: the rectangle turned so that the line becomes level",
        {Numbers("line", &RotateTwoPointArgs::line, "X0,Y0,X1,Y1")},
        [](OpContext& c, const RotateTwoPointArgs& a) {
            const auto v = a.line;
            return RunOperation(
                c.doc, c.region, c.hooks,
                [&v](CMirellDoc& d, int l, int t, int r, int b) {
                    // The rectangle goes in whole because its bounds say what is turned; a band
                    // passed here would be turned as a rectangle of its own.
                    processing::RotateTwoPoint(d, v[0], v[1], v[2], v[3], l, t, r, b);
                },
                c.undoAvailable);
        });
    return op;
}

const TypedOperation<ResizeArgs>& Resize() {
    // The closing true of both factors excludes the lower bound, so 0 is refused while 5 is
    // allowed.
    static const TypedOperation<ResizeArgs> op(
        OpId::Resize, "resize", "画像を拡大縮小: the whole picture by X × Y (0 < F ≤ 5)",
        {Real("x", &ResizeArgs::x, 0, 5, "horizontal factor", {}, true),
         Real("y", &ResizeArgs::y, 0, 5, "vertical factor", {}, true),
         Choice("method", &ResizeArgs::method, kResizeMethods, false,
                "interpolate (kept pixels, sharper) or area (area average, cleaner)")},
        [](OpContext& c, const ResizeArgs& a) {
            // method is the position of the chosen name in kResizeMethods: "area" arrives as 1.
            // The cast is right only while that list and the enumeration keep the same order.
            return RunResize(c.doc, c.region, c.hooks, a.x, a.y, c.undoAvailable,
                             ResizeMethod(a.method));
        });
    return op;
}

}  // namespace ops

std::vector<OperationInfo> EffectOperations() {
    static const TypedOperation<MergeArgs> merge(
        OpId::Merge, "merge", "画像合成: places another picture at X,Y",
        {Text("source", &MergeArgs::source, "image file", kRequired, ParamType::File),
         Numbers("at", &MergeArgs::at, "X,Y of its top-left corner"),
         Choice("mode", &MergeArgs::mode, kMergeModes, false, "copy, or, and, xor or transparent"),
         Colour("key", &MergeArgs::key, "transparent colour RRGGBB ([IMAGE] TransColor)",
                {"FFFFFF"})},
        MergeOp);
    static const TypedOperation<TextArgs> text(
        OpId::Text, "text", "文字の入力: stamps text with its top-left at X,Y",
        {Text("text", &TextArgs::text, "the text; lines break at newlines", kRequired),
         Numbers("at", &TextArgs::at, "X,Y"),
         Text("face", &TextArgs::face, "font face ([STRING.INF], default ＭＳ 明朝)",
              {"ＭＳ 明朝"}),
         Int("height", &TextArgs::height, 1, 4096, "character height in pixels", {"10"}),
         Colour("colour", &TextArgs::colour, "RRGGBB", {"000000"})},
        TextOp);

    // The entries follow OpId from Painting1 to Text, which is menu order; a new operation belongs
    // at the same place in both.
    std::vector<OperationInfo> v;
    v.push_back(Plain(OpId::Painting1, "painting-1",
                      "絵画風ﾊﾟﾀｰﾝ１: brush strokes, then sharpened (seeded from the clock)",
                      PaintingPattern1));
    v.push_back(Plain(OpId::Painting2, "painting-2",
                      "絵画風ﾊﾟﾀｰﾝ２: centred discs of mean colour, then sharpened (seeded)",
                      PaintingPattern2));
    v.push_back(Plain(OpId::Painting3, "painting-3",
                      "絵画風ﾊﾟﾀｰﾝ３: anchored discs of mean colour (seeded)", PaintingPattern3));
    v.push_back(Plain(OpId::Painting4, "painting-4", "絵画風ﾊﾟﾀｰﾝ４: median and sharpening chain",
                      PaintingPattern4));
    v.push_back(
        Plain(OpId::Bubbles, "bubbles", "泡模様: dark discs over the picture (seeded)", Bubbles));
    v.push_back(ops::Noise().Info());
    v.push_back(ops::Mosaic().Info());
    v.push_back(WholePicture(
        OpId::WhiteFrame, "white-frame",
        "ﾎﾜｲﾄﾌﾚｰﾑ: fades to white around the ellipse of --rect or the --outline",
        [](OpContext& c) { return RunWhiteFrame(c.doc, c.region, c.hooks, c.undoAvailable); }));
    v.push_back(ops::Dodge().Info());
    v.push_back(ops::InvertGlass().Info());
    v.push_back(BandedOperation(OpId::GlassVertical, "glass-vertical",
                                "縦ガラス処理: strips of 8 columns mirrored", VerticalGlass, 8));
    // Rows change places within groups of 8, row 0 with row 7, so a group has to lie inside one
    // band.
    v.push_back(BandedOperation(OpId::GlassHorizontal, "glass-horizontal",
                                "横ガラス処理: bands of 8 rows mirrored", HorizontalGlass, 8));
    v.push_back(BandedOperation(OpId::LinesVertical, "lines-vertical",
                                "縦ライン処理: columns of 16-pixel strips permuted", VerticalLines,
                                16));
    // By kLinePerm, row 0 of a group takes row 9 and row 9 takes row 0, so bands of 8 would part
    // them.
    v.push_back(BandedOperation(OpId::LinesHorizontal, "lines-horizontal",
                                "横ライン処理: rows of 16-row bands permuted", HorizontalLines,
                                16));
    // XorMask cuts the rectangle it is given to multiples of 8. In a band of 12 rows the last 4
    // would be left out in mid-picture; with bands of whole eights only the rectangle's own
    // remainder is. The same holds for RgbShift.
    v.push_back(
        BandedOperation(OpId::Xor, "xor", "XOR処理: top bit of every channel flipped", XorMask, 8));
    v.push_back(BandedOperation(OpId::RgbShift, "rgb-shift",
                                "RGB色要素の移動: channels rotated (three times restores)",
                                RgbShift, 8));
    // Not banded: the top row changes places with the bottom one, so the routine needs the full
    // height. The top-to-bottom mirror has the same need.
    v.push_back(Plain(OpId::Rotate180, "rotate-180", "180度: the rectangle turned by 180 degrees",
                      Rotate180));
    v.push_back(QuarterTurn(OpId::Rotate90Cw, "rotate-90-cw",
                            "全画像90度時計回り: the whole picture, cannot be undone", true));
    v.push_back(QuarterTurn(OpId::Rotate90Ccw, "rotate-90-ccw",
                            "全画像90度反時計回り: the whole picture, cannot be undone", false));
    v.push_back(ops::RotateTwoPoint().Info());
    v.push_back(Plain(OpId::MirrorVertical, "mirror-vertical",
                      "鏡面像(垂直方向): the rectangle flipped top to bottom", MirrorTopBottom));
    v.push_back(Plain(OpId::MirrorHorizontal, "mirror-horizontal",
                      "鏡面像(水平方向): the rectangle flipped left to right", MirrorLeftRight));
    v.push_back(ops::Resize().Info());
    v.push_back(merge.Info());
    v.push_back(text.Info());
    return v;
}

}  // namespace processing
