// Reads arbitrary bytes as a .png file through the format dispatch.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::LoadThroughDispatch(data, size, ".png");
}
