// The JPEG header and its metadata (EXIF, XMP, IPTC, profile) without the
// picture: the parsers of our own that every JPEG meets first.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::ProbeThroughDispatch(data, size, ".jpg");
}
