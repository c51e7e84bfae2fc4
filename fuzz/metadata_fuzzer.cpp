// The metadata parsers on arbitrary bytes, taken as an EXIF block (the own
// bounded walk, then exiv2 behind it: keep, rewrite for a store, split into
// TIFF tags, summarise), as an ICC profile (its description) and as
// Photoshop resources (the IPTC split). None may crash, loop or read
// outside the bytes; a block the walk refuses must not reach the store.
#include <cstdint>
#include <vector>

#include "formats/metadata/exif_check.h"
#include "formats/metadata/metadata_store.h"
#include "formats/metadata/summary.h"
#include "formats/metadata/tiff_metadata.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        fuzz::SilenceMessages();
        formats::InitMetadataLibrary();
        return true;
    }();
    (void)ready;
    const std::vector<std::uint8_t> bytes(data, data + size);
    image::Resolution r;
    formats::ExifResolution(data, size, r);
    image::Metadata md;
    formats::KeepExif(md, bytes, "fuzz");
    if (!md.exif.empty() && !formats::ExifBlockSound(md.exif.data(), md.exif.size()))
        fuzz::Broken("a block the walk refuses was kept");
    md.icc = bytes;
    md.iptc = bytes;
    md.source.turnedUpright = size > 0 && (data[0] & 1);
    const image::Metadata kept = formats::PrepareForStore(md, 64, 48, {});
    formats::TiffTagsFor(kept);
    formats::Summarize(kept);
    formats::IccDescription(bytes);
    std::vector<std::uint8_t> iim, rest;
    if (formats::SplitPhotoshopIptc(bytes, iim, rest) && iim.size() + rest.size() > size)
        fuzz::Broken("the IPTC split made bytes out of nothing");
    return 0;
}
