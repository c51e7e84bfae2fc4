/*
 * Converts between the document's 24-bit pixel buffer and an uncompressed device-independent
 * bitmap held in one memory block. Building clips the rectangle, writes a 40-byte header and then
 * copies the rows. Decoding works out row length, colour table and data offset from the header,
 * checks them against the block's size, and only then allocates the record and expands each row to
 * three bytes per pixel. Both directions locate picture rows through image::PixelOffset, so
 * neither assumes how the buffer orders them.
 */
#include "processing/clipboard_dib.h"

#include <algorithm>
#include <cstring>

#include "processing/pixels.h"

namespace processing {

using platform::MemAlloc;
using platform::MemFree;
using platform::MemHandle;
using platform::MemLockGuard;
using platform::MemSize;

MemHandle BuildClipboardBitmap(const CMirellDoc& doc, int l, int t, int r, int b) {
    const auto& im = doc.image;
    if (!im.pixels) return nullptr;
    // An empty intersection is not an error: width and height become 0 and the result is a block
    // holding just the header.
    Rect rc = ClipRect(im, l, t, r, b);
    const int wc = rc.Empty() ? 0 : rc.Width();
    const int hc = rc.Empty() ? 0 : rc.Height();
    // Every DIB row is padded to whole 4-byte words; the picture keeps its width.
    const std::size_t stride = (std::size_t(wc) * 3 + 3) & ~std::size_t(3);
    // A width of 5 gives 15 pixel bytes and a stride of 16, so two rows need 40 + 32 = 72 bytes.
    const std::size_t bytes = 40 + stride * hc;
    MemHandle h = MemAlloc(bytes);
    if (h && MemSize(h) < bytes) h = MemFree(h);
    if (!h) return nullptr;

    image::BitmapInfoHeader hdr{};
    if (im.header) {
        MemLockGuard<> src(im.header);
        hdr = image::ParseInfoHeader(src.get());
    }
    hdr.biSize = 40;
    hdr.biWidth = wc;
    hdr.biHeight = hc;
    hdr.biPlanes = 1;
    hdr.biBitCount = 24;
    hdr.biCompression = 0;
    hdr.biSizeImage = std::uint32_t(stride * hc);
    MemLockGuard<> dst(h);
    image::SerializeInfoHeader(hdr, dst.get());
    MemLockGuard<> px(im.pixels);
    std::uint8_t* out = dst.get() + 40;
    const std::size_t rowBytes = std::size_t(wc) * 3;
    // The positive height written above means bottom-up rows, hence the walk from rc.bottom. The
    // wc test keeps an empty rectangle from copying anything.
    for (int y = rc.bottom; wc > 0 && y >= rc.top; --y, out += stride)
        std::memcpy(out, px.get() + image::PixelOffset(im, rc.left, y), rowBytes);
    return h;
}

DibResult DecodeClipboardBitmap(const std::uint8_t* data, std::size_t size, image::ImageRecord& rec,
                                bool withBackup) {
    // Clearing comes before the checks, so even a rejected block costs the caller what the record
    // held.
    image::ClearImage(rec);
    if (!data || size < 40) return DibResult::Truncated;
    const image::BitmapInfoHeader hdr = image::ParseInfoHeader(data);
    const int bpp = hdr.biBitCount;
    if (hdr.biCompression != 0 || (bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32))
        return DibResult::Unsupported;
    // Larger headers (other programs' V4/V5 blocks) push the table back.
    const std::uint64_t headerBytes = hdr.biSize > 40 ? hdr.biSize : 40;
    std::uint64_t tableEntries = 0;
    if (bpp == 4) tableEntries = hdr.biClrUsed ? hdr.biClrUsed : 16;
    if (bpp == 8) tableEntries = hdr.biClrUsed ? hdr.biClrUsed : 256;

    const std::int64_t w = hdr.biWidth;
    if (w <= 0 || w > image::kMaxDimension) return DibResult::Unsupported;
    // Held in 64 bits so that negating the most negative 32-bit height cannot overflow.
    std::int64_t h = hdr.biHeight;
    const bool topDown = h < 0;
    if (topDown) h = -h;
    // A missing height is derived from the image size: 32 bytes at 24 bits and width 5 give 32 / 3
    // / 5 = 2 rows. If the size is 0 too, the height stays 0 and is refused below.
    if (h == 0) {
        const std::int64_t si = hdr.biSizeImage;
        h = bpp == 24 ? (si / 3) / w : bpp == 8 ? si / w : bpp == 4 ? 2 * si / w : (si / 4) / w;
    }
    if (h <= 0 || h > image::kMaxDimension) return DibResult::Unsupported;

    const std::uint64_t need = (std::uint64_t(w) * bpp + 7) / 8;  // bytes of one row's pixels
    const std::uint64_t padded = ((std::uint64_t(w) * bpp - 1) / 32 + 1) * 4;
    std::uint64_t rowLen = hdr.biSizeImage ? hdr.biSizeImage / std::uint64_t(h) : padded;
    // A size field too small for the width is not believed.
    if (rowLen < need) rowLen = padded;
    const std::uint64_t tableAt = headerBytes;
    const std::uint64_t dataAt = tableAt + 4 * tableEntries;
    // Testing dataAt first keeps size - dataAt from wrapping round. The last row needs only its
    // pixel bytes, so a block lacking the final padding still passes.
    if (dataAt > size || rowLen * std::uint64_t(h - 1) + need > size - dataAt)
        return DibResult::Truncated;

    const int palette = bpp == 4 ? 16 : bpp == 8 ? 256 : 0;
    if (image::AllocateImage(rec, std::int32_t(w), std::int32_t(h), withBackup, palette) !=
        image::AllocResult::Ok)
        return DibResult::NoMemory;

    std::uint8_t table[256][3] = {};
    // The table array has 256 slots, so a larger declared count moves the pixel data but loads no
    // extra entries.
    const std::uint64_t usable = std::min<std::uint64_t>(tableEntries, 256);
    for (std::uint64_t i = 0; i < usable; ++i) std::memcpy(table[i], data + tableAt + 4 * i, 3);

    MemLockGuard<> px(rec.pixels);
    for (std::int64_t r = 0; r < h; ++r) {
        const std::uint8_t* s = data + dataAt + rowLen * std::uint64_t(r);
        const int y = int(topDown ? r : h - 1 - r);
        std::uint8_t* d = px.get() + image::PixelOffset(rec, 0, y);
        switch (bpp) {
            case 24:
                std::memcpy(d, s, std::size_t(w) * 3);
                break;
            case 32:
                for (std::int64_t x = 0; x < w; ++x, d += 3, s += 4) std::memcpy(d, s, 3);
                break;
            case 8:
                for (std::int64_t x = 0; x < w; ++x, d += 3)
                    if (s[x] < usable) std::memcpy(d, table[s[x]], 3);
                break;
            case 4:
                for (std::int64_t x = 0; x < w; ++x, d += 3) {
                    // The high nibble is the left pixel: byte 0x3A gives index 3 at x = 0 and 10
                    // at x = 1.
                    unsigned idx = (x & 1) ? (s[x / 2] & 0x0F) : (s[x / 2] >> 4);
                    if (idx < usable) std::memcpy(d, table[idx], 3);
                }
                break;
        }
    }
    return DibResult::Ok;
}

}  // namespace processing
