// The check shared by the catalogue cell targets: arbitrary bytes read from
// memory as a file of one type the way the thumbnail catalogue reads it (the
// first byte picks the cell size), then area sampled into the cell. A
// picture that was read must fill exactly its place inside the cell; a
// failed one keeps none.
#pragma once

#include "fuzz/harness.h"
#include "lists/catalogue_cells.h"

namespace fuzz {

inline int CatalogueCell(const std::uint8_t* data, std::size_t size, const char* extension) {
    if (size < 1) return 0;
    const int d = 8 + data[0];
    return ReadFromMemory(data + 1, size - 1, extension,
                          [d](formats::Source& in, const formats::ReadRequest& request) {
                              lists::CellPicture p;
                              if (!lists::MakeCellPicture(in, request, d, p)) {
                                  if (p.loaded || !p.rgb.empty())
                                      Broken("failed cell kept a picture");
                                  return;
                              }
                              const lists::Rect& r = p.place;
                              if (r.w > 0 && (r.x < 0 || r.y < 0 || r.x + r.w > d || r.y + r.h > d))
                                  Broken("picture outside its cell");
                              if (p.rgb.size() != std::size_t(r.w) * std::size_t(r.h) * 3)
                                  Broken("cell picture size");
                          });
}

}  // namespace fuzz
