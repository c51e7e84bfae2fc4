/*
 * Tests a declared picture size against the caller's limits and against the fewest bytes its
 * coding could take, and drops messages already shown.
 */
#include "formats/read_limits.h"

#include <algorithm>

#include "formats/io.h"
#include "formats/request.h"
#include "platform/memory.h"

namespace formats {

bool RefuseTooShort(std::int64_t width, std::int64_t height, std::int64_t available,
                    std::int64_t least) {
    // A negative count becomes 0 first, since cast to unsigned it would pass for a huge one.
    if (!TooSmallForPicture(std::uint64_t(std::max<std::int64_t>(available, 0)), width, height,
                            std::uint64_t(std::max<std::int64_t>(least, 0))))
        return false;
    ShowIOError(kTooShortMessage);
    return true;
}

std::int64_t DefaultMaxPixels() {
    static const std::int64_t pixels = std::int64_t(
        std::min<std::uint64_t>(platform::PhysicalMemory() / 4, std::uint64_t(1) << 32));
    return pixels;
}

bool ReadLimits::Refuses(std::int64_t width, std::int64_t height) const {
    if (width <= 0 || height <= 0 || width > maxWidth || height > maxHeight) return true;
    // Dividing avoids a product that could overflow.
    if (width > maxPixels / height) return true;
    if (maxMemory == 0) return false;
    // Sides round up to multiples of 4, three bytes a pixel: 5 × 3 counts as 8 × 4, 96 bytes.
    const std::int64_t bytes =
        ((width + 3) & ~std::int64_t(3)) * 3 * ((height + 3) & ~std::int64_t(3));
    return std::uint64_t(bytes) > maxMemory;
}

std::int64_t LeastRunLengthBytes(std::int64_t units, int maxRun, int packetBytes) {
    if (units <= 0) return 0;
    // Rounds up to whole packets: 256 units at 255 and 2 need 2 packets, 4 bytes.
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
