// Registry entries of the tone, colour and filter operations.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "processing/filters.h"
#include "processing/registry.h"
#include "processing/tone.h"

namespace processing {

namespace {

bool Frame(OpContext& c, const Operation& op) {
    return RunOperation(c.doc, c.region, c.hooks, op, c.undoAvailable);
}

constexpr auto& Plain = PlainOperation;

bool InRange(OpContext& c, const std::string& name, double v, double lo, double hi) {
    if (v >= lo && v <= hi) return true;
    char buf[128];
    std::snprintf(buf, sizeof buf, "--%s: %g is outside %g…%g", name.c_str(), v, lo, hi);
    c.error = buf;
    return false;
}

bool IntIn(OpContext& c, const std::string& name, int& out, int def, int lo, int hi) {
    return c.GetInt(name, out, def) && InRange(c, name, out, lo, hi);
}

bool DoubleIn(OpContext& c, const std::string& name, double& out, double def, double lo,
              double hi) {
    return c.GetDouble(name, out, def) && InRange(c, name, out, lo, hi);
}

// 256 whole numbers 0…255, separated by white space or commas.
bool ReadTable(OpContext& c, const std::string& name, ChannelTable& t) {
    t = ChannelTable{};
    for (int i = 0; i < 256; ++i) t[std::size_t(i)] = i;
    if (!c.Has(name)) return true;
    std::string path = c.Get(name);
    std::ifstream in(path);
    if (!in) {
        c.error = "--" + name + ": cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    for (char& ch : text)
        if (ch == ',' || ch == ';') ch = ' ';
    std::istringstream words(text);
    std::string w;
    int n = 0;
    while (words >> w) {
        char* end = nullptr;
        long v = std::strtol(w.c_str(), &end, 10);
        if (*end != '\0' || v < 0 || v > 255 || n >= 256) {
            c.error = "--" + name + ": " + path + " must hold 256 numbers 0…255";
            return false;
        }
        t[std::size_t(n++)] = int(v);
    }
    if (n != 256) {
        c.error = "--" + name + ": " + path + " holds " + std::to_string(n) + " numbers, not 256";
        return false;
    }
    return true;
}

bool ParsePoint(const std::string& text, int& x, int& y) {
    char* end = nullptr;
    long a = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != ',') return false;
    const char* s = end + 1;
    long b = std::strtol(s, &end, 10);
    if (end == s || *end != '\0') return false;
    if (a < -2147483647L || a > 2147483647L || b < -2147483647L || b > 2147483647L) return false;
    x = int(a);
    y = int(b);
    return true;
}

const char* const kDirectionNames[kReliefDirections] = {
    "up-left", "up", "up-right", "left", "right", "down-left", "down", "down-right"};

bool ParseDirection(OpContext& c, int& dir) {
    std::string s = c.Get("direction", "up");
    for (int i = 0; i < kReliefDirections; ++i)
        if (s == kDirectionNames[i] || s == std::to_string(i)) {
            dir = i;
            return true;
        }
    c.error =
        "--direction: one of 0…7 or up-left, up, up-right, left, right, down-left, down, "
        "down-right: " +
        s;
    return false;
}

}  // namespace

std::vector<OperationInfo> ToneFilterOperations() {
    std::vector<OperationInfo> v;
    v.push_back(Plain("invert", "階調反転: every byte becomes 255 minus itself", Invert));
    v.push_back({"gradation",
                 "階調数の変更: posterize to N levels per channel",
                 {{"count", "levels 2…256", "256"}},
                 [](OpContext& c) {
                     int n;
                     if (!IntIn(c, "count", n, 256, 2, 256)) return false;
                     return Frame(c, [n](CMirellDoc& d, int l, int t, int r, int b) {
                         GradationCount(d, l, t, r, b, n);
                     });
                 }});
    v.push_back({"colour-table",
                 "色調ﾃｰﾌﾞﾙの調整: add an offset to each channel",
                 {{"red", "offset −255…255", "0"},
                  {"green", "offset −255…255", "0"},
                  {"blue", "offset −255…255", "0"}},
                 [](OpContext& c) {
                     int r, g, b;
                     if (!IntIn(c, "red", r, 0, -255, 255) || !IntIn(c, "green", g, 0, -255, 255) ||
                         !IntIn(c, "blue", b, 0, -255, 255))
                         return false;
                     return Frame(c, [=](CMirellDoc& d, int l, int t, int rr, int bb) {
                         ColourTable(d, l, t, rr, bb, r, g, b);
                     });
                 }});
    v.push_back({"contrast",
                 "ｺﾝﾄﾗｽﾄ／明るさの調整: contrast K and brightness B",
                 {{"contrast", "K −128…128", "0"}, {"brightness", "B −255…255", "0"}},
                 [](OpContext& c) {
                     int k, b;
                     if (!IntIn(c, "contrast", k, 0, -128, 128) ||
                         !IntIn(c, "brightness", b, 0, -255, 255))
                         return false;
                     return Frame(c, [=](CMirellDoc& d, int l, int t, int r, int bb) {
                         ContrastBrightness(d, l, t, r, bb, k, b);
                     });
                 }});
    v.push_back({"lookup",
                 "ﾙｯｸｱｯﾌﾟﾃｰﾌﾞﾙ調整: map each channel through a table",
                 {{"red-table", "FILE of 256 numbers 0…255", "identity"},
                  {"green-table", "FILE of 256 numbers 0…255", "identity"},
                  {"blue-table", "FILE of 256 numbers 0…255", "identity"}},
                 [](OpContext& c) {
                     ChannelTable r, g, b;
                     if (!ReadTable(c, "red-table", r) || !ReadTable(c, "green-table", g) ||
                         !ReadTable(c, "blue-table", b))
                         return false;
                     return Frame(c, [&](CMirellDoc& d, int l, int t, int rr, int bb) {
                         LookupTables(d, l, t, rr, bb, r, g, b);
                     });
                 }});
    v.push_back({"hls",
                 "色相、彩度、明度調整: shift hue, saturation, lightness",
                 {{"hue", "hue shift in degrees 0…360", "0"},
                  {"saturation", "setting 0…1, neutral 0.5", "0.5"},
                  {"lightness", "setting 0…1, neutral 0.5", "0.5"}},
                 [](OpContext& c) {
                     double h, s, l;
                     if (!DoubleIn(c, "hue", h, 0, 0, 360) ||
                         !DoubleIn(c, "saturation", s, 0.5, 0, 1) ||
                         !DoubleIn(c, "lightness", l, 0.5, 0, 1))
                         return false;
                     return Frame(c, [=](CMirellDoc& d, int ll, int t, int r, int b) {
                         Hls(d, ll, t, r, b, h, s, l);
                     });
                 }});
    v.push_back(Plain("grey", "通常の白黒化: grey from the luminance", Grey));
    v.push_back(Plain("sepia", "ｾﾋﾟｱ風: sepia from the luminance", Sepia));
    v.push_back(Plain("blue-tone", "ﾌﾞﾙｰ調: blue tone from the luminance", BlueTone));
    v.push_back({"white-balance",
                 "ﾎﾜｲﾄﾊﾞﾗﾝｽ: make the colour at X,Y neutral",
                 {{"point", "X,Y inside the picture", ""}},
                 [](OpContext& c) {
                     int x, y;
                     if (!c.Has("point") || !ParsePoint(c.Get("point"), x, y)) {
                         c.error = "--point X,Y is required";
                         return false;
                     }
                     if (x < 0 || y < 0 || x >= c.doc.image.width || y >= c.doc.image.height) {
                         c.error = "--point: outside the picture";
                         return false;
                     }
                     return Frame(c, [=](CMirellDoc& d, int l, int t, int r, int b) {
                         WhiteBalance(d, l, t, r, b, x, y);
                     });
                 }});
    v.push_back(Plain("sharpen-strong", "ｼｬｰﾌﾟ　強", SharpenStrong));
    v.push_back(Plain("sharpen-weak", "ｼｬｰﾌﾟ　弱", SharpenWeak));
    v.push_back(Plain("smooth-average", "平滑化　移動平均法", SmoothAverage));
    v.push_back(Plain("smooth-circle", "平滑化　円近似法", SmoothCircle));
    v.push_back(Plain("smooth-centre", "平滑化　中央重点法", SmoothCentre));
    v.push_back(Plain("median", "平滑化　メディアン法", Median));
    v.push_back(Plain("prewitt", "輪郭抽出 Prewitt", Prewitt));
    v.push_back(Plain("sobel", "輪郭抽出 Sobel", Sobel));
    v.push_back(Plain("laplacian", "輪郭抽出 Laplacian", Laplacian));
    v.push_back(Plain("line-detect", "輪郭抽出 線検出法", LineDetect));
    v.push_back({"relief",
                 "ﾚﾘｰﾌ: relief from the luminance difference to a shifted point",
                 {{"shift", "pixels 1…5", "1"},
                  {"direction",
                   "0…7 or up-left, up, up-right, left, right, down-left, down, "
                   "down-right",
                   "up"},
                  {"factor", "brightness factor 0.1…1.0", "0.5"}},
                 [](OpContext& c) {
                     int s, dir = 1;
                     double f;
                     if (!IntIn(c, "shift", s, 1, 1, 5) || !ParseDirection(c, dir) ||
                         !DoubleIn(c, "factor", f, 0.5, 0.1, 1.0))
                         return false;
                     return Frame(c, [=](CMirellDoc& d, int l, int t, int r, int b) {
                         Relief(d, l, t, r, b, s, dir, f);
                     });
                 }});
    v.push_back(Plain("soft-tone", "ソフトーン", SoftTone));
    return v;
}

}  // namespace processing
