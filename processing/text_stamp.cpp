/*
 * Converts text settings to and from a fixed-size record in the work directory, and stamps text
 * into the picture through an installed callback. StampText copies the visible part of the box
 * into a 32-bit scratch raster, has the callback draw there, then copies matching pixels back.
 * SetTextRenderer must have run first, or StampText returns false.
 */
#include "processing/text_stamp.h"

#include <algorithm>
#include <vector>

#include "image/bitmap_header.h"
#include "image/image_record.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/workdir.h"

namespace processing {

namespace {
TextRenderer g_renderer = nullptr;
constexpr const char* kStringInf = "STRING.INF";
}  // namespace

void SetTextRenderer(TextRenderer r) { g_renderer = r; }
TextRenderer CurrentTextRenderer() { return g_renderer; }

TextSettings DefaultTextSettings() {
    TextSettings s;
    s.font = image::DefaultLogFont();
    s.colour = 0;
    return s;
}

void SerializeTextSettings(const TextSettings& s, std::uint8_t out[kStringInfBytes]) {
    image::SerializeLogFont(s.font, out);
    // The font record takes bytes 0 to 59 and the colour the last four.
    image::PutU32(out + 60, s.colour);
}

TextSettings ParseTextSettings(const std::uint8_t in[kStringInfBytes]) {
    TextSettings s;
    s.font = image::ParseLogFont(in);
    s.font.lfFaceName[31] = '\0';  // a full field from elsewhere must still end
    s.colour = image::GetU32(in + 60) & 0xFFFFFF;
    return s;
}

TextSettings LoadTextSettings() {
    std::string bytes;
    // A longer file is accepted, but only its first 64 bytes are used.
    if (!platform::ReadWholeFile(platform::WorkFile(kStringInf), bytes) ||
        bytes.size() < kStringInfBytes)
        return DefaultTextSettings();
    return ParseTextSettings(reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

bool SaveTextSettings(const TextSettings& s) {
    std::uint8_t buf[kStringInfBytes];
    SerializeTextSettings(s, buf);
    return platform::WriteWholeFile(platform::WorkFile(kStringInf), buf, sizeof buf,
                                    platform::Links::Refuse);
}

bool StampText(CMirellDoc& doc, const std::string& utf8, const LogFontA& font, ColorRef colour,
               int left, int top, int right, int bottom) {
    auto& im = doc.image;
    if (!im.pixels) return false;
    if (!g_renderer) return false;
    // With left at -5, x0 is 0 and the raster's boxX becomes -5, so text keeps its position when
    // the box hangs over the picture's edge.
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 = std::min(right, im.width - 1), y1 = std::min(bottom, im.height - 1);
    // A box wholly outside the picture counts as success, since there is nothing to draw.
    if (x0 > x1 || y0 > y1) return true;
    const int rw = x1 - x0 + 1, rh = y1 - y0 + 1;
    colour &= 0xFFFFFF;
    const std::uint32_t want = 0xFF000000u | (std::uint32_t(GetR(colour)) << 16) |
                               (std::uint32_t(GetG(colour)) << 8) | std::uint32_t(GetB(colour));

    std::vector<std::uint32_t> raster(std::size_t(rw) * rh);
    platform::MemLockGuard<> px(im.pixels);
    for (int y = 0; y < rh; ++y) {
        const std::uint8_t* s = px.get() + image::PixelOffset(im, x0, y0 + y);
        std::uint32_t* d = &raster[std::size_t(y) * rw];
        for (int x = 0; x < rw; ++x, s += 3)
            d[x] = 0xFF000000u | (std::uint32_t(s[2]) << 16) | (std::uint32_t(s[1]) << 8) | s[0];
    }
    // The box clips like a drawing rectangle: its right and bottom bounds
    // are not drawn on, although the read-back covers them.
    TextRaster tr{raster.data(), rw, rh, left - x0, top - y0, right - left, bottom - top};
    // Drawing went to the scratch copy, so a failure here leaves the picture untouched.
    if (!g_renderer(tr, utf8, font, colour)) return false;
    for (int y = 0; y < rh; ++y) {
        std::uint8_t* d = px.get() + image::PixelOffset(im, x0, y0 + y);
        const std::uint32_t* s = &raster[std::size_t(y) * rw];
        for (int x = 0; x < rw; ++x, d += 3) {
            // Forcing the top byte makes the match independent of the alpha the renderer leaves.
            // Blended edge pixels differ from the pure colour and are skipped, so the stamp has
            // hard edges.
            if ((s[x] | 0xFF000000u) != want) continue;
            d[0] = std::uint8_t(GetB(colour));
            d[1] = std::uint8_t(GetG(colour));
            d[2] = std::uint8_t(GetR(colour));
        }
    }
    image::RefreshDisplay(im);
    return true;
}

}  // namespace processing
