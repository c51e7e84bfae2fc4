// Pieces of the TIFF reader shared between its files and its tests: the
// bounded file cursor, the directory, the strip decoders and the colour
// tables. Nothing here is used outside formats/tiff/ except by tests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/source.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace formats::tiff {

using formats::Source;

inline constexpr const char* kTiffCaption = "TIFF IMAGE DLL";
// The reader's own box (no owner window, caption "TIFF IMAGE DLL").
void TiffError(const std::string& text);

// Owns one movable block; freed on every path out of the reader.
class Block {
  public:
    Block() = default;
    ~Block() { Free(); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    // False when the block is null or shorter than asked.
    bool Alloc(std::size_t bytes);
    void Free();
    std::uint8_t* data() const { return p_; }
    std::size_t size() const { return n_; }

  private:
    platform::MemHandle h_ = nullptr;
    std::uint8_t* p_ = nullptr;
    std::size_t n_ = 0;
};

// Random access to the file's bytes that never reads past their end.
class FileCursor {
  public:
    // False for a source that failed or whose size is unknown.
    bool Open(Source& in);
    std::uint64_t size() const { return size_; }
    // Exactly n bytes at `offset`, or false (nothing past the end is read).
    bool ReadAt(std::uint64_t offset, void* dst, std::size_t n);
    bool Fits(std::uint64_t offset, std::uint64_t n) const {
        return offset <= size_ && n <= size_ - offset;
    }

  private:
    Source* in_ = nullptr;
    std::uint64_t size_ = 0;
};

struct ByteOrder {
    bool big = false;
    std::uint16_t U16(const std::uint8_t* p) const {
        return big ? std::uint16_t((p[0] << 8) | p[1]) : std::uint16_t(p[0] | (p[1] << 8));
    }
    std::uint32_t U32(const std::uint8_t* p) const {
        return big ? (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
                         (std::uint32_t(p[2]) << 8) | p[3]
                   : std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                         (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
    }
};

// One directory entry as stored; `raw` is the 4-byte value field.
struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint8_t raw[4] = {};
};

// Bytes of one value of a field type (1–12); 0 for anything else.
std::size_t TypeSize(std::uint16_t type);
// True when `count` values of `type` fit in the entry itself.
bool IsInline(std::uint16_t type, std::uint32_t count);

// The compression's name as the refusal message gives it.
const char* CompressionName(std::uint32_t compression);

enum class Compression { None, Mh, G3, Lzw, PackBits };

// Streaming strip decoder: yields the decoded rows of one strip from the
// strip's bytes, which it pulls through a bounded window.
class StripSource {
  public:
    // `window` must stay valid while the source is used; `capacity` is its
    // size. Reads [offset, offset + count) of the file, window by window,
    // and takes what it reads from `budget`: strips that lie about sharing
    // the same bytes cannot make the reader go over the file forever.
    void Start(FileCursor* file, std::uint64_t offset, std::uint64_t count, std::uint8_t* window,
               std::size_t capacity, std::uint64_t* budget);
    // Next byte of the strip; false at its end (or on a read error).
    bool Next(std::uint8_t& b) {
        if (p_ == end_ && !Refill()) return false;
        b = *p_++;
        return true;
    }
    // Up to n bytes; returns the count copied.
    std::size_t Take(std::uint8_t* dst, std::size_t n);
    // The bytes already read and not yet taken, without reading more.
    std::size_t Buffered() const { return std::size_t(end_ - p_); }
    const std::uint8_t* Peek() const { return p_; }
    void Skip(std::size_t n) { p_ += n; }
    bool failed() const { return failed_; }

  private:
    bool Refill();
    FileCursor* file_ = nullptr;
    std::uint64_t offset_ = 0, left_ = 0;
    std::uint8_t* window_ = nullptr;
    std::size_t capacity_ = 0;
    std::uint64_t* budget_ = nullptr;
    const std::uint8_t* p_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    bool failed_ = false;
};

// LZW decoded straight into rows that need not follow each other in memory
// (a picture's rows, bottom row first, or one strip buffer). Every string a
// code stands for is already in the output where it was first written, so
// a code's table entry is that place and a length: making a code is one
// store and reading one a copy, with no chain of prefixes to walk. Only a
// string that crossed the end of a row is copied byte by byte.
class LzwRows {
  public:
    // Rows of `lineBytes` bytes; the first at `first`, each next one `step`
    // bytes from the one before (negative when the rows go down in memory).
    // They lie inside [lo, hi): copies of short strings may read up to 16
    // bytes where that stays inside, and write up to 16 inside a row.
    void Begin(StripSource* src, std::uint8_t* first, std::ptrdiff_t step, std::size_t lineBytes,
               std::size_t rows, const std::uint8_t* lo, const std::uint8_t* hi);
    enum class Step { Done, Bad, Settled };
    // Decodes on until every row is full (Done) or the data is bad or ends
    // first (Bad); with `settle`, also returns (Settled) at a clear code
    // that follows at least one newly filled row: rows before Settled() are
    // then never read again and may be changed in place.
    Step Run(bool settle);
    std::size_t Settled() const { return row_; }

  private:
    // Copies `len` bytes from `p` (inside a row of the output) to the
    // output, following both across row ends; false when the rows fill up
    // first (the rest of the string is dropped, as the strip's last code's
    // may be).
    bool CopySlow(const std::uint8_t* p, std::size_t len);
    // Where the row holding `p` ends.
    const std::uint8_t* RowEndOf(const std::uint8_t* p) const;
    void NextRow();

    StripSource* src_ = nullptr;
    std::uint8_t* first_ = nullptr;
    std::ptrdiff_t step_ = 0;
    std::size_t lineBytes_ = 0, rows_ = 0;
    const std::uint8_t* lo_ = nullptr;
    const std::uint8_t* hi_ = nullptr;
    // The output's place: row_ (0 = first), cur_ inside it, rowEnd_ its end.
    std::size_t row_ = 0, settledAt_ = 0;
    std::uint8_t* cur_ = nullptr;
    std::uint8_t* rowEnd_ = nullptr;
    std::uint64_t bitBuf_ = 0;
    int bitCount_ = 0;
    int codeLen_ = 9;
    int next_ = 258;
    // The previous code's string: where it was written, its word, and what
    // a code made from it next crosses. `next_` is 0 before the first code
    // of a strip and after a clear: that code makes no new one.
    const std::uint8_t* prevAt_ = nullptr;
    std::uint64_t prevWord_ = 0, prevFlags_ = 0;
    // Per code a word: the string's first kHeadBytes bytes (in the low
    // bytes, first byte lowest), its length and kSplitBit when it crosses a
    // row end; and where the string is.
    static constexpr unsigned kHeadBytes = 6, kLenShift = 48, kLenMask = 0x1FFF;
    static constexpr std::uint64_t kHeadMask = (std::uint64_t(1) << 48) - 1,
                                   kSplitBit = std::uint64_t(1) << 62;
    struct Table {
        // One slot more: a full table's new codes go there, unread.
        std::uint64_t word[4097];
        const std::uint8_t* at[4097];
        // Codes 0–255, with room behind them for a load of 16 bytes.
        std::uint8_t bytes[256 + 16];
    };
    std::unique_ptr<Table> table_;
};

class Decoder {
  public:
    // `width` (pixels) matters to the CCITT forms only; `lsbFirst` is
    // FillOrder 2 for them.
    void Begin(Compression c, StripSource* src, std::size_t lineBytes, std::uint32_t width,
               bool lsbFirst);
    // Decodes the next `rows` rows into `out` (rows × lineBytes bytes).
    // False when the strip's data is bad or ends before the rows are full.
    bool Rows(std::uint8_t* out, std::size_t rows);
    // Rows, for all `rows` of the strip at once, right after Begin: the same
    // bytes, and the same verdict on bad data.
    bool WholeStrip(std::uint8_t* out, std::size_t rows);

  private:
    bool Copy(std::uint8_t* out, std::size_t n);
    bool PackBits(std::uint8_t* out, std::size_t n);
    bool Lzw(std::uint8_t* out, std::size_t n);
    bool FaxRow(std::uint8_t* row, bool eolFirst);
    // CCITT bit reader.
    bool Fill(int bits);
    int Peek(int bits) const;
    void Skip(int bits);

    Compression c_ = Compression::None;
    StripSource* src_ = nullptr;
    std::size_t lineBytes_ = 0;
    std::uint32_t width_ = 0;
    bool lsbFirst_ = false;

    // PackBits run carried across calls.
    int pbLiteral_ = 0, pbRepeat_ = 0;
    std::uint8_t pbByte_ = 0;

    // LZW state.
    // Bits are taken a word at a time from what the source holds; only an
    // empty window makes it read on, so no byte is read sooner than before.
    std::uint64_t bitBuf_ = 0;
    int bitCount_ = 0;
    int codeLen_ = 9;
    int next_ = 258;
    int prev_ = -1;
    bool ended_ = false;
    std::vector<std::uint16_t> prefix_;
    std::vector<std::uint8_t> suffix_;
    std::vector<std::uint16_t> length_;
    // The first eight bytes of each code's string, the first in the lowest
    // byte: a string of up to eight bytes is written in one store.
    std::vector<std::uint64_t> head_;
    std::array<std::uint8_t, 4096> pending_{};
    LzwRows whole_;
    std::size_t pendPos_ = 0, pendLen_ = 0;

    // CCITT bits: left-aligned in a 64-bit accumulator.
    std::uint64_t acc_ = 0;
    int accBits_ = 0;
    bool srcEnd_ = false;
};

// Adds each sample to the one `stride` samples before it (Predictor 2).
// `bits` is 4, 8 or 16; 16-bit samples are in the file's byte order.
void UndoPredictor(std::uint8_t* line, std::size_t samples, int stride, int bits, bool bigEndian);

// The γ = 2.2 round-trip table of the RGB and bilevel classes.
void BuildGammaTable(std::uint8_t table[256]);

// A line of `pixels` red-green-blue samples turned into blue-green-red
// through `gamma`; `d` is `s` or does not overlap it.
void RgbToBgr(const std::uint8_t* s, std::uint8_t* d, std::size_t pixels,
              const std::uint8_t gamma[256]);

}  // namespace formats::tiff
