// Converts arbitrary bytes as a .bmp file to BMP, JPEG, Targa and PNG, as
// mirell-cli convert does: plain 24-bit files stream their rows straight
// from the file, every other one is read whole. A result that disagrees
// with the output file (a success without it, a failure leaving one) aborts.
#include <string>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::ReadThroughFile(data, size, ".bmp", [](const std::string& path) {
        fuzz::ConvertToEach(path, {".bmp", ".jpg", ".tga", ".png"});
    });
}
