// Converts arbitrary bytes as a .bmp file to BMP, JPEG and Targa, as
// mirell-cli convert does: plain 24-bit files stream their rows straight
// from the file, every other one is read whole.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::ConvertThroughDispatch(data, size, ".bmp", {".bmp", ".jpg", ".tga"});
}
