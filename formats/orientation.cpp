#include "formats/orientation.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "formats/format_settings.h"
#include "formats/io.h"
#include "platform/memory.h"
#include "platform/settings.h"

namespace formats {

namespace {

inline void Swap3(std::uint8_t* a, std::uint8_t* b) {
    std::swap(a[0], b[0]);
    std::swap(a[1], b[1]);
    std::swap(a[2], b[2]);
}

void MirrorRow(std::uint8_t* row, int w) {
    for (int x = 0, e = w - 1; x < e; ++x, --e) Swap3(row + 3 * x, row + 3 * e);
}

void FlipRows(const image::ImageRecord& rec, std::uint8_t* px) {
    const std::size_t n = std::size_t(rec.width) * 3;
    for (int y = 0, e = rec.height - 1; y < e; ++y, --e)
        std::swap_ranges(image::RowPtr(px, rec, y), image::RowPtr(px, rec, y) + n,
                         image::RowPtr(px, rec, e));
}

// Stored pixel (c, r) of a W × H picture goes to upright (x, y) of the
// H × W one: 5 x = r, y = c; 6 x = H−1−r, y = c; 7 x = H−1−r, y = W−1−c;
// 8 x = r, y = W−1−c. Walked in bands of 32 stored rows, so that each
// upright row is written 32 pixels at a time while the band's source rows
// stay in cache.
void Transpose(const image::ImageRecord& in, const std::uint8_t* src, image::ImageRecord& out,
               std::uint8_t* dst, int orientation) {
    constexpr int kTile = 32;
    const int W = in.width, H = in.height;
    const bool mirrorX = orientation == 6 || orientation == 7;
    const bool mirrorY = orientation == 7 || orientation == 8;
    const std::uint8_t* rows[kTile];
    for (int r0 = 0; r0 < H; r0 += kTile) {
        const int n = std::min(H - r0, kTile);
        for (int i = 0; i < n; ++i) rows[i] = src + image::PixelOffset(in, 0, r0 + i);
        // Where stored row r0 lands in an upright row, and which way the
        // band's following rows go from there.
        const int x0 = mirrorX ? H - 1 - r0 : r0;
        const int dx = mirrorX ? -1 : 1;
        for (int c = 0; c < W; ++c) {
            std::uint8_t* orow = image::RowPtr(dst, out, mirrorY ? W - 1 - c : c);
            const std::size_t sc = 3 * std::size_t(c);
            for (int i = 0; i < n; ++i) {
                const std::uint8_t* s = rows[i] + sc;
                std::uint8_t* d = orow + 3 * std::size_t(x0 + dx * i);
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
    }
}

}  // namespace

bool OrientationEnabled() { return platform::ReadSetting(platform::setting::kOrientation); }

bool OrientRecord(image::ImageRecord& rec, int orientation, const std::string& name) {
    if (rec.Empty() || orientation < 2 || orientation > 8) return true;
    if (orientation <= 4) {
        platform::MemLockGuard<> px(rec.pixels);
        if (orientation != 4)
            for (int y = 0; y < rec.height; ++y)
                MirrorRow(image::RowPtr(px.get(), rec, y), rec.width);
        if (orientation != 2) FlipRows(rec, px.get());
        return true;
    }
    // The old backup goes first, so that at most two pixel buffers live at
    // once; the new record gets its own when the old one had one.
    const bool withBackup = rec.backup != nullptr;
    rec.backup = platform::MemFree(rec.backup);
    image::ImageRecord up;
    const int upWidth = rec.height, upHeight = rec.width;
    if (const image::AllocResult got =
            image::AllocateImage(up, upWidth, upHeight, false, rec.srcPaletteSize);
        got != image::AllocResult::Ok) {
        image::ClearImage(rec);
        AllocFailure(got, name, upWidth, upHeight);
        return false;
    }
    {
        platform::MemLockGuard<> src(rec.pixels);
        platform::MemLockGuard<> dst(up.pixels);
        Transpose(rec, src.get(), up, dst.get(), orientation);
    }
    image::ClearImage(rec);
    if (withBackup) {
        up.backup = platform::MemAlloc(std::size_t(up.bufSize));
        if (!up.backup || platform::MemSize(up.backup) < std::size_t(up.bufSize)) {
            image::ClearImage(up);
            AllocFailure(image::AllocResult::NoBackup, name, upWidth, upHeight);
            return false;
        }
    }
    rec = up;
    return true;
}

}  // namespace formats
