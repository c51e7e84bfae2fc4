// Reads arbitrary bytes as a .tga file the way the thumbnail catalogue does:
// a file of uncompressed rows keeping every n-th row and column for the
// picture's place in a cell (the first byte picks the cell size), then area
// sampled into it. A picture that was read must fill exactly its place
// inside the cell.
#include "fuzz/harness.h"
#include "lists/catalogue_cells.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int d = 8 + data[0];
    return fuzz::ReadThroughFile(data + 1, size - 1, ".tga", [d](const std::string& path) {
        lists::CellPicture p;
        if (!lists::MakeCellPicture(path, d, p)) {
            if (p.loaded || !p.rgb.empty()) fuzz::Broken("failed cell kept a picture");
            return;
        }
        const lists::Rect& r = p.place;
        if (r.w > 0 && (r.x < 0 || r.y < 0 || r.x + r.w > d || r.y + r.h > d))
            fuzz::Broken("picture outside its cell");
        if (p.rgb.size() != std::size_t(r.w) * std::size_t(r.h) * 3)
            fuzz::Broken("cell picture size");
    });
}
