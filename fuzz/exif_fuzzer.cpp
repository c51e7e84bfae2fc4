// The EXIF parser alone, on arbitrary bytes: as a JPEG APP1 payload and as
// a bare TIFF-structured block. It may only answer 0–8.
#include <cstdio>
#include <cstdlib>

#include "formats/exif.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int a = formats::ExifOrientationFromApp1(data, size);
    const int b = formats::ExifOrientation(data, size);
    if (a < 0 || a > 8 || b < 0 || b > 8) {
        std::fprintf(stderr, "orientation out of range: %d %d\n", a, b);
        std::abort();
    }
    return 0;
}
