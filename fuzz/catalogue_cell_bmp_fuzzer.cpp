// A .bmp file as the catalogue reads it: a plain 24-bit file keeping every
// n-th row and column for the picture's place in its cell.
#include "fuzz/catalogue_cell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::CatalogueCell(data, size, ".bmp");
}
