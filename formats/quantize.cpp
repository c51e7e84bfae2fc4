#include "formats/quantize.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace formats {

namespace {

struct Level {
    int level;
    int bucket;
};

// The first multiple m of s with v < m gives level m − s/2 and bucket m / s.
inline Level LevelOf(int v, int s) {
    int m = s;
    while (m <= 255) {
        if (v < m) return {m - s / 2, m / s};
        m += s;
    }
    return {255 - s / 2, 255 / s};
}

// The carried error is added modulo 256; a jump of more than 60 snaps to
// black or white instead, so errors never flip a bright pixel dark.
inline int Adjust(int v, int e) {
    int a = (v + e) & 0xFF;
    int d = a - v;
    if (d > 60 || d < -60) a = v > 150 ? 255 : 0;
    return a;
}

}  // namespace

void QuantizeRows(const std::uint8_t* buffer, int bufWidth, int firstRow, int rowCount,
                  std::uint8_t* indices, Palette256& pal) {
    int sR = 20, sG = 15, sB = 25;
    int eR = 0, eG = 0, eB = 0;
    bool leftToRight = true;
    // Cells of the coarsest steps are far below this; the finest reach 2725.
    std::vector<std::uint16_t> cells(4096);
    const std::size_t rowBytes = std::size_t(bufWidth) * 3;

    // Level and bucket of every channel value at the pass's steps: the
    // search for the first multiple runs once per value, not per pixel.
    Level lutR[256], lutG[256], lutB[256];
    for (;;) {
        for (int v = 0; v < 256; ++v) {
            lutR[v] = LevelOf(v, sR);
            lutG[v] = LevelOf(v, sG);
            lutB[v] = LevelOf(v, sB);
        }
        std::memset(&pal, 0, sizeof pal);
        std::fill(cells.begin(), cells.end(), 0);
        bool restart = false;
        for (int row = 0; row < rowCount && !restart; ++row) {
            const std::uint8_t* src = buffer + std::size_t(firstRow + row) * rowBytes;
            std::uint8_t* dst = indices + std::size_t(row) * bufWidth;
            for (int i = 0; i < bufWidth; ++i) {
                int x = leftToRight ? i : bufWidth - 1 - i;
                const std::uint8_t* p = src + 3 * std::size_t(x);
                int aB = Adjust(p[0], eB), aG = Adjust(p[1], eG), aR = Adjust(p[2], eR);
                const Level lR = lutR[aR], lG = lutG[aG], lB = lutB[aB];
                eR = aR - lR.level;
                eG = aG - lG.level;
                eB = aB - lB.level;
                int cell = lR.bucket * 19 + lB.bucket * 248 + lG.bucket;
                if (cells[cell] == 0) {
                    if (pal.count == 254) {
                        restart = true;
                        break;
                    }
                    int n = pal.count++;
                    pal.r[n] = std::uint8_t(lR.level);
                    pal.g[n] = std::uint8_t(lG.level);
                    pal.b[n] = std::uint8_t(lB.level);
                    cells[cell] = std::uint16_t(n + 1);
                }
                dst[x] = std::uint8_t(cells[cell] - 1);
            }
            leftToRight = !leftToRight;
        }
        if (!restart) return;
        sR += 4;
        sG += 3;
        sB += 5;
    }
}

}  // namespace formats
