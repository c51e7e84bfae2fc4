// Converts arbitrary bytes as a .bmp file to BMP, JPEG, Targa and PNG, as
// mirell-cli convert does: plain 24-bit files stream their rows straight
// from the file, every other one is read whole. A result that disagrees
// with the output file (a success without it, a failure leaving one) aborts.
#include <unistd.h>

#include <string>

#include "formats/dispatch.h"
#include "fuzz/harness.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::ReadThroughFile(data, size, ".bmp", [](const std::string& path) {
        const std::string dir = platform::SplitPath(path).dir;
        for (const char* ext : {".bmp", ".jpg", ".tga", ".png"}) {
            const std::string out = dir + "output" + ext;
            const bool ok = formats::ConvertImage(path, out, false, 90);
            if (ok != platform::FileExists(out))
                fuzz::Broken("conversion result and output disagree");
            ::unlink(out.c_str());
        }
    });
}
