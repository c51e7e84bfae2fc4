/*
 * Turns a rectangle of a 24-bit DIB into the image drawn on the page and caches it under a hash of
 * what shaped it. Prepare checks the source, addresses its rows from the top, works out the target
 * size and looks up the key. On a miss it copies or averages the pixels, converts their colours,
 * stores the entry and lets Trim drop the least recently used ones. The returned pointer leads
 * into the cache, so draw with it before the next Prepare or Clear.
 */
#include "printing/qt/page_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "processing/area_average.h"

namespace printing {

// The seed enters through the lanes alone, so calls chain by passing the last key as the next
// seed. With a size of 0 the data pointer is not read.
std::uint64_t HashBytes(const std::uint8_t* data, std::size_t size, std::uint64_t seed) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t lane[4] = {seed ^ 0x243F6A8885A308D3ull, seed ^ 0x13198A2E03707344ull,
                             seed ^ 0xA4093822299F31D0ull, seed ^ 0x082EFA98EC4E6C89ull};
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32)
        for (int k = 0; k < 4; ++k) {
            std::uint64_t w;
            // Copied rather than cast, since the data need not be aligned to 8 bytes.
            std::memcpy(&w, data + i + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * kMul;
            // A multiplication carries only upwards; the shift brings high bits back down.
            lane[k] ^= lane[k] >> 29;
        }
    std::uint64_t h = size * kMul;
    for (; i < size; ++i) h = (h ^ data[i]) * 0x100000001B3ull;
    for (std::uint64_t l : lane) h = (h ^ l) * kMul, h ^= h >> 31;
    return h;
}

namespace {

// Few colours (drawings, screenshots, palette pictures): what JPEG would
// blur. Photos leave the loop within their first rows.
bool FewColours(const processing::PixelRows& rows) {
    // With at most 256 of 1024 slots taken, the probing below always meets a free slot and ends.
    constexpr int kSlots = 1024, kMost = 256;
    std::uint32_t seen[kSlots];
    // Tells which slots are filled: seen starts unset, and black is itself the value 0.
    bool used[kSlots] = {};
    int count = 0;
    for (int y = 0; y < rows.height; ++y) {
        const std::uint8_t* p = rows.base + y * rows.stride;
        for (int x = 0; x < rows.width; ++x, p += 3) {
            const std::uint32_t c = p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
            // The top 10 bits of the 32-bit product, so 0 to 1023.
            std::uint32_t slot = (c * 2654435761u) >> 22;
            while (used[slot] && seen[slot] != c) slot = (slot + 1) & (kSlots - 1);
            if (used[slot]) continue;
            if (++count > kMost) return false;
            used[slot] = true;
            seen[slot] = c;
        }
    }
    return true;
}

}  // namespace

PagePictures::Prepared PagePictures::Prepare(const PagePicture& pic, int wDest, int hDest, int dpi,
                                             const std::vector<std::uint8_t>& output,
                                             formats::ColourIntent intent) {
    const image::BitmapInfoHeader& h = pic.header;
    if (!pic.bits || h.biBitCount != 24 || h.biCompression != 0 || h.biWidth <= 0 ||
        h.biHeight == 0 || h.biHeight == INT32_MIN || wDest <= 0 || hDest <= 0)
        return {};
    const std::int64_t width = h.biWidth, height = std::abs(std::int64_t(h.biHeight));
    // DIB rows are padded to 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
    const std::int64_t stride = (width * 3 + 3) & ~std::int64_t(3);
    if (stride * height > std::int64_t(pic.bytes) || stride > INT32_MAX) return {};
    if (pic.xSrc < 0 || pic.ySrc < 0 || pic.wSrc <= 0 || pic.hSrc <= 0 ||
        std::int64_t(pic.xSrc) + pic.wSrc > width || std::int64_t(pic.ySrc) + pic.hSrc > height)
        return {};
    // The source rectangle as rows from its top: ySrc counts from the bottom
    // of a bottom-up DIB, from the top of a top-down one.
    processing::PixelRows rows;
    rows.width = pic.wSrc;
    rows.height = pic.hSrc;
    if (h.biHeight > 0) {
        // With ySrc 10 and hSrc 20 the top row is 29 from the bottom; the negative stride then
        // walks down to row 10.
        const std::int64_t topRow = pic.ySrc + pic.hSrc - 1;  // from the bottom
        rows.base = pic.bits + topRow * stride + std::int64_t(pic.xSrc) * 3;
        rows.stride = -stride;
    } else {
        rows.base = pic.bits + std::int64_t(pic.ySrc) * stride + std::int64_t(pic.xSrc) * 3;
        rows.stride = stride;
    }
    // The printed size in device pixels, at most kPagePictureMaxPpi, and
    // never more pixels than the picture has.
    const double cap = dpi > kPagePictureMaxPpi ? double(kPagePictureMaxPpi) / dpi : 1.0;
    // 1200 device pixels at 600 dpi are capped to 600; a source only 400 wide stays at 400 and is
    // enlarged when drawn.
    const int tw = std::clamp(int(std::ceil(wDest * cap)), 1, pic.wSrc);
    const int th = std::clamp(int(std::ceil(hDest * cap)), 1, pic.hSrc);

    std::uint64_t key = HashBytes(reinterpret_cast<const std::uint8_t*>(&h), sizeof h, 0);
    const std::int64_t dims[] = {pic.xSrc, pic.ySrc, pic.wSrc, pic.hSrc, tw, th};
    key = HashBytes(reinterpret_cast<const std::uint8_t*>(dims), sizeof dims, key);
    // Hashes the whole DIB, not just the rectangle, and does so on a cache hit too.
    key = HashBytes(pic.bits, std::size_t(stride * height), key);
    static const std::vector<std::uint8_t> kNone;
    const std::vector<std::uint8_t>& icc = pic.icc ? *pic.icc : kNone;
    key = HashBytes(icc.data(), icc.size(), key ^ 0x1CC);
    key = HashBytes(output.data(), output.size(), key ^ (0x0F0 + int(intent)));
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        it->second.used = ++clock_;
        return {&it->second.image, it->second.lineArt};
    }

    Entry e;
    // Judged on the source, because averaging would blend in colours the picture does not have.
    e.lineArt = FewColours(rows);
    e.image = QImage(tw, th, QImage::Format_RGB32);
    if (e.image.isNull()) return {};
    if (tw == pic.wSrc && th == pic.hSrc) {
        for (int y = 0; y < th; ++y) {
            const std::uint8_t* s = rows.base + y * rows.stride;
            QRgb* d = reinterpret_cast<QRgb*>(e.image.scanLine(y));
            // DIB pixels lie as blue, green, red; qRgb takes red first.
            for (int x = 0; x < tw; ++x, s += 3) d[x] = qRgb(s[2], s[1], s[0]);
        }
    } else {
        processing::PixelRowsOut out;
        out.base = e.image.bits();
        out.stride = e.image.bytesPerLine();
        out.bytesPerPixel = 4;
        if (!processing::AreaAverage(rows, tw, th, {0, 0, tw, th}, out)) return {};
    }
    // After the reduction, so that only the printed pixels are converted. A
    // profile that cannot be used leaves the numbers as they are, as sRGB.
    formats::ConvertBgrxRows(e.image.bits(), e.image.bytesPerLine(), tw, th, icc, output, intent);
    e.used = ++clock_;
    // Counted only after the last step that can fail, so held_ matches the stored entries.
    held_ += std::size_t(e.image.sizeInBytes());
    // Trim does not lower this, so a picture dropped and prepared again counts twice.
    ++made_;
    auto [at, inserted] = cache_.emplace(key, std::move(e));
    (void)inserted;
    Trim(key);
    return {&at->second.image, at->second.lineArt};
}

// Drops the entries with the lowest use stamp until the rest fit. The one in `keep` is spared, as
// Prepare is about to return it; a single image of 2000 × 3000 pixels (24,000,000 bytes) therefore
// stays although it exceeds the limit.
void PagePictures::Trim(std::uint64_t keep) {
    // Pointers to the entries that stay remain good: the map's nodes do not
    // move when others are erased.
    while (held_ > kKeepBytes && cache_.size() > 1) {
        auto oldest = cache_.end();
        for (auto i = cache_.begin(); i != cache_.end(); ++i)
            if (i->first != keep &&
                (oldest == cache_.end() || i->second.used < oldest->second.used))
                oldest = i;
        if (oldest == cache_.end()) break;
        held_ -= std::size_t(oldest->second.image.sizeInBytes());
        cache_.erase(oldest);
    }
}

}  // namespace printing
