// Converts arbitrary bytes as a .jpg or a .png file (the first byte chooses;
// the rest is the file) into BMP, PNG and TIFF, as mirell-cli convert does:
// the decoder's rows pass straight into the writer where they can, every
// other file is read whole. A result that disagrees with the output file (a
// success without it, a failure leaving one) aborts.
#include <unistd.h>

#include <string>

#include "formats/dispatch.h"
#include "fuzz/harness.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const char* extension = (data[0] & 1) ? ".png" : ".jpg";
    return fuzz::ReadThroughFile(data + 1, size - 1, extension, [](const std::string& path) {
        const std::string dir = platform::SplitPath(path).dir;
        for (const char* ext : {".bmp", ".png", ".tif"}) {
            const std::string out = dir + "output" + ext;
            const bool ok = formats::ConvertImage(path, out, false, 90);
            if (ok != platform::FileExists(out))
                fuzz::Broken("conversion result and output disagree");
            ::unlink(out.c_str());
        }
    });
}
