// The PNG header without the picture, as a header-only read meets it.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::ProbeThroughDispatch(data, size, ".png");
}
