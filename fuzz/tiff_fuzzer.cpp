// libFuzzer target of the TIFF reader: any bytes end in a picture or in one
// of the reader's messages with an empty record.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::LoadThroughDispatch(data, size, ".tif");
}
