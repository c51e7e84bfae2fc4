// BMP reader over arbitrary bytes, through the dispatch like every caller.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::LoadThroughDispatch(data, size, ".bmp");
}
