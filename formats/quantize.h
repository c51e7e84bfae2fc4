// Adaptive grid quantisation: 24-bit rows to ≤ 254 palette indices, shared by
// the reduced-colour BMP writer and the GIF writer.
#pragma once

#include <cstdint>

namespace formats {

struct Palette256 {
    // Levels of each entry, red/green/blue; entries never created stay black.
    std::uint8_t r[256], g[256], b[256];
    int count;  // entries created
};

// Quantises `rowCount` memory rows of a 24-bit bottom-up buffer `bufWidth`
// pixels wide, starting at memory row `firstRow` (the lowest of the set),
// all bufWidth columns, into `indices` (bufWidth × rowCount bytes, rows in
// memory order). Rows are visited serpentine, first left to right; the
// error of each channel carries from pixel to pixel. When a 255th colour
// would be needed the pass restarts with coarser steps.
void QuantizeRows(const std::uint8_t* buffer, int bufWidth, int firstRow, int rowCount,
                  std::uint8_t* indices, Palette256& palette);

}  // namespace formats
