// GIF files: our own LZW decoder and encoder.
//
// The reader follows the classic decoder's tolerance: a missing first clear
// code, bad codes, an early end code and exhausted data blocks are warned
// about (once each per image) and decoded as index 0, while a file that ends
// inside its data fails the read.
//
// The writer emits GIF87a with one 256-entry global table from the adaptive
// grid quantiser and compresses with the compress(1)-style 5003-slot hash,
// so its output is byte for byte what that encoder family produces.
#include "formats/gif.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/file_cursor.h"
#include "formats/io.h"
#include "formats/output_buffer.h"
#include "formats/quantize.h"
#include "formats/read_limits.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace formats {

namespace {

constexpr const char* kNotGif = "File Not GIF";
constexpr const char* kPrematureEof = "Premature EOF in GIF file";
constexpr const char* kCorrupt = "Corrupt data in GIF file";
constexpr const char* kPrematureEnd = "Premature end of GIF image";
constexpr const char* kRanOut = "Ran out of GIF bits";
constexpr const char* kTooManyEmpty = "Too many GIF images without data; the rest are skipped";

constexpr int kMaxCodes = 4096;

// The data stopped: the file ends there, or reading it failed, which says
// what a file that cannot be read at all says.
FileResult DataEnded(const FileCursor& in, ReadMessages& messages, FileResult code,
                     const char* text) {
    if (in.Failed()) return messages.Fail(FileResult::CannotOpen, kCannotOpenMessage);
    return messages.Fail(code, text);
}

// Rows of an image in the order they are stored: top to bottom, or the
// four interlace passes.
class RowOrder {
  public:
    RowOrder(int height, bool interlaced) : height_(height), interlaced_(interlaced) {}
    // Next row, or -1 after the last.
    int Next() {
        if (!interlaced_) return row_ < height_ ? row_++ : -1;
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        while (pass_ < 4) {
            if (row_ < height_) {
                int r = row_;
                row_ += kStep[pass_];
                return r;
            }
            if (++pass_ < 4) row_ = kStart[pass_];
        }
        return -1;
    }

  private:
    int height_;
    bool interlaced_;
    int pass_ = 0;
    int row_ = 0;
};

// LZW decoding of one image's data sub-blocks.
class LzwDecoder {
  public:
    LzwDecoder(FileCursor& in, int codeSize, ReadMessages& messages)
        : in_(in), messages_(messages), initBits_(codeSize) {
        clear_ = 1 << codeSize;
        end_ = clear_ + 1;
        for (int i = 0; i < clear_; ++i) {
            prefix_[i] = 0;
            suffix_[i] = std::uint16_t(i);
        }
        Reset();
    }

    // Next pixel index. Sets eof() when the file ends inside the data.
    inline int NextIndex() {
        if (sp_ > 0) return stack_[--sp_];
        return Decode();
    }
    bool eof() const { return eof_; }
    // True once no further data can come: every later index is 0.
    bool exhausted() const { return outOfBlocks_ && sp_ == 0; }

    // Reads past the rest of the image's sub-blocks.
    void SkipRest() {
        if (outOfBlocks_ || eof_) return;
        if (!in_.Skip(blockLeft_)) {
            eof_ = true;
            return;
        }
        for (;;) {
            int n = in_.Byte();
            if (n < 0) {
                eof_ = true;
                return;
            }
            if (n == 0) return;
            if (!in_.Skip(std::size_t(n))) {
                eof_ = true;
                return;
            }
        }
    }

  private:
    void Reset() {
        width_ = initBits_ + 1;
        limit_ = clear_ << 1;
        next_ = clear_ + 2;
    }

    int GetCode() {
        while (bitCount_ < width_) {
            if (outOfBlocks_) return eof_ ? end_ : OutOfBits();
            if (blockLeft_ == 0) {
                int n = in_.Byte();
                if (n < 0) return Eof();
                if (n == 0) {
                    outOfBlocks_ = true;
                    return OutOfBits();
                }
                blockLeft_ = std::size_t(n);
            }
            int b = in_.Byte();
            if (b < 0) return Eof();
            --blockLeft_;
            bits_ |= std::uint32_t(b) << bitCount_;
            bitCount_ += 8;
        }
        int code = int(bits_ & ((1u << width_) - 1));
        bits_ >>= width_;
        bitCount_ -= width_;
        return code;
    }
    int OutOfBits() {
        if (!warnedRanOut_) {
            messages_.Show(kRanOut);
            warnedRanOut_ = true;
        }
        return end_;
    }
    int Eof() {
        eof_ = true;
        outOfBlocks_ = true;
        return end_;
    }

    int Decode() {
        int code;
        if (first_) {
            first_ = false;
            code = clear_;
        } else {
            code = GetCode();
        }
        if (code == clear_) {
            Reset();
            do {
                code = GetCode();
            } while (code == clear_);
            if (code == end_ && outOfBlocks_) return 0;
            if (code > clear_) {
                Corrupt();
                code = 0;
            }
            firstChar_ = oldCode_ = code;
            return code;
        }
        if (code == end_) {
            if (!outOfBlocks_) {
                if (!warnedEnd_) {
                    messages_.Show(kPrematureEnd);
                    warnedEnd_ = true;
                }
                // Nothing after the end code belongs to the image.
                SkipRest();
                outOfBlocks_ = true;
            }
            return 0;
        }
        int inCode = code;
        if (code > next_) {
            // A code from beyond the table stands for index 0 (and so can
            // never make the table loop).
            Corrupt();
            code = inCode = 0;
        } else if (code == next_) {
            stack_[sp_++] = std::uint16_t(firstChar_);
            code = oldCode_;
        }
        // Table entries always point to lower codes, so this ends within
        // kMaxCodes steps.
        while (code >= clear_) {
            stack_[sp_++] = suffix_[code];
            code = prefix_[code];
        }
        firstChar_ = code;
        if (next_ < kMaxCodes) {
            prefix_[next_] = std::uint16_t(oldCode_);
            suffix_[next_] = std::uint16_t(firstChar_);
            ++next_;
            if (next_ >= limit_ && width_ < 12) {
                ++width_;
                limit_ <<= 1;
            }
        }
        oldCode_ = inCode;
        return firstChar_;
    }
    void Corrupt() {
        if (!warnedCorrupt_) {
            messages_.Show(kCorrupt);
            warnedCorrupt_ = true;
        }
    }

    FileCursor& in_;
    ReadMessages& messages_;
    int initBits_;
    int clear_ = 0, end_ = 0;
    int width_ = 0, limit_ = 0, next_ = 0;
    int firstChar_ = 0, oldCode_ = 0;
    bool first_ = true;
    bool outOfBlocks_ = false;
    bool eof_ = false;
    bool warnedCorrupt_ = false, warnedEnd_ = false, warnedRanOut_ = false;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
    std::size_t blockLeft_ = 0;
    int sp_ = 0;
    std::uint16_t prefix_[kMaxCodes];
    std::uint16_t suffix_[kMaxCodes];
    std::uint16_t stack_[kMaxCodes * 2];
};

// Colours in use, BGR; indices beyond the 256 a table can hold stay black.
struct ColourMap {
    std::uint8_t bgr[kMaxCodes][3] = {};
    bool Read(FileCursor& in, int entries) {
        for (int i = 0; i < entries; ++i) {
            std::uint8_t rgb[3];
            if (!in.Read(rgb, 3)) return false;
            bgr[i][0] = rgb[2];
            bgr[i][1] = rgb[1];
            bgr[i][2] = rgb[0];
        }
        return true;
    }
};

bool SkipSubBlocks(FileCursor& in) {
    for (;;) {
        int n = in.Byte();
        if (n < 0) return false;
        if (n == 0) return true;
        if (!in.Skip(std::size_t(n))) return false;
    }
}

// Decodes one image (after its ',' introducer) into the record.
//
// What an image's data does not cover is index 0, as in the classic
// decoder. That filling costs work no byte of the file pays for, so it draws
// on `fillBudget` (pixels, and one per row); once the images ask for more,
// `outOfWork` is set and the read ends with the picture as it stands.
FileResult DecodeImage(FileCursor& in, ColourMap& colours, image::ImageRecord& rec,
                       std::uint8_t* px, ReadMessages& messages, std::int64_t& fillBudget,
                       bool& outOfWork) {
    std::uint8_t d[9];
    if (!in.Read(d, 9)) return DataEnded(in, messages, FileResult::CutShort, kPrematureEof);
    const int left = image::GetU16(d), top = image::GetU16(d + 2);
    const int w = image::GetU16(d + 4), h = image::GetU16(d + 6);
    const int flags = d[8];
    if (flags & 0x80) {
        if (!colours.Read(in, 2 << (flags & 7)))
            return DataEnded(in, messages, FileResult::CutShort, kPrematureEof);
    }
    int codeSize = in.Byte();
    if (codeSize < 0) return DataEnded(in, messages, FileResult::CutShort, kPrematureEof);
    if (codeSize < 2 || codeSize > 11) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "Bogus codesize %d\n", codeSize);
        return messages.Fail(FileResult::Corrupt, msg);
    }

    auto dec = std::make_unique<LzwDecoder>(in, codeSize, messages);
    RowOrder order(h, (flags & 0x40) != 0);
    // Columns of this image that land inside the picture.
    const int x0 = left, x1 = std::min(left + w, int(rec.width));
    const int visible = std::max(0, x1 - x0);
    for (int y; (y = order.Next()) >= 0;) {
        const int py = top + y;
        std::uint8_t* row = (py < rec.height && x0 < x1) ? image::RowPtr(px, rec, py) : nullptr;
        int x = 0;
        if (!dec->exhausted()) {
            std::uint8_t* q = row ? row + 3 * std::size_t(x0) : nullptr;
            for (; x < w && !dec->exhausted(); ++x) {
                const int index = dec->NextIndex();
                if (q && x < visible) std::memcpy(q + 3 * std::size_t(x), colours.bgr[index], 3);
            }
        }
        // A file that ends inside the data fails the read below.
        if (dec->eof()) break;
        if (x < w) {
            // No data left: the rest of the row is index 0.
            const int from = std::min(x, visible);
            const std::int64_t cost = 1 + (row ? visible - from : 0);
            if (cost > fillBudget) {
                messages.Show(kTooManyEmpty);
                outOfWork = true;
                return FileResult::Ok;
            }
            fillBudget -= cost;
            if (row)
                for (int i = from; i < visible; ++i)
                    std::memcpy(row + 3 * std::size_t(x0 + i), colours.bgr[0], 3);
        }
    }
    dec->SkipRest();
    if (dec->eof()) return DataEnded(in, messages, FileResult::CutShort, kPrematureEof);
    return FileResult::Ok;
}

}  // namespace

FileResult ReadGif(const std::string& path, image::ImageRecord& rec, bool withBackup) {
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    request.withBackup = withBackup;
    return ReadGif(in, request, rec);
}

FileResult ReadGif(Source& f, const ReadRequest& request, image::ImageRecord& rec) {
    image::ClearImage(rec);
    ReadMessages messages(request.report);
    if (f.Failed()) return messages.Fail(FileResult::CannotOpen, kCannotOpenMessage);
    FileCursor in(f);

    std::uint8_t sig[6];
    if (!in.Read(sig, 6)) return DataEnded(in, messages, FileResult::Unsupported, kNotGif);
    if (std::memcmp(sig, "GIF", 3) != 0) return messages.Fail(FileResult::Unsupported, kNotGif);
    if (std::memcmp(sig + 3, "87a", 3) != 0 && std::memcmp(sig + 3, "89a", 3) != 0) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "Warning: unexpected GIF version number '%c%c%c'", sig[3],
                      sig[4], sig[5]);
        messages.Show(msg);
    }
    std::uint8_t lsd[7];
    if (!in.Read(lsd, 7)) return DataEnded(in, messages, FileResult::CutShort, kNotGif);
    const int tableLength = 2 << (lsd[4] & 7);
    if (lsd[6] != 0 && lsd[6] != 49) messages.Show("Warning: nonsquare pixels in input");
    auto colours = std::make_unique<ColourMap>();
    if ((lsd[4] & 0x80) && !colours->Read(in, tableLength))
        return DataEnded(in, messages, FileResult::CutShort, kPrematureEof);

    const int width = image::GetU16(lsd), height = image::GetU16(lsd + 2);
    if (width == 0 || height == 0) return messages.Fail(FileResult::Corrupt, "Empty GIF image");
    // Two 12-bit codes stand for no more than 8192 pixels.
    if (RefuseTooShort(width, height, std::int64_t(in.Left()),
                       LeastLzwBytes(std::int64_t(width) * height)))
        return FileResult::CutShort;
    if (request.limits.Refuses(width, height))
        return messages.Fail(FileResult::OutOfMemory, kNoMemoryMessage);
    if (request.report) {
        request.report->width = width;
        request.report->height = height;
    }
    if (request.headerOnly) return FileResult::Ok;
    const int paletteSize = tableLength <= 16 ? 16 : 256;
    if (image::AllocateImage(rec, width, height, request.withBackup, paletteSize) !=
        image::AllocResult::Ok)
        return messages.Fail(FileResult::OutOfMemory, kNoMemoryMessage);

    FileResult result = FileResult::Ok;
    // Enough to fill the whole picture once with what images leave out.
    std::int64_t fillBudget = std::int64_t(width) * height + 65536;
    bool outOfWork = false;
    std::int64_t frames = 0;
    {
        platform::MemLockGuard<> px(rec.pixels);
        for (;;) {
            int c = in.Byte();
            if (c < 0) {
                result = DataEnded(in, messages, FileResult::CutShort, kPrematureEof);
                break;
            }
            if (c == ';') break;
            if (c == '!') {
                if (in.Byte() < 0 || !SkipSubBlocks(in)) {
                    result = DataEnded(in, messages, FileResult::CutShort, kPrematureEof);
                    break;
                }
            } else if (c == ',') {
                if (!request.KeepGoing(frames++, 0)) {
                    result = FileResult::Cancelled;
                    break;
                }
                result = DecodeImage(in, *colours, rec, px.get(), messages, fillBudget, outOfWork);
                if (result != FileResult::Ok || outOfWork) break;
            }
            // Any other byte is skipped.
        }
    }
    if (result != FileResult::Ok) image::ClearImage(rec);
    return result;
}

namespace {

constexpr int kHashSize = 5003;

// The compress(1)-style GIF code writer: codes packed least significant bit
// first into 255-byte sub-blocks.
class LzwEncoder {
  public:
    explicit LzwEncoder(OutputBuffer& out) : out_(out) { std::memset(codes_, 0, sizeof codes_); }

    void Start() { Output(kClear); }

    void Add(int k) {
        if (ent_ < 0) {
            ent_ = k;
            return;
        }
        int i = (k << 4) + ent_;
        if (i >= kHashSize) i -= kHashSize;
        if (codes_[i] != 0) {
            if (prefix_[i] == ent_ && suffix_[i] == k) {
                ent_ = codes_[i];
                return;
            }
            const int d = i == 0 ? 1 : kHashSize - i;
            for (;;) {
                i -= d;
                if (i < 0) i += kHashSize;
                if (codes_[i] == 0) break;
                if (prefix_[i] == ent_ && suffix_[i] == k) {
                    ent_ = codes_[i];
                    return;
                }
            }
        }
        Output(ent_);
        // The table ends at code 4094, as giflib's encoder ends it, and a
        // clear code follows: the streams decoders are most used to.
        if (free_ < kMaxCodes - 1) {
            codes_[i] = std::uint16_t(free_++);
            prefix_[i] = std::uint16_t(ent_);
            suffix_[i] = std::uint8_t(k);
        } else {
            std::memset(codes_, 0, sizeof codes_);
            free_ = kFirstFree;
            clearPending_ = true;
            Output(kClear);
        }
        ent_ = k;
    }

    void Finish() {
        if (ent_ >= 0) Output(ent_);
        Output(kEnd);
        if (bitCount_ > 0) PutByte(std::uint8_t(bits_));
        bits_ = 0;
        bitCount_ = 0;
        FlushPacket();
    }

  private:
    static constexpr int kClear = 256, kEnd = 257, kFirstFree = 258;

    void Output(int code) {
        bits_ |= std::uint32_t(code) << bitCount_;
        bitCount_ += width_;
        while (bitCount_ >= 8) {
            PutByte(std::uint8_t(bits_));
            bits_ >>= 8;
            bitCount_ -= 8;
        }
        if (clearPending_) {
            clearPending_ = false;
            width_ = 9;
            maxCode_ = 511;
        } else if (free_ > maxCode_) {
            ++width_;
            maxCode_ = width_ == 12 ? kMaxCodes : (1 << width_) - 1;
        }
    }
    void PutByte(std::uint8_t b) {
        packet_[packetLen_++] = b;
        if (packetLen_ == 255) FlushPacket();
    }
    void FlushPacket() {
        if (packetLen_ == 0) return;
        out_.Put(std::uint8_t(packetLen_));
        out_.Write(packet_, std::size_t(packetLen_));
        packetLen_ = 0;
    }

    OutputBuffer& out_;
    int ent_ = -1;
    int free_ = kFirstFree;
    int width_ = 9;
    int maxCode_ = 511;
    bool clearPending_ = false;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
    std::uint16_t codes_[kHashSize];
    std::uint16_t prefix_[kHashSize];
    std::uint8_t suffix_[kHashSize];
    std::uint8_t packet_[255];
    int packetLen_ = 0;
};

}  // namespace

FileResult WriteGif(const std::string& path, const image::ImageRecord& rec, bool interlace) {
    FileSink out(path);
    WriteOptions options;
    options.interlace = interlace;
    return WriteGif(out, WriteRequestFor(path, options), rec);
}

FileResult WriteGif(Sink& sink, const WriteRequest& request, const image::ImageRecord& rec) {
    if (rec.Empty()) return FileResult::Corrupt;
    const bool interlace = request.options.interlace;
    if (!OpenSink(sink)) return FileResult::CannotOpen;
    const std::size_t count = std::size_t(rec.bufWidth) * std::size_t(rec.bufHeight);
    platform::MemHandle ih = platform::MemAlloc(count);
    if (!ih || platform::MemSize(ih) < count) {
        platform::MemFree(ih);
        sink.Abort();
        return IOFailure(FileResult::OutOfMemory, kNoMemoryMessage);
    }
    auto palette = std::make_unique<Palette256>();
    bool ok, cancelled = false;
    {
        platform::MemLockGuard<> px(rec.pixels);
        platform::MemLockGuard<> idx(ih);
        QuantizeRows(px.get(), rec.bufWidth, 0, rec.bufHeight, idx.get(), *palette);

        OutputBuffer out(sink);
        std::uint8_t head[13] = {'G', 'I', 'F', '8', '7', 'a'};
        image::PutU16(head + 6, std::uint32_t(rec.width));
        image::PutU16(head + 8, std::uint32_t(rec.height));
        head[10] = 0xF7;
        out.Write(head, sizeof head);
        for (int i = 0; i < 256; ++i) {
            out.Put(palette->r[i]);
            out.Put(palette->g[i]);
            out.Put(palette->b[i]);
        }
        std::uint8_t desc[11] = {','};
        image::PutU16(desc + 5, std::uint32_t(rec.width));
        image::PutU16(desc + 7, std::uint32_t(rec.height));
        desc[9] = interlace ? 0x40 : 0;
        desc[10] = 8;
        out.Write(desc, sizeof desc);

        auto enc = std::make_unique<LzwEncoder>(out);
        enc->Start();
        RowOrder order(rec.height, interlace);
        int done = 0;
        for (int y; (y = order.Next()) >= 0; ++done) {
            if (done > 0 && done % 64 == 0 && !request.KeepGoing(done, rec.height)) {
                cancelled = true;
                break;
            }
            const std::uint8_t* row =
                idx.get() + std::size_t(rec.bufHeight - 1 - y) * std::size_t(rec.bufWidth);
            for (int x = 0; x < rec.width; ++x) enc->Add(row[x]);
        }
        if (!cancelled) {
            enc->Finish();
            out.Put(0);
            out.Put(';');
            out.Flush();
        }
        ok = out.ok();
    }
    platform::MemFree(ih);
    if (cancelled) return CancelWrite(sink);
    if (!ok) {
        sink.Abort();
        return IOFailure(FileResult::DiskFull, kDiskFullMessage);
    }
    return CommitSink(sink);
}

}  // namespace formats
