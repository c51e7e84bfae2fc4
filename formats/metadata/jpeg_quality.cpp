#include "formats/metadata/jpeg_quality.h"

#include <cstdlib>
#include <limits>

namespace formats {

namespace {

// The example tables of the JPEG standard (Annex K), natural order.
constexpr std::uint16_t kStdLuma[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::uint16_t kStdChroma[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

int Scaled(std::uint16_t base, int quality) {
    const long scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    long v = (long(base) * scale + 50) / 100;
    if (v < 1) v = 1;
    if (v > 255) v = 255;
    return int(v);
}

long Distance(const std::uint16_t* table, const std::uint16_t* base, int quality) {
    long d = 0;
    for (int i = 0; i < 64; ++i) d += std::labs(long(table[i]) - Scaled(base[i], quality));
    return d;
}

}  // namespace

int EstimateJpegQuality(const std::uint16_t* luma, const std::uint16_t* chroma) {
    if (!luma) return 0;
    bool allOnes = true;
    for (int i = 0; i < 64; ++i) {
        if (luma[i] == 0) return 0;
        if (luma[i] != 1) allOnes = false;
    }
    if (allOnes) return 100;
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    // Ties go to the higher quality: coarse tables clamp at 255 for several
    // low qualities, and the highest one that fits loses the least.
    for (int q = 1; q <= 100; ++q) {
        long d = Distance(luma, kStdLuma, q);
        if (chroma) d += Distance(chroma, kStdChroma, q);
        if (d <= bestDistance) {
            bestDistance = d;
            best = q;
        }
    }
    return best;
}

}  // namespace formats
