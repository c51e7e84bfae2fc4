// A .jpg file as the catalogue reads it: at the DCT scale that covers the
// picture's place in its cell.
#include "fuzz/catalogue_cell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::CatalogueCell(data, size, ".jpg");
}
