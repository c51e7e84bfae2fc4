// Registry entries of the effects, geometry, composition and text operations.
#include <cstdio>
#include <cstdlib>

#include "processing/artistic.h"
#include "processing/composition.h"
#include "processing/geometry.h"
#include "processing/mask_effects.h"
#include "processing/registry.h"
#include "processing/text_stamp.h"

namespace processing {

namespace {

constexpr auto& Plain = PlainOperation;

// "A,B,..." as exactly n whole numbers.
bool ParseInts(OpContext& c, const std::string& name, int n, int* out) {
    const std::string text = c.Get(name);
    const char* p = text.c_str();
    for (int i = 0; i < n; ++i) {
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        bool last = i == n - 1;
        if (end == p || v < -1000000 || v > 1000000 || (last ? *end != '\0' : *end != ',')) {
            c.error = "--" + name + ": expected " + std::to_string(n) +
                      " whole numbers separated by commas: " + text;
            return false;
        }
        out[i] = int(v);
        p = end + 1;
    }
    return true;
}

// "RRGGBB" as a colour value.
bool ParseColour(OpContext& c, const std::string& name, ColorRef& out) {
    const std::string text = c.Get(name);
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 16);
    if (text.size() != 6 || *end != '\0') {
        c.error = "--" + name + ": expected six hex digits RRGGBB: " + text;
        return false;
    }
    out = MakeRgb(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
    return true;
}

bool IntInRange(OpContext& c, const std::string& name, int& out, int def, int lo, int hi) {
    if (!c.GetInt(name, out, def)) return false;
    if (out < lo || out > hi) {
        c.error = "--" + name + ": must be " + std::to_string(lo) + "…" + std::to_string(hi);
        return false;
    }
    return true;
}

bool NoiseOp(OpContext& c) {
    int strength;
    if (!IntInRange(c, "strength", strength, NoiseStrength(), 1, 20)) return false;
    NoiseStrength() = strength;
    return RunOperation(
        c.doc, c.region, c.hooks,
        [strength](CMirellDoc& d, int l, int t, int r, int b) {
            processing::Noise(d, l, t, r, b, strength);
        },
        c.undoAvailable);
}

bool GridOp(OpContext& c, int def, void (*op)(CMirellDoc&, int, int, int, int, int)) {
    int g;
    if (!IntInRange(c, "grid", g, def, 1, 256)) return false;
    return RunOperation(
        c.doc, c.region, c.hooks,
        [g, op](CMirellDoc& d, int l, int t, int r, int b) { op(d, l, t, r, b, g); },
        c.undoAvailable);
}

bool DodgeOp(OpContext& c) {
    DodgeSettings s = LoadDodgeSettings();
    int gradual, lighten;
    if (!IntInRange(c, "gradual", gradual, s.gradual ? 1 : 0, 0, 1) ||
        !IntInRange(c, "lighten", lighten, s.lighten ? 1 : 0, 0, 1) ||
        !IntInRange(c, "density", s.density, s.density, 0, 255) ||
        !IntInRange(c, "step", s.step, s.step, 1, 20))
        return false;
    s.gradual = gradual != 0;
    s.lighten = lighten != 0;
    return RunDodge(c.doc, c.region, c.hooks, s, c.undoAvailable);
}

bool TwoPoint(OpContext& c) {
    int v[4];
    if (!ParseInts(c, "line", 4, v)) return false;
    return RunOperation(
        c.doc, c.region, c.hooks,
        [&v](CMirellDoc& d, int l, int t, int r, int b) {
            RotateTwoPoint(d, v[0], v[1], v[2], v[3], l, t, r, b);
        },
        c.undoAvailable);
}

bool ResizeOp(OpContext& c) {
    double xs, ys;
    if (!c.GetDouble("x", xs, 1.0) || !c.GetDouble("y", ys, 1.0)) return false;
    if (!(xs > 0 && xs <= 5.0) || !(ys > 0 && ys <= 5.0)) {
        c.error = "--x, --y: factors must be above 0 and at most 5";
        return false;
    }
    return RunResize(c.doc, c.region, c.hooks, xs, ys, c.undoAvailable);
}

bool MergeOp(OpContext& c) {
    int at[2];
    if (!ParseInts(c, "at", 2, at)) return false;
    MergeSettings s = LoadMergeSettings();
    const std::string mode = c.Get("mode", "copy");
    static const char* const kModes[] = {"copy", "or", "and", "xor"};
    bool known = false;
    for (int i = 0; i < 4; ++i)
        if (mode == kModes[i]) {
            s.mode = i;
            s.transparent = false;
            known = true;
        }
    if (mode == "transparent") {
        s.transparent = true;
        known = true;
    }
    if (!known) {
        c.error = "--mode: copy, or, and, xor or transparent: " + mode;
        return false;
    }
    if (c.Has("key") && !ParseColour(c, "key", s.key)) return false;
    if (!LoadMergeSourceFromFile(c.doc, c.Get("source"))) return false;
    return PlaceMerge(c.doc, c.region, c.hooks, at[0], at[1], s, c.undoAvailable);
}

bool TextOp(OpContext& c) {
    int at[2];
    if (!ParseInts(c, "at", 2, at)) return false;
    TextSettings s = LoadTextSettings();
    if (c.Has("face")) SetFaceName(s.font, c.Get("face"));
    int height;
    if (!IntInRange(c, "height", height, s.font.lfHeight < 0 ? -s.font.lfHeight : 10, 1, 4096))
        return false;
    if (c.Has("height")) s.font.lfHeight = -height;
    if (c.Has("colour") && !ParseColour(c, "colour", s.colour)) return false;
    if (!CurrentTextRenderer()) {
        c.error = "text: no font engine in this program";
        return false;
    }
    const std::string text = c.Get("text");
    return RunOperation(
        c.doc, c.region, c.hooks,
        [&](CMirellDoc& d, int, int, int, int) {
            StampText(d, text, s.font, s.colour, at[0], at[1], d.image.width, d.image.height);
        },
        c.undoAvailable);
}

}  // namespace

std::vector<OperationInfo> EffectOperations() {
    std::vector<OperationInfo> v;
    v.push_back(Plain("painting-1",
                      "絵画風ﾊﾟﾀｰﾝ１: brush strokes, then sharpened (seeded from the clock)",
                      PaintingPattern1));
    v.push_back(Plain("painting-2",
                      "絵画風ﾊﾟﾀｰﾝ２: centred discs of mean colour, then sharpened (seeded)",
                      PaintingPattern2));
    v.push_back(Plain("painting-3", "絵画風ﾊﾟﾀｰﾝ３: anchored discs of mean colour (seeded)",
                      PaintingPattern3));
    v.push_back(
        Plain("painting-4", "絵画風ﾊﾟﾀｰﾝ４: median and sharpening chain", PaintingPattern4));
    v.push_back(Plain("bubbles", "泡模様: dark discs over the picture (seeded)", Bubbles));
    v.push_back({"noise",
                 "ﾉｲｽﾞ: adds one random level per pixel (the sequence goes on)",
                 {{"strength", "1…20", "5"}},
                 NoiseOp});
    v.push_back({"mosaic",
                 "モザイク: blocks of their mean colour",
                 {{"grid", "block size", "8"}},
                 [](OpContext& c) { return GridOp(c, 8, Mosaic); }});
    v.push_back(
        {"white-frame",
         "ﾎﾜｲﾄﾌﾚｰﾑ: fades to white around the ellipse of --rect or the --outline",
         {},
         [](OpContext& c) { return RunWhiteFrame(c.doc, c.region, c.hooks, c.undoAvailable); }});
    v.push_back({"dodge",
                 "覆い焼き: lightens or darkens outside the ellipse of --rect or the --outline",
                 {{"gradual", "1: change ring by ring ([WLAP] grFlag)", "1"},
                  {"lighten", "1 lighten, 0 darken ([WLAP] DarkLight)", "0"},
                  {"density", "change between inside and outside, 0…255 ([WLAP] LastDensity)", "0"},
                  {"step", "change per ring, 1…20 ([WLAP] DensityStep)", "5"}},
                 DodgeOp});
    v.push_back({"invert-glass",
                 "反転ガラス処理: tiles turned and inverted (twice restores)",
                 {{"grid", "tile size", "the region's grid step"}},
                 [](OpContext& c) { return GridOp(c, c.region.grid, InvertGlass); }});
    v.push_back(
        Plain("glass-vertical", "縦ガラス処理: strips of 8 columns mirrored", VerticalGlass));
    v.push_back(
        Plain("glass-horizontal", "横ガラス処理: bands of 8 rows mirrored", HorizontalGlass));
    v.push_back(Plain("lines-vertical", "縦ライン処理: columns of 16-pixel strips permuted",
                      VerticalLines));
    v.push_back(
        Plain("lines-horizontal", "横ライン処理: rows of 16-row bands permuted", HorizontalLines));
    v.push_back(Plain("xor", "XOR処理: top bit of every channel flipped", XorMask));
    v.push_back(
        Plain("rgb-shift", "RGB色要素の移動: channels rotated (three times restores)", RgbShift));
    v.push_back(Plain("rotate-180", "180度: the rectangle turned by 180 degrees", Rotate180));
    v.push_back({"rotate-90-cw",
                 "全画像90度時計回り: the whole picture, cannot be undone",
                 {},
                 [](OpContext& c) {
                     return RunRotate90(c.doc, c.region, c.hooks, true, c.undoAvailable);
                 }});
    v.push_back({"rotate-90-ccw",
                 "全画像90度反時計回り: the whole picture, cannot be undone",
                 {},
                 [](OpContext& c) {
                     return RunRotate90(c.doc, c.region, c.hooks, false, c.undoAvailable);
                 }});
    v.push_back({"rotate-two-point",
                 "２点指定回転: the rectangle turned so that the line becomes level",
                 {{"line", "X0,Y0,X1,Y1", ""}},
                 TwoPoint});
    v.push_back(Plain("mirror-vertical", "鏡面像(垂直方向): the rectangle flipped top to bottom",
                      MirrorTopBottom));
    v.push_back(Plain("mirror-horizontal", "鏡面像(水平方向): the rectangle flipped left to right",
                      MirrorLeftRight));
    v.push_back({"resize",
                 "画像を拡大縮小: the whole picture by X × Y (0 < F ≤ 5)",
                 {{"x", "horizontal factor", "1"}, {"y", "vertical factor", "1"}},
                 ResizeOp});
    v.push_back({"merge",
                 "画像合成: places another picture at X,Y",
                 {{"source", "image file", ""},
                  {"at", "X,Y of its top-left corner", ""},
                  {"mode", "copy, or, and, xor or transparent", "copy"},
                  {"key", "transparent colour RRGGBB ([IMAGE] TransColor)", "FFFFFF"}},
                 MergeOp});
    v.push_back({"text",
                 "文字の入力: stamps text with its top-left at X,Y",
                 {{"text", "the text; lines break at newlines", ""},
                  {"at", "X,Y", ""},
                  {"face", "font face ([STRING.INF], default ＭＳ 明朝)", "ＭＳ 明朝"},
                  {"height", "character height in pixels", "10"},
                  {"colour", "RRGGBB", "000000"}},
                 TextOp});
    return v;
}

}  // namespace processing
