// The picture data of a PNG: rows filtered as libspng filters them, then
// deflated into the one zlib stream the IDAT chunks carry. On several cores
// the filtered rows are cut into bands that are deflated at once, each with
// the 32 KB before it as its dictionary and ended by a sync flush, and the
// pieces are joined in order with their Adler-32 sums combined: one valid
// stream, a little larger than a serial one. The band boundaries depend on
// the picture alone, so any number of cores above one gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace formats::png {

// What the stream is made with: zlib's settings and libspng's filter
// choices (SPNG_FILTER_CHOICE_* bits; 0: every row unfiltered).
struct DeflateSettings {
    int level = -1;
    int windowBits = 15;
    int memLevel = 8;
    int strategy = 1;  // Z_FILTERED
    int filterChoice = 0xF8;
};

// Picks the filter libspng picks for `cur` (the least sum of the filtered
// bytes read as signed) and writes the filter byte and the filtered bytes
// into out[0 … n]. `prev` is the row above, zeros for the first; `spare`
// holds n bytes of scratch.
void FilterRow(const std::uint8_t* prev, const std::uint8_t* cur, std::size_t n, unsigned bpp,
               int filterChoice, std::uint8_t* out, std::uint8_t* spare);

// Takes the compressed stream's bytes in order; false when they could not
// be written (the encoder then stops).
using StreamOut = std::function<bool(const std::uint8_t* data, std::size_t n)>;

class IdatEncoder {
  public:
    // Rows of `rowBytes` bytes, `height` of them, `bpp` bytes a pixel;
    // `threads` ≥ 1 (1: one stream on the calling thread).
    IdatEncoder(std::size_t rowBytes, std::int64_t height, unsigned bpp,
                const DeflateSettings& settings, int threads, StreamOut out);
    ~IdatEncoder();
    IdatEncoder(const IdatEncoder&) = delete;
    IdatEncoder& operator=(const IdatEncoder&) = delete;

    struct Impl;

    // Room for the next picture row, to be filled before the next call.
    std::uint8_t* NextRow();
    // The row last given by NextRow is complete. False once the stream
    // failed (out of memory, zlib, or `out`).
    bool RowDone();
    // After the last row: the end of the stream. False as RowDone.
    bool Finish();

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace formats::png
