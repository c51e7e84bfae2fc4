#include "formats/read_limits.h"

#include "formats/io.h"

namespace formats {

std::int64_t PictureBufferBytes(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) return 0;
    return ((width + 3) & ~std::int64_t(3)) * 3 * ((height + 3) & ~std::int64_t(3));
}

bool RefuseTooShort(std::int64_t width, std::int64_t height, std::int64_t available,
                    std::int64_t least) {
    if (PictureBufferBytes(width, height) <= kTrustedBufferBytes || available >= least)
        return false;
    ShowIOError(kTooShortMessage);
    return true;
}

std::int64_t LeastRunLengthBytes(std::int64_t units, int maxRun, int packetBytes) {
    if (units <= 0) return 0;
    return (units + maxRun - 1) / maxRun * packetBytes;
}

std::int64_t LeastLzwBytes(std::int64_t units) {
    if (units <= 0) return 0;
    // Two 12-bit codes (three bytes) stand for at most 2 × 4096 units.
    return (units + 8191) / 8192 * 3;
}

void ReadMessages::Show(const std::string& text) {
    if (shown_.insert(text).second) ShowIOError(text);
}

}  // namespace formats
