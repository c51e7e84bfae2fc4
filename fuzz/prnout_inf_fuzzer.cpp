// PRNOUT.INF: three doubles read over the defaults, then the preview and the
// printed place computed from whatever was taken (no value may reach an
// integer conversion out of range).
#include <cstddef>
#include <cstdint>

#include "printing/placed_print.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    printing::PlacedPrintSettings s;
    printing::ParsePlacedPrintSettings(data, size, s);
    if (!(s.size >= 0.0999 && s.size <= 1.0001)) __builtin_trap();
    const int pageW = size > 24 ? 1 + data[24] * 40 : 4800;
    const int pageH = size > 25 ? 1 + data[25] * 40 : 6600;
    printing::PlacedLayout g =
        printing::PlacedGeometry({0, 0, 370, 460}, pageW, pageH, 1000, 500, s);
    if (g.image.Width() < 0 || g.image.Height() < 0) __builtin_trap();
    const printing::Rect moved = printing::DragImageRect(g.image, g.fit.page, -100000, 100000);
    printing::RatiosFromImageRect(moved, g.fit.page, s);
    std::uint8_t out[printing::kPlacedPrintFileBytes];
    printing::SerializePlacedPrintSettings(s, out);
    printing::PlacedPrintSettings back;
    printing::ParsePlacedPrintSettings(out, sizeof out, back);
    return 0;
}
