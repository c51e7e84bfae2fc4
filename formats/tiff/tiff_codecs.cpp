// Strip decoders: none, PackBits, LZW (MSB first, early change), CCITT
// modified Huffman and Group 3 one-dimensional. Every decoder pulls its input
// through StripSource, so nothing reads past the strip's bytes, and writes no
// more than the rows it is asked for.
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__x86_64__) && defined(__GNUC__)
#include <tmmintrin.h>
#endif

#include "formats/tiff/tiff_internal.h"
#include "platform/message.h"

namespace formats::tiff {

// Supplies the lower half of TIFF reading: memory blocks, file access, field sizes, strip
// decompression and the sample corrections that follow it. A strip needs StripSource::Start and
// Decoder::Begin, after which Decoder::Rows is called as often as rows are wanted and picks the
// decoder for the compression. Decoding is resumable: packets, strings and bits not used up by one
// call stay in the decoder's members and open the next, so the rows of a strip must be asked for
// in order. UndoPredictor then works on decoded rows, while BuildGammaTable stands apart and only
// fills a lookup table.
void TiffError(const std::string& text) {
    platform::ShowMessage(text, kTiffCaption, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

// A block already held is released first, so earlier pointers into it are dead even when this
// allocation fails. Failure leaves the block empty; after success the memory stays locked until
// Free, which keeps p_ usable.
bool Block::Alloc(std::size_t bytes) {
    Free();
    h_ = platform::MemAlloc(bytes);
    if (!h_ || platform::MemSize(h_) < bytes) {
        Free();
        return false;
    }
    p_ = static_cast<std::uint8_t*>(platform::MemLock(h_));
    n_ = bytes;
    return true;
}

void Block::Free() {
    if (h_) {
        platform::MemUnlock(h_);
        platform::MemFree(h_);
    }
    h_ = nullptr;
    p_ = nullptr;
    n_ = 0;
}

bool FileCursor::Open(Source& in) {
    const std::int64_t s = in.Size();
    if (in.Failed() || s < 0) return false;
    in_ = &in;
    size_ = std::uint64_t(s);
    return true;
}

bool FileCursor::ReadAt(std::uint64_t offset, void* dst, std::size_t n) {
    if (!Fits(offset, n)) return false;
    if (in_->Seek(std::int64_t(offset), SEEK_SET) != std::int64_t(offset)) return false;
    return in_->Read(dst, n) == n;
}

std::size_t TypeSize(std::uint16_t type) {
    // Bytes per value for field types 1 to 12. The result 0 marks an unknown type and has to be
    // tested before it is used as a divisor.
    switch (type) {
        case 1:
        case 2:
        case 6:
        case 7:
            return 1;
        case 3:
        case 8:
            return 2;
        case 4:
        case 9:
        case 11:
            return 4;
        case 5:
        case 10:
        case 12:
            return 8;
        default:
            return 0;
    }
}

bool IsInline(std::uint16_t type, std::uint32_t count) {
    std::size_t s = TypeSize(type);
    // Values sit in the directory entry itself when they take four bytes or fewer: two 2-byte
    // values fit, as 4 / 2 = 2, but three do not. Dividing rather than multiplying keeps a huge
    // count from overflowing.
    return s != 0 && s <= 4 && count <= 4 / s;
}

const char* CompressionName(std::uint32_t c) {
    switch (c) {
        case 0:
            return "UnKnown";
        case 1:
            return "Un";
        case 2:
            return "CCITT 1D";
        case 3:
            return "Group 3 Fax";
        case 4:
            return "Group 4 Fax";
        case 5:
            return "LZW";
        case 6:
            return "JPEG";
        default:
            return c <= 32771 ? "CCITT 1D/Word" : "PackBits";
    }
}

// --- StripSource ---------------------------------------------------------

void StripSource::Start(FileCursor* file, std::uint64_t offset, std::uint64_t count,
                        std::uint8_t* window, std::size_t capacity, std::uint64_t* budget) {
    // The budget belongs to the caller and is lowered through the pointer, so strips started with
    // the same counter share one limit on bytes read.
    budget_ = budget;
    file_ = file;
    offset_ = offset;
    left_ = count;
    window_ = window;
    capacity_ = capacity;
    // The window starts out empty, so the first request for data leads to Refill.
    p_ = end_ = window;
    failed_ = false;
}

bool StripSource::Refill() {
    // To be called only with the window used up, since the new bytes replace its contents.
    if (left_ == 0 || failed_) return false;
    std::size_t k = left_ < capacity_ ? std::size_t(left_) : capacity_;
    // An exhausted budget and a failed read both set failed_, which holds until the next Start.
    // Reaching the strip's normal end does not set it, so the two can be told apart.
    if (k > *budget_ || !file_->ReadAt(offset_, window_, k)) {
        failed_ = true;
        return false;
    }
    *budget_ -= k;
    offset_ += k;
    left_ -= k;
    p_ = window_;
    end_ = window_ + k;
    return true;
}

std::size_t StripSource::Take(std::uint8_t* dst, std::size_t n) {
    std::size_t done = 0;
    // A request may span several windows: with 100 bytes buffered and n = 250, 100 are copied,
    // then the window is refilled. Fewer than n bytes come back only when the strip ends or a
    // refill fails.
    while (done < n) {
        if (p_ == end_ && !Refill()) break;
        std::size_t k = std::size_t(end_ - p_);
        if (k > n - done) k = n - done;
        std::memcpy(dst + done, p_, k);
        p_ += k;
        done += k;
    }
    return done;
}

// --- Decoder -------------------------------------------------------------

void Decoder::Begin(Compression c, StripSource* src, std::size_t lineBytes, std::uint32_t width,
                    bool lsbFirst) {
    // Each strip is coded on its own, so all state carried between Rows calls is reset. A leftover
    // packet or string would otherwise appear at the top of the new strip.
    c_ = c;
    src_ = src;
    lineBytes_ = lineBytes;
    width_ = width;
    lsbFirst_ = lsbFirst;
    pbLiteral_ = pbRepeat_ = 0;
    bitBuf_ = 0;
    bitCount_ = 0;
    // LZW codes start nine bits wide. 0 to 255 are single bytes, 256 clears the table and 257 ends
    // the data, which makes 258 the first free entry.
    codeLen_ = 9;
    next_ = 258;
    prev_ = -1;
    ended_ = false;
    pendPos_ = pendLen_ = 0;
    acc_ = 0;
    accBits_ = 0;
    srcEnd_ = false;
    // Built once and kept for later strips: Lzw writes entries only from 258 up, so the
    // single-byte ones stay intact. Old strings need no clearing, because next decides which
    // entries count.
    if (c == Compression::Lzw && prefix_.empty()) {
        prefix_.assign(4096, 0);
        suffix_.assign(4096, 0);
        length_.assign(4096, 0);
        head_.assign(4096, 0);
        for (int i = 0; i < 256; ++i) {
            suffix_[i] = std::uint8_t(i);
            length_[i] = 1;
            head_[i] = std::uint64_t(i);
        }
    }
}

bool Decoder::Rows(std::uint8_t* out, std::size_t rows) {
    std::size_t n = rows * lineBytes_;
    switch (c_) {
        case Compression::None:
            return Copy(out, n);
        case Compression::PackBits:
            return PackBits(out, n);
        case Compression::Lzw:
            return Lzw(out, n);
        case Compression::Mh:
        case Compression::G3:
            // Fax rows are decoded one at a time, since each has its own start: an end-of-line
            // code for G3, a byte boundary for Mh.
            for (std::size_t r = 0; r < rows; ++r)
                if (!FaxRow(out + r * lineBytes_, c_ == Compression::G3)) return false;
            return true;
    }
    return false;
}

bool Decoder::WholeStrip(std::uint8_t* out, std::size_t rows) {
    const std::size_t n = rows * lineBytes_;
    if (c_ != Compression::Lzw || n == 0) return Rows(out, rows);
    // The strip's rows follow each other: one row of them all.
    whole_.Begin(src_, out, std::ptrdiff_t(n), n, 1, out, out + n);
    return whole_.Run(false) == LzwRows::Step::Done;
}

bool Decoder::Copy(std::uint8_t* out, std::size_t n) { return src_->Take(out, n) == n; }

bool Decoder::PackBits(std::uint8_t* out, std::size_t n) {
    std::size_t o = 0;
    while (o < n) {
        // What is left of the last packet goes out before a new control byte is read, so packets
        // may cross rows and calls.
        if (pbLiteral_ > 0) {
            std::size_t k = std::min<std::size_t>(std::size_t(pbLiteral_), n - o);
            std::size_t got = src_->Take(out + o, k);
            o += got;
            pbLiteral_ -= int(got);
            if (got < k) return false;
            continue;
        }
        if (pbRepeat_ > 0) {
            std::size_t k = std::min<std::size_t>(std::size_t(pbRepeat_), n - o);
            std::memset(out + o, pbByte_, k);
            o += k;
            pbRepeat_ -= int(k);
            continue;
        }
        std::uint8_t c;
        if (!src_->Next(c)) return false;
        // Taken as signed: 0x02 announces 2 + 1 = 3 literal bytes, and 0xFE is -2, so the next
        // byte is repeated 1 + 2 = 3 times. 0x80 is -128, which carries no data and is passed
        // over.
        int v = std::int8_t(c);
        if (v >= 0) {
            pbLiteral_ = v + 1;
        } else if (v != -128) {
            if (!src_->Next(pbByte_)) return false;
            pbRepeat_ = 1 - v;
        }
    }
    return true;
}

namespace {

// Tops up the LZW bit buffer to at least `codeLen` bits: as many whole
// bytes as the word holds, from the window at hand; only an empty window
// makes the source read on. False when the strip ends first.
inline bool LzwRefill(StripSource& src, std::uint64_t& bitBuf, int& bitCount, int codeLen) {
    std::size_t k = std::min<std::size_t>(src.Buffered(), std::size_t(64 - bitCount) / 8);
    if (src.Buffered() >= 8) {
        // Eight bytes in one load; the k of them wanted join the bits left
        // (k is 6 to 8, as fewer than 12 bits are left).
        std::uint64_t word;
        std::memcpy(&word, src.Peek(), 8);
        word = __builtin_bswap64(word);
        bitBuf = k == 8 ? word : (bitBuf << (8 * k)) | (word >> (64 - 8 * k));
        src.Skip(k);
        bitCount += int(8 * k);
    } else if (k > 0) {
        const std::uint8_t* p = src.Peek();
        for (std::size_t i = 0; i < k; ++i) bitBuf = (bitBuf << 8) | p[i];
        src.Skip(k);
        bitCount += int(8 * k);
    }
    while (bitCount < codeLen) {
        std::uint8_t b;
        if (!src.Next(b)) return false;
        bitBuf = (bitBuf << 8) | b;
        bitCount += 8;
    }
    return true;
}

}  // namespace

bool Decoder::Lzw(std::uint8_t* out, std::size_t n) {
    std::size_t o = 0;
    if (pendPos_ < pendLen_) {
        std::size_t k = std::min(n, pendLen_ - pendPos_);
        std::memcpy(out, pending_.data() + pendPos_, k);
        pendPos_ += k;
        o = k;
    }
    std::uint16_t* prefix = prefix_.data();
    std::uint8_t* suffix = suffix_.data();
    std::uint16_t* length = length_.data();
    std::uint64_t* head = head_.data();
    // The state lives in locals while the loop runs: stores of output bytes
    // may alias any member, so members would be reloaded after every one.
    std::uint64_t bitBuf = bitBuf_;
    int bitCount = bitCount_;
    int codeLen = codeLen_;
    int next = next_;
    int prev = prev_;
    bool ok = true;
    while (o < n) {
        if (ended_) {
            ok = false;
            break;
        }
        if (bitCount < codeLen && !LzwRefill(*src_, bitBuf, bitCount, codeLen)) {
            ended_ = true;
            ok = false;
            break;
        }
        int code = int((bitBuf >> (bitCount - codeLen)) & ((1u << codeLen) - 1));
        bitCount -= codeLen;
        if (code == 256) {
            next = 258;
            codeLen = 9;
            prev = -1;
            continue;
        }
        if (code == 257) {
            ended_ = true;
            ok = false;
            break;
        }
        if (prev >= 0) {
            if (code > next || (code == next && next >= 4096)) {
                ok = false;  // past the table
                break;
            }
            if (next < 4096) {
                // The first byte of this code's string (of the previous one
                // when this code is the one being named).
                const std::uint8_t s = std::uint8_t(head[code < next ? code : prev]);
                prefix[next] = std::uint16_t(prev);
                suffix[next] = s;
                const unsigned lp = length[prev];
                length[next] = std::uint16_t(lp + 1);
                head[next] = lp < 8 ? head[prev] | std::uint64_t(s) << (8 * lp) : head[prev];
                ++next;
                if (next >= (1 << codeLen) - 1 && codeLen < 12) ++codeLen;
            }
        } else if (code > 255) {
            ok = false;  // a string code right after a clear
            break;
        }
        prev = code;
        if (code < 256) {
            out[o++] = std::uint8_t(code);
            continue;
        }
        std::size_t len = length[code];
        if (len <= 8 && n - o >= 8) {
            // Most strings are short: all of one in a single store (the
            // bytes past its end are overwritten by what follows).
            const std::uint64_t h = head[code];
            std::memcpy(out + o, &h, 8);
            o += len;
            continue;
        }
        std::uint8_t* dst;
        bool partial = len > n - o;
        dst = partial ? pending_.data() : out + o;
        int c = code;
        for (std::size_t i = len; i-- > 0;) {
            dst[i] = suffix[c];
            c = prefix[c];
        }
        if (partial) {
            std::size_t k = n - o;
            std::memcpy(out + o, dst, k);
            pendPos_ = k;
            pendLen_ = len;
            o = n;
        } else {
            o += len;
        }
    }
    bitBuf_ = bitBuf;
    bitCount_ = bitCount;
    codeLen_ = codeLen;
    next_ = next;
    prev_ = prev;
    return ok;
}

// --- LZW straight into rows -------------------------------------------------

void LzwRows::Begin(StripSource* src, std::uint8_t* first, std::ptrdiff_t step,
                    std::size_t lineBytes, std::size_t rows, const std::uint8_t* lo,
                    const std::uint8_t* hi) {
    src_ = src;
    first_ = first;
    step_ = step;
    lineBytes_ = lineBytes;
    rows_ = rows;
    lo_ = lo;
    hi_ = hi;
    row_ = settledAt_ = 0;
    cur_ = first;
    rowEnd_ = first + lineBytes;
    bitBuf_ = 0;
    bitCount_ = 0;
    codeLen_ = 9;
    next_ = 0;
    prevAt_ = nullptr;
    prevWord_ = prevFlags_ = 0;
    if (!table_) {
        table_ = std::make_unique<Table>();
        // Single bytes are strings of one, kept apart from the output.
        for (int i = 0; i < 256; ++i) {
            table_->bytes[i] = std::uint8_t(i);
            table_->at[i] = &table_->bytes[i];
            table_->word[i] = std::uint64_t(i) | std::uint64_t(1) << kLenShift;
        }
    }
}

void LzwRows::NextRow() {
    ++row_;
    if (row_ < rows_) {
        cur_ = first_ + std::ptrdiff_t(row_) * step_;
        rowEnd_ = cur_ + lineBytes_;
    }
}

const std::uint8_t* LzwRows::RowEndOf(const std::uint8_t* p) const {
    // Rows are `step` apart and no longer than it, so the row is found by
    // a division (a string crossing a row end is rare).
    const std::ptrdiff_t d = p - first_;
    std::ptrdiff_t k = 0;
    if (step_ > 0)
        k = d / step_;
    else if (d < 0)
        k = (-d + (-step_) - 1) / (-step_);
    return first_ + k * step_ + std::ptrdiff_t(lineBytes_);
}

bool LzwRows::CopySlow(const std::uint8_t* p, std::size_t len) {
    const std::uint8_t* pEnd = RowEndOf(p);
    for (std::size_t i = 0; i < len; ++i) {
        if (p == pEnd) {
            // The string goes on in the row after the one it started in.
            p = pEnd - std::ptrdiff_t(lineBytes_) + step_;
            pEnd = p + lineBytes_;
        }
        *cur_++ = *p++;
        if (cur_ == rowEnd_) {
            NextRow();
            if (row_ >= rows_) return false;
        }
    }
    return true;
}

LzwRows::Step LzwRows::Run(bool settle) {
    // The state lives in locals while the loop runs: stores of output bytes
    // may alias any member, so members would be reloaded after every one.
    Table& t = *table_;
    StripSource& src = *src_;
    std::uint64_t bitBuf = bitBuf_;
    int bitCount = bitCount_;
    int codeLen = codeLen_;
    unsigned mask = (1u << codeLen) - 1;
    // The code width grows when `next` reaches this.
    int limit = codeLen < 12 ? int(mask) : INT_MAX;
    int next = next_;
    const std::uint8_t* prevAt = prevAt_;
    std::uint64_t prevWord = prevWord_;
    std::uint64_t prevFlags = prevFlags_;
    std::uint8_t* cur = cur_;
    std::uint8_t* rowEnd = rowEnd_;
    // Strings starting past here cannot be loaded 16 bytes at once.
    const std::uintptr_t loadable = std::uintptr_t(hi_) - 16;
    // The strip's bytes at hand, taken eight at a time while eight are.
    const std::uint8_t* in = src.Peek();
    const std::uint8_t* inEnd = in + src.Buffered();
    auto taken = [&] {
        src.Skip(std::size_t(in - src.Peek()));
        in = src.Peek();
    };
    auto save = [&] {
        taken();
        bitBuf_ = bitBuf;
        bitCount_ = bitCount;
        codeLen_ = codeLen;
        next_ = next;
        prevAt_ = prevAt;
        prevWord_ = prevWord;
        prevFlags_ = prevFlags;
        cur_ = cur;
        rowEnd_ = rowEnd;
    };
    // The word of the previous string followed by `first`; it goes into
    // the table at `next` (past the table's end, a slot no code reads).
    auto make = [&](std::uint64_t first) {
        const unsigned pl = unsigned(prevWord >> kLenShift) & kLenMask;
        std::uint64_t head = prevWord & kHeadMask;
        if (pl < kHeadBytes) head |= first << (8 * pl);
        const std::uint64_t made = head | (std::uint64_t(pl + 1) << kLenShift) | prevFlags;
        t.word[next] = made;
        t.at[next] = prevAt;
        next += next < 4096;
        if (next >= limit) {
            ++codeLen;
            mask = (1u << codeLen) - 1;
            limit = codeLen < 12 ? int(mask) : INT_MAX;
        }
        return made;
    };
    Step result = Step::Done;
    for (;;) {
        // The low bitCount bits of bitBuf are the next ones of the strip.
        unsigned code;
        if (bitCount >= codeLen) [[likely]] {
            bitCount -= codeLen;
            code = unsigned(bitBuf >> bitCount) & mask;
        } else if (inEnd - in >= 8) {
            std::uint64_t w;
            std::memcpy(&w, in, 8);
            w = __builtin_bswap64(w);
            in += 8;
            const int need = codeLen - bitCount;
            code = unsigned((bitBuf & ((std::uint64_t(1) << bitCount) - 1)) << need |
                            w >> (64 - need));
            bitBuf = w;
            bitCount = 64 - need;
        } else {
            // Near the end of what was read: byte by byte, reading on only
            // when nothing is left.
            bool ended = false;
            while (bitCount < codeLen) {
                std::uint8_t b;
                if (in < inEnd) {
                    b = *in++;
                } else {
                    taken();
                    if (!src.Next(b)) {
                        ended = true;
                        break;
                    }
                    in = src.Peek();
                    inEnd = in + src.Buffered();
                }
                bitBuf = bitBuf << 8 | b;
                bitCount += 8;
            }
            if (ended) {
                result = Step::Bad;
                break;
            }
            bitCount -= codeLen;
            code = unsigned(bitBuf >> bitCount) & mask;
        }
        // A code already in the table (single bytes included) makes the
        // next one from the previous string; everything else takes the
        // other way: the clear and end codes, the first code after a clear
        // (`next` is 0 until it came) and the code being named as it is
        // made.
        std::uint64_t word;
        bool named = false;
        if (code < unsigned(next) && code - 256u >= 2u) [[likely]] {
            word = t.word[code];
            make(word & 0xFF);
        } else if (code == 256) {
            next = 0;
            codeLen = 9;
            mask = 511;
            limit = 511;
            // Nothing written before this point is read again.
            if (settle && row_ > settledAt_) {
                settledAt_ = row_;
                save();
                return Step::Settled;
            }
            continue;
        } else if (next == 0 && code < 256) {
            word = t.word[code];
            next = 258;
        } else if (int(code) == next && next < 4096) {
            // The previous string and its own first byte.
            word = make(prevWord & 0xFF);
            named = true;
        } else {
            // The end code before the rows are full, a string code right
            // after a clear, or one past the table.
            result = Step::Bad;
            break;
        }
        const std::uint8_t* const prevPlace = prevAt;
        const std::size_t len = std::size_t(word >> kLenShift) & kLenMask;
        const std::size_t room = std::size_t(rowEnd - cur);
        prevAt = cur;
        prevWord = word;
        // A code made from this string next is one byte longer; it crosses
        // a row end unless that byte is in this row too.
        prevFlags = len >= room ? kSplitBit : 0;
        if (len <= kHeadBytes && room >= 8) [[likely]] {
            // Short strings are in their word: one store (the bytes past the
            // string are written over by what follows).
            std::memcpy(cur, &word, 8);
            cur += len;
            if (cur == rowEnd) {
                cur_ = cur;
                NextRow();
                cur = cur_;
                rowEnd = rowEnd_;
                if (row_ >= rows_) break;
            }
            continue;
        }
        const std::uint8_t* const from = named ? prevPlace : t.at[code];
        if (!(word & kSplitBit) && len <= room) {
            if (len <= 16 && room >= 16 && std::uintptr_t(from) <= loadable) {
                std::uint8_t v[16];
                std::memcpy(v, from, 16);
                std::memcpy(cur, v, 16);
            } else {
                std::memcpy(cur, from, named ? len - 1 : len);
            }
            if (named) cur[len - 1] = from[0];
            cur += len;
        } else {
            cur_ = cur;
            rowEnd_ = rowEnd;
            const bool more = CopySlow(from, len);
            cur = cur_;
            rowEnd = rowEnd_;
            if (!more) break;
            continue;
        }
        if (cur == rowEnd) {
            cur_ = cur;
            NextRow();
            cur = cur_;
            rowEnd = rowEnd_;
            if (row_ >= rows_) break;
        }
    }
    save();
    return row_ >= rows_ ? Step::Done : result;
}

// --- CCITT one-dimensional runs --------------------------------------------

namespace {

// bits spells the code in text, first bit read first; run is its length in pixels.
struct Code {
    const char* bits;
    int run;
};

// ITU-T T.4 terminating and make-up codes.
// clang-format off
constexpr Code kWhite[] = {
    {"00110101", 0},    {"000111", 1},      {"0111", 2},        {"1000", 3},
    {"1011", 4},        {"1100", 5},        {"1110", 6},        {"1111", 7},
    {"10011", 8},       {"10100", 9},       {"00111", 10},      {"01000", 11},
    {"001000", 12},     {"000011", 13},     {"110100", 14},     {"110101", 15},
    {"101010", 16},     {"101011", 17},     {"0100111", 18},    {"0001100", 19},
    {"0001000", 20},    {"0010111", 21},    {"0000011", 22},    {"0000100", 23},
    {"0101000", 24},    {"0101011", 25},    {"0010011", 26},    {"0100100", 27},
    {"0011000", 28},    {"00000010", 29},   {"00000011", 30},   {"00011010", 31},
    {"00011011", 32},   {"00010010", 33},   {"00010011", 34},   {"00010100", 35},
    {"00010101", 36},   {"00010110", 37},   {"00010111", 38},   {"00101000", 39},
    {"00101001", 40},   {"00101010", 41},   {"00101011", 42},   {"00101100", 43},
    {"00101101", 44},   {"00000100", 45},   {"00000101", 46},   {"00001010", 47},
    {"00001011", 48},   {"01010010", 49},   {"01010011", 50},   {"01010100", 51},
    {"01010101", 52},   {"00100100", 53},   {"00100101", 54},   {"01011000", 55},
    {"01011001", 56},   {"01011010", 57},   {"01011011", 58},   {"01001010", 59},
    {"01001011", 60},   {"00110010", 61},   {"00110011", 62},   {"00110100", 63},
    {"11011", 64},      {"10010", 128},     {"010111", 192},    {"0110111", 256},
    {"00110110", 320},  {"00110111", 384},  {"01100100", 448},  {"01100101", 512},
    {"01101000", 576},  {"01100111", 640},  {"011001100", 704}, {"011001101", 768},
    {"011010010", 832}, {"011010011", 896}, {"011010100", 960}, {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280},
    {"011011010", 1344}, {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536},
    {"010011010", 1600}, {"011000", 1664},    {"010011011", 1728},
};

// Each colour needs its own table, because the same bits differ in meaning: 000111 is one white
// pixel, yet its first five bits, 00011, are seven black ones.
constexpr Code kBlack[] = {
    {"0000110111", 0},     {"010", 1},            {"11", 2},             {"10", 3},
    {"011", 4},            {"0011", 5},           {"0010", 6},           {"00011", 7},
    {"000101", 8},         {"000100", 9},         {"0000100", 10},       {"0000101", 11},
    {"0000111", 12},       {"00000100", 13},      {"00000111", 14},      {"000011000", 15},
    {"0000010111", 16},    {"0000011000", 17},    {"0000001000", 18},    {"00001100111", 19},
    {"00001101000", 20},   {"00001101100", 21},   {"00000110111", 22},   {"00000101000", 23},
    {"00000010111", 24},   {"00000011000", 25},   {"000011001010", 26},  {"000011001011", 27},
    {"000011001100", 28},  {"000011001101", 29},  {"000001101000", 30},  {"000001101001", 31},
    {"000001101010", 32},  {"000001101011", 33},  {"000011010010", 34},  {"000011010011", 35},
    {"000011010100", 36},  {"000011010101", 37},  {"000011010110", 38},  {"000011010111", 39},
    {"000001101100", 40},  {"000001101101", 41},  {"000011011010", 42},  {"000011011011", 43},
    {"000001010100", 44},  {"000001010101", 45},  {"000001010110", 46},  {"000001010111", 47},
    {"000001100100", 48},  {"000001100101", 49},  {"000001010010", 50},  {"000001010011", 51},
    {"000000100100", 52},  {"000000110111", 53},  {"000000111000", 54},  {"000000100111", 55},
    {"000000101000", 56},  {"000001011000", 57},  {"000001011001", 58},  {"000000101011", 59},
    {"000000101100", 60},  {"000001011010", 61},  {"000001100110", 62},  {"000001100111", 63},
    {"0000001111", 64},    {"000011001000", 128}, {"000011001001", 192}, {"000001011011", 256},
    {"000000110011", 320}, {"000000110100", 384}, {"000000110101", 448}, {"0000001101100", 512},
    {"0000001101101", 576}, {"0000001001010", 640}, {"0000001001011", 704}, {"0000001001100", 768},
    {"0000001001101", 832}, {"0000001110010", 896}, {"0000001110011", 960}, {"0000001110100", 1024},
    {"0000001110101", 1088}, {"0000001110110", 1152}, {"0000001110111", 1216},
    {"0000001010010", 1280}, {"0000001010011", 1344}, {"0000001010100", 1408},
    {"0000001010101", 1472}, {"0000001011010", 1536}, {"0000001011011", 1600},
    {"0000001100100", 1664}, {"0000001100101", 1728},
};

// Make-up codes shared by both colours.
constexpr Code kExtended[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},
    {"000000010010", 1984}, {"000000010011", 2048}, {"000000010100", 2112},
    {"000000010101", 2176}, {"000000010110", 2240}, {"000000010111", 2304},
    {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};
// clang-format on

constexpr int kPeek = 13;  // longest code

// Answer for one pattern of the next 13 bits: the run, and how many of those bits its code really
// uses.
struct Slot {
    std::int16_t run = 0;
    std::uint8_t len = 0;  // 0: no code starts with these bits
};

struct FaxTables {
    Slot white[1 << kPeek];
    Slot black[1 << kPeek];
    std::uint8_t reverse[256];

    static void Add(Slot* t, const Code& c) {
        int len = int(std::strlen(c.bits));
        int v = 0;
        for (int i = 0; i < len; ++i) v = (v << 1) | (c.bits[i] - '0');
        // A code claims every slot that begins with its bits, so decoding takes a single lookup.
        // White 0111 has v = 7 and len = 4, which fills slots 7 << 9 = 3584 to 4095.
        int lo = v << (kPeek - len), hi = (v + 1) << (kPeek - len);
        for (int i = lo; i < hi; ++i) t[i] = Slot{std::int16_t(c.run), std::uint8_t(len)};
    }
    FaxTables() {
        for (const Code& c : kWhite) Add(white, c);
        for (const Code& c : kBlack) Add(black, c);
        for (const Code& c : kExtended) {
            Add(white, c);
            Add(black, c);
        }
        // Mirrors each byte, for strips stored lowest bit first: 0x01 becomes 0x80 and 0x06
        // becomes 0x60.
        for (int i = 0; i < 256; ++i) {
            int r = 0;
            for (int b = 0; b < 8; ++b)
                if (i & (1 << b)) r |= 0x80 >> b;
            reverse[i] = std::uint8_t(r);
        }
    }
};

const FaxTables& Tables() {
    // Built at the first call and shared from then on; C++ initialises a local static once, even
    // with several threads.
    static const FaxTables t;
    return t;
}

// Sets n bits from bit start, counted from each byte's high end. For start 5 and n 14, bits 5 to 7
// are set singly, byte 1 by memset and bits 16 to 18 singly. Bits are only added, so the row must
// be zeroed beforehand.
void SetBits(std::uint8_t* row, std::uint32_t start, std::uint32_t n) {
    while (n > 0 && (start & 7)) {
        row[start >> 3] |= std::uint8_t(0x80 >> (start & 7));
        ++start;
        --n;
    }
    if (n >= 8) {
        std::memset(row + (start >> 3), 0xFF, n >> 3);
        start += n & ~7u;
        n &= 7;
    }
    while (n > 0) {
        row[start >> 3] |= std::uint8_t(0x80 >> (start & 7));
        ++start;
        --n;
    }
}

}  // namespace

// Unread bits sit at the top of acc_. Near the strip's end this succeeds with fewer bits than
// asked, as long as one is left, so callers must compare a code's length with accBits_.
bool Decoder::Fill(int bits) {
    while (accBits_ < bits) {
        std::uint8_t b = 0;
        if (!srcEnd_ && !src_->Next(b)) srcEnd_ = true;
        if (srcEnd_) {
            // Zero bits past the end let a peek look ahead; consuming them fails.
            if (accBits_ > 0) return true;
            return false;
        }
        if (lsbFirst_) b = Tables().reverse[b];
        // The new byte goes directly below the unread bits: with 5 held, it is shifted by 51 and
        // fills bits 51 to 58.
        acc_ |= std::uint64_t(b) << (56 - accBits_);
        accBits_ += 8;
    }
    return true;
}

// bits must be at least 1, since a shift by 64 is undefined.
int Decoder::Peek(int bits) const { return int(acc_ >> (64 - bits)); }

// bits must not exceed accBits_, or the count would turn negative.
void Decoder::Skip(int bits) {
    acc_ <<= bits;
    accBits_ -= bits;
}

bool Decoder::FaxRow(std::uint8_t* row, bool eolFirst) {
    const FaxTables& t = Tables();
    // White is 0, so only the black runs have to be drawn.
    std::memset(row, 0, lineBytes_);
    if (eolFirst) {
        // Skip fill and stray bits up to the end-of-line code: eleven zero
        // bits (or more), then a one.
        for (;;) {
            if (!Fill(12)) return false;
            // acc_ >> 53 is the top eleven bits. The count test keeps zero padding past the end
            // from passing for an end-of-line code.
            if (accBits_ >= 11 && (acc_ >> 53) == 0) {
                Skip(11);
                for (;;) {
                    if (!Fill(1)) return false;
                    int bit = Peek(1);
                    Skip(1);
                    if (bit) break;
                }
                break;
            }
            Skip(1);
        }
    } else {
        // Input is loaded in whole bytes, so accBits_ modulo 8 is the unread rest of the current
        // byte: with 11 bits held, 3 are dropped and the next 8 begin the row.
        Skip(accBits_ & 7);  // every row starts on a byte
    }
    std::uint32_t pos = 0;
    // A row opens with a white run, which has length 0 when the first pixel is black.
    bool white = true;
    for (;;) {
        std::uint32_t run = 0;
        for (;;) {
            if (!Fill(kPeek)) return false;
            const Slot& s = (white ? t.white : t.black)[Peek(kPeek)];
            // Fails when no code matches, or when the match was completed only by padding.
            if (s.len == 0 || s.len > accBits_) return false;
            Skip(s.len);
            run += std::uint32_t(s.run);
            // Tested after each code, so a long series of make-up codes cannot overflow run.
            if (run > width_) return false;  // longer than the row
            // Codes of 64 and up accumulate until a smaller one closes the run: 200 white pixels
            // are 192 then 8, and exactly 64 are 64 then 0.
            if (s.run < 64) break;
        }
        // pos never exceeds width_, so the subtraction cannot wrap.
        if (run > width_ - pos) return false;
        if (!white) SetBits(row, pos, run);
        pos += run;
        if (pos == width_) return true;
        white = !white;
    }
}

// --- Predictor and gamma -----------------------------------------------------

void UndoPredictor(std::uint8_t* line, std::size_t samples, int stride, int bits, bool bigEndian) {
    // Samples after the first pixel hold the difference from the same channel one pixel to the
    // left. Work runs left to right because each sum needs its neighbour already restored. Sums
    // wrap, so 250 + 10 gives 4; depths other than 4, 8 and 16 bits are left unchanged.
    std::size_t s = std::size_t(stride);
    if (bits == 8 && s == 3 && samples % 3 == 0 && samples >= 3) {
        // RGB: three running sums in registers instead of a loop-carried load.
        std::uint8_t r = line[0], g = line[1], b = line[2];
        for (std::size_t i = 3; i < samples; i += 3) {
            line[i] = r = std::uint8_t(r + line[i]);
            line[i + 1] = g = std::uint8_t(g + line[i + 1]);
            line[i + 2] = b = std::uint8_t(b + line[i + 2]);
        }
    } else if (bits == 8) {
        for (std::size_t i = s; i < samples; ++i) line[i] = std::uint8_t(line[i] + line[i - s]);
    } else if (bits == 4) {
        // Even samples are in the high half of a byte. With stride 1, 0x9C keeps 9, and 12 + 9 =
        // 21 wraps to 5, giving 0x95.
        auto get = [&](std::size_t i) { return (line[i >> 1] >> ((i & 1) ? 0 : 4)) & 15; };
        for (std::size_t i = s; i < samples; ++i) {
            int v = (get(i) + get(i - s)) & 15;
            std::uint8_t& b = line[i >> 1];
            b = (i & 1) ? std::uint8_t((b & 0xF0) | v) : std::uint8_t((b & 0x0F) | (v << 4));
        }
    } else if (bits == 16) {
        for (std::size_t i = s; i < samples; ++i) {
            std::uint8_t* p = line + 2 * i;
            const std::uint8_t* q = line + 2 * (i - s);
            std::uint16_t a =
                bigEndian ? std::uint16_t((p[0] << 8) | p[1]) : std::uint16_t(p[0] | (p[1] << 8));
            std::uint16_t b =
                bigEndian ? std::uint16_t((q[0] << 8) | q[1]) : std::uint16_t(q[0] | (q[1] << 8));
            // The bytes are joined before adding so that a carry reaches the high byte: 0x00FF +
            // 0x0001 is 0x0100. The sum goes back in the file's byte order.
            std::uint16_t v = std::uint16_t(a + b);
            if (bigEndian) {
                p[0] = std::uint8_t(v >> 8);
                p[1] = std::uint8_t(v);
            } else {
                p[0] = std::uint8_t(v);
                p[1] = std::uint8_t(v >> 8);
            }
        }
    }
}

void BuildGammaTable(std::uint8_t table[256]) {
    const double g = 2.2;
    // Set directly, because the half step in the formula would lift level 0 to 1.
    table[0] = 0;
    for (int i = 1; i < 256; ++i) {
        // A level is raised to the power g on a 16-bit linear scale, moved up half a step and
        // brought back. This matters for the darkest levels: 1 comes out as 2, while 2 stays 2.
        double v =
            255.0 * std::pow((0.5 + 65535.0 * std::pow(i / 255.0, g)) / 65535.0, 1.0 / g) + 0.5;
        // v already includes the half for rounding, so floor gives the nearest level.
        int e = int(std::floor(v));
        table[i] = std::uint8_t(e > 255 ? 255 : e);
    }
}

namespace {

// True for the table BuildGammaTable makes: every value stays but 1, which
// becomes 2. Lines through such a table need no lookups.
bool OnlyOneMoves(const std::uint8_t gamma[256]) {
    for (int i = 0; i < 256; ++i)
        if (gamma[i] != (i == 1 ? 2 : i)) return false;
    return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Sixteen pixels (48 bytes) a step: each output byte is the byte of its
// pixel with the colour order turned, taken from whichever of the three
// loaded vectors holds it. Returns the bytes done.
__attribute__((target("ssse3"))) std::size_t TurnRgbSsse3(const std::uint8_t* s, std::uint8_t* d,
                                                          std::size_t bytes) {
    alignas(16) static const auto masks = [] {
        std::array<std::array<std::array<std::int8_t, 16>, 3>, 3> m{};
        for (int o = 0; o < 3; ++o)
            for (int k = 0; k < 16; ++k) {
                const int j = 16 * o + k, src = j - j % 3 + (2 - j % 3);
                for (int v = 0; v < 3; ++v)
                    m[std::size_t(o)][std::size_t(v)][std::size_t(k)] =
                        src / 16 == v ? std::int8_t(src % 16) : std::int8_t(-128);
            }
        return m;
    }();
    auto mask = [&](int o, int v) {
        return _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(masks[std::size_t(o)][std::size_t(v)].data()));
    };
    const __m128i m00 = mask(0, 0), m01 = mask(0, 1), m10 = mask(1, 0), m11 = mask(1, 1),
                  m12 = mask(1, 2), m21 = mask(2, 1), m22 = mask(2, 2);
    const __m128i one = _mm_set1_epi8(1);
    std::size_t i = 0;
    for (; i + 48 <= bytes; i += 48) {
        const auto* q = reinterpret_cast<const __m128i*>(s + i);
        auto* o = reinterpret_cast<__m128i*>(d + i);
        const __m128i a = _mm_loadu_si128(q), b = _mm_loadu_si128(q + 1),
                      c = _mm_loadu_si128(q + 2);
        __m128i o0 = _mm_or_si128(_mm_shuffle_epi8(a, m00), _mm_shuffle_epi8(b, m01));
        __m128i o1 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m10), _mm_shuffle_epi8(b, m11)),
                                  _mm_shuffle_epi8(c, m12));
        __m128i o2 = _mm_or_si128(_mm_shuffle_epi8(b, m21), _mm_shuffle_epi8(c, m22));
        // 1 becomes 2: the comparison is −1 where the byte is 1.
        o0 = _mm_sub_epi8(o0, _mm_cmpeq_epi8(o0, one));
        o1 = _mm_sub_epi8(o1, _mm_cmpeq_epi8(o1, one));
        o2 = _mm_sub_epi8(o2, _mm_cmpeq_epi8(o2, one));
        _mm_storeu_si128(o, o0);
        _mm_storeu_si128(o + 1, o1);
        _mm_storeu_si128(o + 2, o2);
    }
    return i;
}
#endif

}  // namespace

void RgbToBgr(const std::uint8_t* s, std::uint8_t* d, std::size_t pixels,
              const std::uint8_t gamma[256]) {
    std::size_t done = 0;
    const std::size_t bytes = pixels * 3;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3 && OnlyOneMoves(gamma)) done = TurnRgbSsse3(s, d, bytes);
#endif
    for (std::size_t i = done; i < bytes; i += 3) {
        const std::uint8_t r = s[i], g = s[i + 1], b = s[i + 2];
        d[i] = gamma[b];
        d[i + 1] = gamma[g];
        d[i + 2] = gamma[r];
    }
}

}  // namespace formats::tiff
