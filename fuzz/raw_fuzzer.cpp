// Reads arbitrary bytes as a camera RAW file through the format dispatch
// (LibRaw's parsers and the development behind them).
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::LoadThroughDispatch(data, size, ".dng");
}
