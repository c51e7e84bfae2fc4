/*
 * Manages the life of an image record: its memory blocks, its bitmap header and the display
 * surface that paints from them. Allocation first clears the record, then gathers the blocks in
 * local handles and hands them over only when all exist. Freeing comes before resetting, because a
 * reset alone would drop live handles. Surfaces come from one process-wide factory, and a new
 * surface shows nothing of the pixels until a refresh passes them on.
 */
#include "image/image_record.h"

#include <cstring>

namespace image {

using namespace platform;

namespace {
DisplayFactory* g_factory = nullptr;
}

void SetDisplayFactory(DisplayFactory* f) { g_factory = f; }
DisplayFactory* CurrentDisplayFactory() { return g_factory; }

void ResetImage(ImageRecord& r) {
    DisplaySurface* keep = r.display;  // like the memory DC: left alone by reset
    std::int32_t ox = r.originX, oy = r.originY, pal = r.srcPaletteSize;
    // Display, origin and palette size outlive the reset; after ClearImage the kept display is
    // already null, because ReleaseImage ran first.
    r = ImageRecord{};
    r.display = keep;
    r.originX = ox;
    r.originY = oy;
    r.srcPaletteSize = pal;
}

void ReleaseImage(ImageRecord& r) {
    if (r.header) MemFree(r.header);
    if (r.pixels) MemFree(r.pixels);
    if (r.backup) MemFree(r.backup);
    if (r.paletteBlock) MemFree(r.paletteBlock);
    delete r.display;
    // Dangling handles must not be freed twice by a second release.
    r.header = r.pixels = r.backup = r.paletteBlock = nullptr;
    r.display = nullptr;
}

void ClearImage(ImageRecord& r) {
    ReleaseImage(r);
    ResetImage(r);
}

bool BuildDisplay(ImageRecord& r) {
    if (r.bufWidth == 0 || r.bufHeight == 0 || !g_factory) return false;
    delete r.display;
    // The surface takes the buffer's size, not the picture's, so a picture 5 pixels wide gets one
    // 8 wide.
    r.display = g_factory->Create(r.bufWidth, r.bufHeight);
    r.originX = 0;
    r.originY = 0;
    return r.display != nullptr;
}

void RefreshDisplay(ImageRecord& r) {
    if (!r.pixels || !r.header || !r.display) return;
    r.pixelAddr = static_cast<std::uint8_t*>(MemLock(r.pixels));
    r.headerAddr = static_cast<BitmapInfoHeader*>(MemLock(r.header));
    r.display->Refresh(r.pixelAddr, *r.headerAddr);
    MemUnlock(r.header);
    MemUnlock(r.pixels);
    // The record's addresses hold only while the blocks are locked, so they are cleared again at
    // once.
    r.pixelAddr = nullptr;
    r.headerAddr = nullptr;
}

void WriteStandardHeader(ImageRecord& r) {
    if (!r.header) return;
    auto* h = static_cast<BitmapInfoHeader*>(MemLock(r.header));
    *h = BitmapInfoHeader{};
    h->biSize = 40;
    h->biWidth = r.bufWidth;
    h->biHeight = r.bufHeight;
    h->biPlanes = 1;
    h->biBitCount = 24;
    h->biCompression = 0;
    h->biSizeImage = SizeImageField(r.bufSize);
    MemUnlock(r.header);
}

AllocResult AllocateImage(ImageRecord& r, std::int32_t width, std::int32_t height,
                          std::int32_t bufHeight, bool withBackup, std::int32_t paletteSize) {
    // This runs before the checks, so even a refused size costs the record its previous picture.
    ClearImage(r);
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension ||
        bufHeight < height || paletteSize < 0 || paletteSize > 256)
        return AllocResult::TooLarge;
    std::int64_t bw = RoundUp4(width);
    // For 5 x 3 pixels with bufHeight 4, bw is 8 and the size 8 * 3 * 4 = 96 bytes.
    std::int64_t size = bw * 3 * std::int64_t(bufHeight);
    if (size > kMaxBufferBytes || std::uint64_t(size) > MemLimit()) return AllocResult::TooLarge;

    MemHandle px = MemAlloc(std::size_t(size));
    if (!px || MemSize(px) < std::size_t(size)) {
        MemFree(px);
        return AllocResult::NoPixels;
    }
    // Whoever allocates a picture fills it; the backup waits for its copy.
    platform::MemFillAhead(px);
    MemHandle bk = nullptr;
    if (withBackup) {
        bk = MemAlloc(std::size_t(size));
        if (!bk || MemSize(bk) < std::size_t(size)) {
            MemFree(bk);
            MemFree(px);
            return AllocResult::NoBackup;
        }
    }
    std::size_t hsize = 40 + 4 * std::size_t(paletteSize);
    MemHandle hd = MemAlloc(hsize);
    if (!hd || MemSize(hd) < hsize) {
        MemFree(hd);
        MemFree(bk);
        MemFree(px);
        return AllocResult::NoHeader;
    }
    // Up to here the record has stayed empty, so each failure above had only local handles to
    // free.
    r.pixels = px;
    r.backup = bk;
    r.header = hd;
    r.bufWidth = std::int32_t(bw);
    r.bufHeight = bufHeight;
    r.bufSize = size;
    r.width = width;
    r.height = height;
    r.srcPaletteSize = paletteSize;
    // The header copies the buffer dimensions and size, so they must be set first.
    WriteStandardHeader(r);
    return AllocResult::Ok;
}

std::uint64_t PixelHash(const ImageRecord& r) {
    if (r.Empty() || r.width <= 0 || r.height <= 0) return 1;
    platform::MemLockGuard<> px(r.pixels);
    const std::size_t rowBytes = std::size_t(r.width) * 3;
    std::uint64_t h =
        0x9E3779B97F4A7C15ull ^ (std::uint64_t(r.width) << 32 | std::uint32_t(r.height));
    // Only the picture's own rows and columns count; spare ones cannot alter the value. At width 5
    // a row has 15 bytes: one step of eight, then seven single bytes.
    for (std::int32_t y = 0; y < r.height; ++y) {
        const std::uint8_t* p = RowPtr(px.get(), r, y);
        std::size_t i = 0;
        // Eight bytes a step: one multiply per step keeps a 12-megapixel
        // picture within a few milliseconds.
        for (; i + 8 <= rowBytes; i += 8) {
            std::uint64_t v;
            std::memcpy(&v, p + i, 8);
            h = (h ^ v) * 0xFF51AFD7ED558CCDull;
            // Multiplying carries changes only towards the high bits; this folds them back down.
            h ^= h >> 29;
        }
        for (; i < rowBytes; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    }
    return h ? h : 1;
}

}  // namespace image
