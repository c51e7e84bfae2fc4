// Arbitrary colour facts as files give them: the first 36 bytes are a PNG
// gAMA value and cHRM points, the next 4 a HEIF nclx primaries/transfer
// pair, the rest an embedded ICC profile. The profiles made from them and
// the store's sRGB copy for a format without profile must come out sound
// or not at all, never crash or leave memory behind.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/colour.h"
#include "formats/colour_facts.h"
#include "fuzz/harness.h"
#include "image/image_record.h"
#include "platform/memory.h"
#include "platform/message.h"

namespace {

std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// A made profile goes where a read one would: named, judged, converted.
void Use(const std::vector<std::uint8_t>& icc, image::ImageRecord& rec) {
    (void)formats::ProfileDescription(icc);
    image::Metadata md;
    md.icc = icc;
    image::ImageRecord copy;
    formats::SrgbCopyForStore(rec, md, "BMP", "fuzz.png", copy);
    image::ClearImage(copy);
    formats::ConvertToSrgb(rec, md, "fuzz.png");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 40) return 0;
    platform::MessageCollector quiet;
    platform::ThreadMessageSink hush(&quiet);
    image::ImageRecord rec;
    if (image::AllocateImage(rec, 5, 3, false) != image::AllocResult::Ok) return 0;
    const auto at = [&](std::size_t i) {
        return formats::Chromaticity{Be32(data + 4 + 8 * i) / 100000.0,
                                     Be32(data + 8 + 8 * i) / 100000.0};
    };
    const formats::RgbPrimaries points{at(0), at(1), at(2), at(3)};
    Use(formats::PngColourProfile(Be32(data), &points), rec);
    Use(formats::PngColourProfile(Be32(data), nullptr), rec);
    Use(formats::NclxColourProfile(unsigned(data[36]) << 8 | data[37],
                                   unsigned(data[38]) << 8 | data[39]),
        rec);
    const std::vector<std::uint8_t> icc(data + 40, data + size);
    (void)formats::ProfileIsSrgb(icc);
    Use(icc, rec);
    image::ClearImage(rec);
    if (platform::MemLiveBlocks() != 0) fuzz::Broken("a block was left allocated");
    return 0;
}
