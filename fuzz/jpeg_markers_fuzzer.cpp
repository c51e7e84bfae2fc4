// The JPEG metadata markers on arbitrary bytes: the input is cut into
// markers (a code byte, a 16-bit length, the payload), joined by the
// collector as a read joins them, written back as a store writes them and
// spliced into a minimal JPEG. The pieces that come back must fit their
// markers.
#include <cstdint>
#include <vector>

#include "formats/metadata/jpeg_markers.h"
#include "formats/metadata/metadata_store.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        fuzz::SilenceMessages();
        formats::InitMetadataLibrary();
        return true;
    }();
    (void)ready;
    formats::JpegMetadataCollector collect;
    for (std::size_t at = 0; at + 3 <= size;) {
        const int marker = 0xE0 + (data[at] & 15);
        const std::size_t n = std::size_t(data[at + 1]) << 8 | data[at + 2];
        at += 3;
        const std::size_t take = n < size - at ? n : size - at;
        collect.Add(marker, data + at, take);
        at += take;
    }
    image::Metadata md;
    collect.Finish(md, "fuzz");
    const std::vector<formats::JpegSegment> segments = formats::JpegMetadataSegments(md, "fuzz");
    for (const formats::JpegSegment& s : segments)
        if (s.payload.size() > 65533) fuzz::Broken("a marker longer than its length field");
    std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F',  0,
                                      1,    1,    0,    0,    1, 0,  1,   0,   0,   0xFF, 0xD9};
    if (!formats::SpliceJpegSegments(jpeg, segments, md.resolution))
        fuzz::Broken("a JPEG that starts with SOI was refused");
    return 0;
}
