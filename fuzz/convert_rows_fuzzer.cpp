// Converts arbitrary bytes as a .jpg or a .png file (the first byte chooses;
// the rest is the file) into BMP, PNG and TIFF, as mirell-cli convert does:
// the decoder's rows pass straight into the writer where they can, every
// other file is read whole. A result that disagrees with the output file (a
// success without it, a failure leaving one) aborts.
#include <string>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const char* extension = (data[0] & 1) ? ".png" : ".jpg";
    return fuzz::ReadThroughFile(data + 1, size - 1, extension, [](const std::string& path) {
        fuzz::ConvertToEach(path, {".bmp", ".png", ".tif"});
    });
}
