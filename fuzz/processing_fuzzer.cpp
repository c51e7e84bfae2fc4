// Runs tone and filter operations through the frame with arbitrary
// rectangles (inside, outside or reversed) and outlines, then undoes them.
// Traps when a pixel outside the rectangle or the outline changes, or when
// undo does not give the picture back; the sanitizers catch any stray access.
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/document.h"
#include "platform/message.h"
#include "processing/filters.h"
#include "processing/frame.h"
#include "processing/tone.h"
#include "processing/undo.h"

namespace {

struct Quiet : platform::MessageSink {
    platform::MsgResult Show(const platform::Message&) override { return platform::MsgResult::No; }
};

// Hands the input out byte by byte. Once it is used up each read gives 0, so a short input still
// drives a complete run.
struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    int Byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    // Reads the byte as two's complement, so 0xFF gives -1 and 0x80 gives -128.
    int Signed() { return int(std::int8_t(Byte())); }
};

// Copies the whole buffer, spare rows and columns included, so that a later comparison also sees
// writes outside the visible picture.
std::vector<std::uint8_t> Snapshot(const image::ImageRecord& im) {
    platform::MemLockGuard<> p(im.pixels);
    return std::vector<std::uint8_t>(p.get(), p.get() + im.bufSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Quiet quiet;
    platform::SetMessageSink(&quiet);
    Reader in{data, size};
    // Sides run from 1 to 24: a byte of 30 gives 7. The order of the reads fixes what each input
    // byte means, so moving one changes how saved inputs replay.
    int w = 1 + in.Byte() % 24, h = 1 + in.Byte() % 24;
    int which = in.Byte();
    CMirellDoc doc;
    if (image::AllocateImage(doc.image, w, h, true) != image::AllocResult::Ok) return 0;
    {
        platform::MemLockGuard<> p(doc.image.pixels);
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = image::RowPtr(p.get(), doc.image, y);
            // The column and row terms keep the picture uneven after the input runs out: with zero
            // bytes, i = 3 in row 2 still gets 35.
            for (int i = 0; i < 3 * w; ++i) row[i] = std::uint8_t(in.Byte() * 37 + i * 11 + y);
        }
    }
    processing::ProcessingRegion region;
    // The remainder keeps its sign, so edges run from -29 to 29 while the picture ends at 23 or
    // earlier. Nothing sorts them, hence the reversed rectangles.
    region.left = in.Signed() % 30;
    region.top = in.Signed() % 30;
    region.right = in.Signed() % 30;
    region.bottom = in.Signed() % 30;
    region.mask = in.Byte() & 1;
    int points = in.Byte() % 16;
    for (int i = 0; i < points; ++i) region.outline.push_back({in.Signed() % 32, in.Signed() % 32});
    int a = in.Byte(), b = in.Byte();

    using namespace processing;
    // The table mixes plain functions with lambdas that fit a and b into each operation's
    // parameters. The captures are by reference, so those values must outlive the call.
    Operation ops[] = {
        Invert,
        Grey,
        Sepia,
        BlueTone,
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
        SoftTone,
        [&](CMirellDoc& d, int l, int t, int r, int bb) {
            // Gives 2 to 256: a = 254 yields 256 and a = 255 wraps round to 2.
            GradationCount(d, l, t, r, bb, 2 + a % 255);
        },
        [&](CMirellDoc& d, int l, int t, int r, int bb) {
            ColourTable(d, l, t, r, bb, a - 128, b - 128, a - b);
        },
        [&](CMirellDoc& d, int l, int t, int r, int bb) {
            ContrastBrightness(d, l, t, r, bb, a - 128, b - 128);
        },
        [&](CMirellDoc& d, int l, int t, int r, int bb) {
            Hls(d, l, t, r, bb, a * 1.4, b / 255.0, (a ^ b) / 255.0);
        },
        [&](CMirellDoc& d, int l, int t, int r, int bb) {
            // The remainders keep the chosen point inside the picture.
            WhiteBalance(d, l, t, r, bb, a % w, b % h);
        },
        [&](CMirellDoc& d, int l, int t, int r, int bb) {
            Relief(d, l, t, r, bb, 1 + a % 5, b % 8, (1 + b % 10) / 10.0);
        },
    };
    const int nops = int(sizeof ops / sizeof ops[0]);
    auto before = Snapshot(doc.image);
    FrameHooks hooks;
    bool undo = false;
    // The operation must report success even when the rectangle misses the picture; undo receives
    // the state that the later Undo call needs.
    if (!RunOperation(doc, region, hooks, ops[which % nops], undo)) __builtin_trap();
    auto after = Snapshot(doc.image);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < doc.image.bufWidth; ++x) {  // spare columns included
            // Bounds are inclusive. With a reversed rectangle no pixel counts as inside, so the
            // operation may change nothing at all.
            bool inside = x < w && x >= region.left && x <= region.right && y >= region.top &&
                          y <= region.bottom &&
                          (!region.mask || PointInOutline(region.outline, x, y));
            if (inside) continue;
            std::int64_t off = image::PixelOffset(doc.image, x, y);
            if (std::memcmp(&before[std::size_t(off)], &after[std::size_t(off)], 3) != 0)
                __builtin_trap();
        }
    // Spare rows live at the start of the buffer.
    std::size_t spare = std::size_t(doc.image.bufSize) - std::size_t(3) * doc.image.bufWidth * h;
    // With a bufWidth of 8, a bufHeight of 4 and h = 3, the buffer has 96 bytes, the picture's
    // rows take 72, and the first 24 must stay as they were.
    if (std::memcmp(before.data(), after.data(), spare) != 0) __builtin_trap();
    if (!Undo(doc, region, hooks, undo)) __builtin_trap();
    // Compares the full buffers, so undo must also leave the spare bytes as they were.
    if (Snapshot(doc.image) != before) __builtin_trap();
    return 0;
}
