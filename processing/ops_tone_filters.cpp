// Registry entries of the tone, colour and filter operations.
#include <cstdio>
#include <sstream>

#include "platform/files.h"
#include "processing/bands.h"
#include "processing/filters.h"
#include "processing/operations.h"
#include "processing/registry.h"
#include "processing/tone.h"

namespace processing {

namespace {

// Every operation of this file but soft tone reads only the backup and
// writes only its own rows, so all run in bands on every core.
bool Frame(OpContext& c, const Operation& op) {
    // Bands may run at the same time, so an operation passed here must not write outside the rows
    // it is given, nor change anything the bands share.
    return RunOperation(c.doc, c.region, c.hooks, Banded(op), c.undoAvailable);
}

OperationInfo Plain(OpId id, const char* name, const char* summary,
                    void (*op)(CMirellDoc&, int, int, int, int)) {
    return BandedOperation(id, name, summary, op);
}

// 256 whole numbers 0…255, separated by white space or commas; identity
// when no file is given.
bool ReadTable(OpContext& c, const std::string& name, const std::optional<std::string>& path,
               ChannelTable& t) {
    // The table starts as the identity, which is the result when no path is given. After a failure
    // it may hold a mix of file values and identity, so a caller must not use it then.
    t = ChannelTable{};
    for (int i = 0; i < 256; ++i) t[std::size_t(i)] = i;
    if (!path) return true;
    // 256 numbers of three digits with their separators, and room for
    // generous spacing; a larger file is no table and is not read.
    constexpr std::int64_t kMaxTableBytes = 64 * 1024;
    const std::int64_t size = platform::FileSize(*path);
    // The size is tested before the file is read, so a huge file costs no memory. A negative size
    // passes here and is reported below as unreadable.
    if (size > kMaxTableBytes) {
        c.error = "--" + name + ": " + *path + " is too large for a table of 256 numbers";
        return false;
    }
    std::string text;
    // Only a regular file opens: a FIFO or a device is "cannot read" at once.
    if (size < 0 || !platform::ReadWholeFile(*path, text)) {
        c.error = "--" + name + ": cannot read " + *path;
        return false;
    }
    // Semicolons separate as well. Words are split at runs of white space, so "1, 2" and "1,,2"
    // both give two numbers: an empty field is dropped, not read as 0.
    for (char& ch : text)
        if (ch == ',' || ch == ';') ch = ' ';
    std::istringstream words(text);
    std::string w;
    int n = 0;
    while (words >> w) {
        char* end = nullptr;
        long v = std::strtol(w.c_str(), &end, 10);
        // The whole word must be a decimal number: "12a" and "1.5" stop strtol early, −1 and 256
        // fail the range, and a number too big for long comes back as LONG_MAX and fails it too.
        // Testing n before the store below keeps a 257th number from being written past the table.
        if (*end != '\0' || v < 0 || v > 255 || n >= 256) {
            c.error = "--" + name + ": " + *path + " must hold 256 numbers 0…255";
            return false;
        }
        t[std::size_t(n++)] = int(v);
    }
    // A surplus was refused in the loop, so this catches too few numbers: 255 of them, or an empty
    // file with 0.
    if (n != 256) {
        c.error = "--" + name + ": " + *path + " holds " + std::to_string(n) + " numbers, not 256";
        return false;
    }
    return true;
}

struct GradationArgs {
    int count = 256;
};

struct ColourTableArgs {
    int red = 0, green = 0, blue = 0;
};

struct ContrastArgs {
    int contrast = 0, brightness = 0;
};

// A channel without a path gets the identity table from ReadTable, so one channel can be mapped
// alone.
struct LookupArgs {
    std::optional<std::string> red, green, blue;
};

// The defaults are the neutral settings: no hue shift, and 0.5, the middle of the range, for the
// other two.
struct HlsArgs {
    double hue = 0, saturation = 0.5, lightness = 0.5;
};

struct ReliefArgs {
    int shift = 1;
    int direction = 1;  // up
    double factor = 0.5;
};

// The position in this list is the direction number given to Relief: the eight neighbours row by
// row, without the centre. "left" is 3 and "right" is 4, so reordering the names would change what
// a number means.
const std::vector<std::string> kDirectionNames = {"up-left", "up",        "up-right", "left",
                                                  "right",   "down-left", "down",     "down-right"};

}  // namespace

namespace ops {

const TypedOperation<WhiteBalanceArgs>& WhiteBalance() {
    static const TypedOperation<WhiteBalanceArgs> op(
        OpId::WhiteBalance, "white-balance", "ﾎﾜｲﾄﾊﾞﾗﾝｽ: make the colour at X,Y neutral",
        {Numbers("point", &WhiteBalanceArgs::point, "X,Y inside the picture")},
        [](OpContext& c, const WhiteBalanceArgs& a) {
            const int x = a.point[0], y = a.point[1];
            // In a picture 640 wide, x = 639 is accepted and 640 refused. The test is against the
            // picture, not the region, so the point may lie outside the rectangle being changed.
            if (x < 0 || y < 0 || x >= c.doc.image.width || y >= c.doc.image.height) {
                c.error = "--point: outside the picture";
                return false;
            }
            // x and y are copied into the lambda, so the bands balance against one point even
            // where it lies outside their own rows.
            return Frame(c, [=](CMirellDoc& d, int l, int t, int r, int b) {
                processing::WhiteBalance(d, l, t, r, b, x, y);
            });
        });
    return op;
}

}  // namespace ops

// The parameter lists declare the ranges, and the handlers do not test them again. A handler wraps
// its pixel routine in a lambda that adds the arguments to the band's bounds, then hands it to
// Frame.
std::vector<OperationInfo> ToneFilterOperations() {
    static const TypedOperation<GradationArgs> gradation(
        OpId::Gradation, "gradation", "階調数の変更: posterize to N levels per channel",
        {Int("count", &GradationArgs::count, 2, 256, "levels 2…256")},
        [](OpContext& c, const GradationArgs& a) {
            return Frame(c, [n = a.count](CMirellDoc& d, int l, int t, int r, int b) {
                GradationCount(d, l, t, r, b, n);
            });
        });
    static const TypedOperation<ColourTableArgs> colourTable(
        OpId::ColourTable, "colour-table", "色調ﾃｰﾌﾞﾙの調整: add an offset to each channel",
        {Int("red", &ColourTableArgs::red, -255, 255, "offset −255…255"),
         Int("green", &ColourTableArgs::green, -255, 255, "offset −255…255"),
         Int("blue", &ColourTableArgs::blue, -255, 255, "offset −255…255")},
        [](OpContext& c, const ColourTableArgs& a) {
            return Frame(c, [a](CMirellDoc& d, int l, int t, int r, int b) {
                ColourTable(d, l, t, r, b, a.red, a.green, a.blue);
            });
        });
    static const TypedOperation<ContrastArgs> contrast(
        OpId::Contrast, "contrast", "ｺﾝﾄﾗｽﾄ／明るさの調整: contrast K and brightness B",
        {Int("contrast", &ContrastArgs::contrast, -128, 128, "K −128…128"),
         Int("brightness", &ContrastArgs::brightness, -255, 255, "B −255…255")},
        [](OpContext& c, const ContrastArgs& a) {
            return Frame(c, [a](CMirellDoc& d, int l, int t, int r, int b) {
                ContrastBrightness(d, l, t, r, b, a.contrast, a.brightness);
            });
        });
    static const TypedOperation<LookupArgs> lookup(
        OpId::Lookup, "lookup", "ﾙｯｸｱｯﾌﾟﾃｰﾌﾞﾙ調整: map each channel through a table",
        {Text("red-table", &LookupArgs::red, "FILE of 256 numbers 0…255", {"identity"},
              ParamType::File),
         Text("green-table", &LookupArgs::green, "FILE of 256 numbers 0…255", {"identity"},
              ParamType::File),
         Text("blue-table", &LookupArgs::blue, "FILE of 256 numbers 0…255", {"identity"},
              ParamType::File)},
        [](OpContext& c, const LookupArgs& a) {
            ChannelTable r, g, b;
            // The tables are read before Frame is called, and || stops at the first failure, so
            // c.error names that table and the picture is untouched.
            if (!ReadTable(c, "red-table", a.red, r) || !ReadTable(c, "green-table", a.green, g) ||
                !ReadTable(c, "blue-table", a.blue, b))
                return false;
            // The bands share the three tables by reference. rr and bb are the right and bottom
            // edges, because r and b are tables here.
            return Frame(c, [&](CMirellDoc& d, int l, int t, int rr, int bb) {
                LookupTables(d, l, t, rr, bb, r, g, b);
            });
        });
    static const TypedOperation<HlsArgs> hls(
        OpId::Hls, "hls", "色相、彩度、明度調整: shift hue, saturation, lightness",
        {Real("hue", &HlsArgs::hue, 0, 360, "hue shift in degrees 0…360"),
         Real("saturation", &HlsArgs::saturation, 0, 1, "setting 0…1, neutral 0.5"),
         Real("lightness", &HlsArgs::lightness, 0, 1, "setting 0…1, neutral 0.5")},
        [](OpContext& c, const HlsArgs& a) {
            return Frame(c, [a](CMirellDoc& d, int l, int t, int r, int b) {
                Hls(d, l, t, r, b, a.hue, a.saturation, a.lightness);
            });
        });
    // The true in direction's Choice goes with accepting a number 0…7 as well as a name.
    static const TypedOperation<ReliefArgs> relief(
        OpId::Relief, "relief", "ﾚﾘｰﾌ: relief from the luminance difference to a shifted point",
        {Int("shift", &ReliefArgs::shift, 1, 5, "pixels 1…5"),
         Choice("direction", &ReliefArgs::direction, kDirectionNames, true,
                "0…7 or up-left, up, up-right, left, right, down-left, down, down-right"),
         Real("factor", &ReliefArgs::factor, 0.1, 1.0, "brightness factor 0.1…1.0")},
        [](OpContext& c, const ReliefArgs& a) {
            return Frame(c, [a](CMirellDoc& d, int l, int t, int r, int b) {
                Relief(d, l, t, r, b, a.shift, a.direction, a.factor);
            });
        });

    std::vector<OperationInfo> v;
    v.push_back(
        Plain(OpId::Invert, "invert", "階調反転: every byte becomes 255 minus itself", Invert));
    v.back().readsBackup = false;  // it turns the pixels in place
    // Each pixel of these depends on that pixel alone, so the picture can be
    // its own source.
    const auto inPlace = [&v] { v.back().readsBackup = false; };
    v.push_back(gradation.Info());
    // This changes the entry pushed last, so the call must directly follow that entry's push_back.
    inPlace();
    v.push_back(colourTable.Info());
    inPlace();
    v.push_back(contrast.Info());
    inPlace();
    v.push_back(lookup.Info());
    inPlace();
    v.push_back(hls.Info());
    v.push_back(Plain(OpId::Grey, "grey", "通常の白黒化: grey from the luminance", Grey));
    inPlace();
    v.push_back(Plain(OpId::Sepia, "sepia", "ｾﾋﾟｱ風: sepia from the luminance", Sepia));
    inPlace();
    v.push_back(
        Plain(OpId::BlueTone, "blue-tone", "ﾌﾞﾙｰ調: blue tone from the luminance", BlueTone));
    inPlace();
    // No inPlace() here: the result also depends on the colour at X,Y. With the picture as its own
    // source, one band could change that point before another had read it.
    v.push_back(ops::WhiteBalance().Info());
    // The sharpening, smoothing and edge filters from here on use neighbouring pixels, so they
    // keep reading the backup. In place, a row would be computed from a neighbour that had already
    // been filtered.
    v.push_back(Plain(OpId::SharpenStrong, "sharpen-strong", "ｼｬｰﾌﾟ　強", SharpenStrong));
    v.push_back(Plain(OpId::SharpenWeak, "sharpen-weak", "ｼｬｰﾌﾟ　弱", SharpenWeak));
    v.push_back(Plain(OpId::SmoothAverage, "smooth-average", "平滑化　移動平均法", SmoothAverage));
    v.push_back(Plain(OpId::SmoothCircle, "smooth-circle", "平滑化　円近似法", SmoothCircle));
    v.push_back(Plain(OpId::SmoothCentre, "smooth-centre", "平滑化　中央重点法", SmoothCentre));
    v.push_back(Plain(OpId::Median, "median", "平滑化　メディアン法", Median));
    v.push_back(Plain(OpId::Prewitt, "prewitt", "輪郭抽出 Prewitt", Prewitt));
    v.push_back(Plain(OpId::Sobel, "sobel", "輪郭抽出 Sobel", Sobel));
    v.push_back(Plain(OpId::Laplacian, "laplacian", "輪郭抽出 Laplacian", Laplacian));
    v.push_back(Plain(OpId::LineDetect, "line-detect", "輪郭抽出 線検出法", LineDetect));
    // The shifted point is up to 5 pixels away and can lie in another band's rows; the backup
    // still has its old value.
    v.push_back(relief.Info());
    // Soft tone changes rows beside its own: it bands itself.
    v.push_back(PlainOperation(OpId::SoftTone, "soft-tone", "ソフトーン", SoftTone));
    return v;
}

}  // namespace processing
