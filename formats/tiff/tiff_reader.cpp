// TIFF reader: the first image of a file, sorted into a class by its
// photometric interpretation, bits and samples, decoded strip by strip and
// converted line by line into the record's 24-bit rows.
//
// Every offset, count and size from the file is checked before use; every
// failure shows its message, frees what the reader held and leaves the
// record empty.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "formats/codec_support.h"
#include "formats/io.h"
#include "formats/metadata/tiff_metadata.h"
#include "formats/orientation.h"
#include "formats/read_limits.h"
#include "formats/tiff/tiff.h"
#include "formats/tiff/tiff_internal.h"
#include "formats/tiff/tiff_libtiff.h"
#include "platform/message.h"

namespace formats {

using namespace tiff;

namespace {

// The classes in the order they are decided.
enum class Cls { B, Towns32K, P4, Towns16, G4, P8, S, Towns256, G8, R };

// Encoded strips smaller than this are read whole; larger ones through a
// window of kWindow bytes.
constexpr std::uint64_t kWholeStrip = 41984;
constexpr std::size_t kWindow = 40960;
// Coded strips up to this many decoded bytes are decoded whole into a
// buffer that stays in the cache; larger ones straight into the record.
constexpr std::uint64_t kCachedStrip = std::uint64_t(1) << 20;
// More strips than a picture of the largest height can have.
constexpr std::uint32_t kMaxStrips = 65535;
constexpr std::uint32_t kMaxSamples = 16;

// The tags this reader looks up through Find. Other tags in a directory are kept and ignored,
// though ReadDirectory still checks their field type.
enum Tag : std::uint16_t {
    kNewSubfileType = 254,
    kSubfileType = 255,
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kFillOrder = 266,
    kStripOffsets = 273,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kMaxSampleValue = 281,
    kXResolution = 282,
    kYResolution = 283,
    kPlanarConfig = 284,
    kT4Options = 292,
    kOrientation = 274,
    kTileOffsets = 324,
    kPredictor = 317,
    kColorMap = 320,
    kExtraSamples = 338,
};

// Line conversion of one class: decoded line in, blue-green-red out.
struct Converter {
    Cls cls = Cls::B;
    std::uint32_t width = 0;
    // Samples per pixel, the step from one pixel to the next. The classes S and R use it; the
    // others ignore it.
    int samples = 1;
    // Read by class R alone, to choose between whole-byte samples (8) and packed half-byte
    // samples.
    int bits = 8;
    bool lsbFirst = false;  // FillOrder 2 on a line that was not CCITT-decoded
    bool bigEndian = false;
    // Null for R, S and Towns32K, for which BuildTables allocates no table; their branches in Line
    // do not touch it.
    const std::uint8_t* lut = nullptr;    // 256 × (r, g, b)
    const std::uint8_t* gamma = nullptr;  // 256

    // Reads one decoded line from s and writes exactly 3 × width bytes to d, so any padding at the
    // end of the record's row is left alone. The caller must have undone the predictor first.
    void Line(const std::uint8_t* s, std::uint8_t* d) const;
};

void Converter::Line(const std::uint8_t* s, std::uint8_t* d) const {
    const std::uint32_t w = width;
    switch (cls) {
        case Cls::B: {
            const std::uint8_t* c0 = lut;
            const std::uint8_t* c1 = lut + 3;
            for (std::uint32_t x = 0; x < w; ++x) {
                // Pixel 10 lies in byte 1, position 2: the shift is 7 - 2 = 5 when the first pixel
                // is in the top bit, and 2 when the lowest bit comes first.
                int bit = lsbFirst ? (s[x >> 3] >> (x & 7)) & 1 : (s[x >> 3] >> (7 - (x & 7))) & 1;
                const std::uint8_t* c = bit ? c1 : c0;
                d[0] = c[2];
                d[1] = c[1];
                d[2] = c[0];
                d += 3;
            }
            break;
        }
        case Cls::P4:
        case Cls::Towns16:
        case Cls::G4:
            for (std::uint32_t x = 0; x < w; ++x) {
                std::uint8_t b = s[x >> 1];
                // Even pixels take the high half of the byte unless the fill order is reversed.
                // Byte 0x3A gives entries 3 then 10 normally, and 10 then 3 with lsbFirst.
                bool high = ((x & 1) == 0) != lsbFirst;
                const std::uint8_t* c = lut + 3 * (high ? b >> 4 : b & 15);
                d[0] = c[2];
                d[1] = c[1];
                d[2] = c[0];
                d += 3;
            }
            break;
        case Cls::P8:
        case Cls::Towns256:
        case Cls::G8:
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::uint8_t* c = lut + 3 * s[x];
                d[0] = c[2];
                d[1] = c[1];
                d[2] = c[0];
                d += 3;
            }
            break;
        case Cls::Towns32K:
            for (std::uint32_t x = 0; x < w; ++x, s += 2) {
                unsigned v = bigEndian ? unsigned(s[0] << 8 | s[1]) : unsigned(s[0] | s[1] << 8);
                // Green sits in bits 10 to 14, red in bits 5 to 9 and blue in bits 0 to 4; the top
                // bit is dropped.
                unsigned r = (v >> 5) & 31, g = (v >> 10) & 31, b = v & 31;
                // Widens five bits to eight by repeating the top bits at the bottom, so that 31
                // becomes 248 | 7 = 255 and 0 stays 0. A plain shift would leave full intensity at
                // 248.
                d[0] = std::uint8_t(b << 3 | b >> 2);
                d[1] = std::uint8_t(g << 3 | g >> 2);
                d[2] = std::uint8_t(r << 3 | r >> 2);
                d += 3;
            }
            break;
        case Cls::S:
            for (std::uint32_t x = 0; x < w; ++x, s += samples) {
                // Samples are ink amounts, and a third of the fourth one is added to each of the
                // first three. For 200, 0, 0, 90 the share is 30, the inks become 230, 30, 30, and
                // the pixel is red 25, green 225, blue 225. Sums over 255 are clamped before the
                // subtraction, which would otherwise wrap. Samples after the fourth are stepped
                // over.
                int k = samples >= 4 ? s[3] / 3 : 0;
                int r = s[0] + k, g = s[1] + k, b = s[2] + k;
                d[0] = std::uint8_t(255 - (b > 255 ? 255 : b));
                d[1] = std::uint8_t(255 - (g > 255 ? 255 : g));
                d[2] = std::uint8_t(255 - (r > 255 ? 255 : r));
                d += 3;
            }
            break;
        case Cls::R:
            if (bits == 8) {
                for (std::uint32_t x = 0; x < w; ++x, s += samples) {
                    d[0] = gamma[s[2]];
                    d[1] = gamma[s[1]];
                    d[2] = gamma[s[0]];
                    d += 3;
                }
            } else {
                // Packed 4-bit samples, widened to 8 bits before the table.
                auto nib = [s](std::size_t i) { return (i & 1) ? s[i >> 1] & 15 : s[i >> 1] >> 4; };
                // Pixels need not start on a byte: with three samples, pixel 1 starts at half-byte
                // 3, the low half of byte 1. That is why this branch indexes half-bytes from the
                // start of the line instead of advancing s.
                for (std::uint32_t x = 0; x < w; ++x) {
                    std::size_t i = std::size_t(x) * std::size_t(samples);
                    // Multiplying by 17 spreads 0 to 15 over 0 to 255 exactly (8 becomes 136, 15
                    // becomes 255), so both sample depths can share one 256-entry table.
                    d[0] = gamma[nib(i + 2) * 17];
                    d[1] = gamma[nib(i + 1) * 17];
                    d[2] = gamma[nib(i) * 17];
                    d += 3;
                }
            }
            break;
    }
}

// A unique, private temporary file for decoded strips when the decoded-line
// buffer cannot be had; unlinked at once so it is gone however the read ends.
platform::File OpenStripTemp() {
    // The first variable that is set and not empty wins; an empty one counts as unset.
    const char* dir = std::getenv("TIFF_TEMP");
    if (!dir || !*dir) dir = std::getenv("TMP");
    if (!dir || !*dir) dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    std::string tmpl = platform::JoinPath(dir, "STRIPIMG-XXXXXX.TMP");
    // mkostemps writes the chosen name back into its argument, so it needs a writable,
    // null-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // The 4 is the length of the suffix ".TMP" after the six X characters; changing the template's
    // ending means changing this number too.
    int fd = ::mkostemps(buf.data(), 4, O_CLOEXEC);
    // The empty File tests false in Decode, which reports the failure.
    if (fd < 0) return platform::File();
    ::unlink(buf.data());
    return platform::File::Adopt(fd);
}

// Reading row by row: the strip being read and the rows done.
struct RowState {
    Converter cv;
    Compression comp = Compression::None;
    bool predict = false;
    int predStride = 1, predBits = 8;
    std::size_t predSamples = 0;
    std::uint64_t budget = 0;
    StripSource src;
    Decoder dec;
    std::uint32_t strip = 0, left = 0, done = 0;
};

class Reader {
  public:
    bool Run(Source& in, const ReadRequest& request, image::ImageRecord& rec);
    // Orientation tag 1–8, or 0 when absent or unreadable (never an error:
    // the tag only turns the picture).
    int Orientation();
    // The refusal was for a kind of file this reader does not decode
    // (coding, layout, sample kind, tiles, BigTIFF), not for broken bytes:
    // libtiff may read it.
    bool RefusedForKind() const { return kindRefused_; }
    // Why Run failed; a failure that names no other kind is Corrupt.
    FileResult failure() const { return failure_; }

    // Everything before the pixels: the header, the directory, the class,
    // the tables and the strip table, and the picture's limits.
    bool Parse(Source& in, const ReadRequest& request);
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // Row by row after Parse, top row first: StartRows once, then NextRow
    // for each row into `out` (width × 3 bytes, blue-green-red). False after
    // the reader's message.
    bool StartRows();
    bool NextRow(std::uint8_t* out);

  private:
    enum class Got { Ok, BadType, Outside };
    Converter MakeConverter() const;
    Compression CompressionKind() const;
    // The conversion line of `lineSize` bytes and the gamma table; false
    // after the reader's message.
    bool AllocConversion(std::size_t lineSize);
    // Predictor 2: differences run between samples of the same component.
    bool Interleaved() const { return cls_ == Cls::R || cls_ == Cls::S; }
    int PredictorStride() const { return Interleaved() ? int(samples_) : 1; }
    int PredictorBits() const { return cls_ == Cls::Towns32K ? 16 : int(bits_); }
    std::size_t PredictorSamples() const {
        return Interleaved() ? std::size_t(width_) * samples_ : width_;
    }

    bool ReadHeader(Source& in, const std::string& name);
    bool ReadDirectory();
    const Entry* Find(std::uint16_t tag) const;
    Got Values(const Entry& e, std::uint32_t first, std::uint32_t n, std::uint32_t* out);
    // First value of a tag (or `def` when absent); false after a message.
    bool Scalar(std::uint16_t tag, std::uint32_t def, std::uint32_t& v);
    bool Rational(std::uint16_t tag, std::uint32_t& num, std::uint32_t& den);
    bool ReadFields();
    bool Classify();
    bool BuildTables();
    bool ReadColorMap(std::uint32_t entries);
    bool ReadStripTable();
    bool TooShort();
    bool Decode(image::ImageRecord& rec);
    // Notes the kind of a failure whose message was shown; returns false.
    bool Because(FileResult r) {
        failure_ = r;
        return false;
    }
    bool withBackup_ = false;
    std::string name_;
    bool kindRefused_ = false;
    FileResult failure_ = FileResult::Corrupt;
    bool stripCut_ = false;  // a strip's count ran past the end of the file

    FileCursor file_;
    ByteOrder bo_;
    // Where the TIFF data starts in the file, 0 or 128. Offsets stored in the file count from
    // here, so it must be added before every read through one of them.
    std::uint64_t base_ = 0;
    std::uint32_t ifdOffset_ = 0;
    Block entryBlock_;  // the parsed entries, looked up by tag
    // Points into entryBlock_, as do the pointers Find returns; they are valid as long as that
    // block is.
    Entry* entries_ = nullptr;
    std::uint32_t entryCount_ = 0;

    std::uint32_t width_ = 0, height_ = 0, bits_ = 1, compression_ = 1, photometric_ = 0;
    std::uint32_t fillOrder_ = 1, samples_ = 1, rowsPerStrip_ = 0, planar_ = 1, t4_ = 0;
    std::uint32_t predictor_ = 1, strips_ = 0;
    std::uint32_t extraCount_ = 0, extraFirst_ = 0;
    Cls cls_ = Cls::B;
    // Bytes of one decoded line, set by Classify. Kept in 64 bits because a 32-bit width times
    // samples and bits would not fit in 32.
    std::uint64_t lineBytes_ = 0;

    Block clut_;        // 256 × (r, g, b)
    Block strips_tab_;  // strips × (offset, count), 64 bits each
    Block window_;
    Block decoded_;   // decoded rows of one strip
    Block fallback_;  // blocks to and from the temporary file
    Block line_;
    Block gamma_;

    std::optional<RowState> rows_;
};

// Linear search in file order, so the first of duplicate tags wins. Null means the tag is absent.
const Entry* Reader::Find(std::uint16_t tag) const {
    for (std::uint32_t i = 0; i < entryCount_; ++i)
        if (entries_[i].tag == tag) return &entries_[i];
    return nullptr;
}

// Reads n values starting at index first, widened to 32 bits, for the integer types of one, two
// and four bytes. Signed types come back as their plain bit pattern: a 16-bit -1 yields 65535. No
// message is shown here, and after Outside the start of out may already have been overwritten.
Reader::Got Reader::Values(const Entry& e, std::uint32_t first, std::uint32_t n,
                           std::uint32_t* out) {
    if (e.type != 1 && e.type != 3 && e.type != 4 && e.type != 8 && e.type != 9)
        return Got::BadType;
    // Written as a subtraction because first + n could wrap around in 32 bits and pass the test.
    if (first > e.count || n > e.count - first) return Got::Outside;
    std::size_t size = TypeSize(e.type);
    auto get = [&](const std::uint8_t* p) -> std::uint32_t {
        return size == 1 ? p[0] : size == 2 ? bo_.U16(p) : bo_.U32(p);
    };
    if (IsInline(e.type, e.count)) {
        for (std::uint32_t i = 0; i < n; ++i) out[i] = get(e.raw + (first + i) * size);
        return Got::Ok;
    }
    // The value field holds an offset here, not data. The sum is done in 64 bits, so a large
    // stored offset ends up past the end of the file and is refused by ReadAt instead of wrapping
    // to a valid place.
    std::uint64_t off = base_ + bo_.U32(e.raw) + std::uint64_t(first) * size;
    std::uint8_t buf[4096];
    std::uint32_t done = 0;
    while (done < n) {
        // Works through a stack buffer, at most 2048 two-byte or 1024 four-byte values at a time,
        // so a long array needs no allocation.
        std::uint32_t k = std::uint32_t(std::min<std::size_t>(n - done, sizeof buf / size));
        if (!file_.ReadAt(off, buf, k * size)) return Got::Outside;
        for (std::uint32_t i = 0; i < k; ++i) out[done + i] = get(buf + i * size);
        off += k * size;
        done += k;
    }
    return Got::Ok;
}

// An entry with a count of zero is treated like an absent one. A wrong field type is reported as
// Unsupported, whereas a value that cannot be reached leaves the default failure, Corrupt.
bool Reader::Scalar(std::uint16_t tag, std::uint32_t def, std::uint32_t& v) {
    v = def;
    const Entry* e = Find(tag);
    if (!e || e->count == 0) return true;
    switch (Values(*e, 0, 1, &v)) {
        case Got::Ok:
            return true;
        case Got::BadType:
            TiffError("この形式のTAGはサポートしてません");
            return Because(FileResult::Unsupported);
        case Got::Outside:
            TiffError("対象ファイルの構成に異常があります");
            return false;
    }
    return false;
}

// Absent, empty or of another type all give 0/0 and still succeed, so the caller must check the
// denominator. Eight bytes cannot fit in the entry, hence the read through the offset without
// asking IsInline.
bool Reader::Rational(std::uint16_t tag, std::uint32_t& num, std::uint32_t& den) {
    num = den = 0;
    const Entry* e = Find(tag);
    if (!e || e->type != 5 || e->count == 0) return true;
    std::uint8_t b[8];
    if (!file_.ReadAt(base_ + bo_.U32(e->raw), b, 8)) {
        TiffError("対象ファイルの構成に異常があります");
        return false;
    }
    num = bo_.U32(b);
    den = bo_.U32(b + 4);
    return true;
}

bool Reader::ReadHeader(Source& in, const std::string& path) {
    if (!file_.Open(in)) {
        TiffError("ﾌｧｲﾙ " + path + " をｵｰﾌﾟﾝできません");
        ShowIOError(kCannotOpenMessage);
        return Because(FileResult::CannotOpen);
    }
    std::uint8_t h[8];
    if (!file_.ReadAt(0, h, 2)) {
        TiffError("ﾊﾞｲﾄｵｰﾀﾞｰﾏｰｶが検出出来ません");
        return Because(FileResult::CutShort);
    }
    if (h[0] != 'I' && h[0] != 'M') {
        // Some writers put a 128-byte block in front of the TIFF data.
        base_ = 128;
        if (!file_.ReadAt(base_, h, 2)) {
            TiffError("ﾊﾞｲﾄｵｰﾀﾞｰﾏｰｶが検出出来ません");
            return Because(FileResult::Unsupported);
        }
    }
    if (!((h[0] == 'I' && h[1] == 'I') || (h[0] == 'M' && h[1] == 'M'))) {
        TiffError("このﾌｧｲﾙはTIFFとして認識出来ません");
        return Because(FileResult::Unsupported);
    }
    bo_.big = h[0] == 'M';
    if (!file_.ReadAt(base_ + 2, h + 2, 2) || bo_.U16(h + 2) != 42) {
        kindRefused_ = file_.ReadAt(base_ + 2, h + 2, 2) && bo_.U16(h + 2) == 43;  // BigTIFF
        TiffError("このﾌｧｲﾙはTIFFとして認識出来ません");
        return Because(FileResult::Unsupported);
    }
    if (!file_.ReadAt(base_ + 4, h + 4, 4)) {
        TiffError("ﾌｧｲﾙから読み出し出来ません");
        return Because(FileResult::CutShort);
    }
    ifdOffset_ = bo_.U32(h + 4);
    return true;
}

bool Reader::ReadDirectory() {
    std::uint8_t c[2];
    std::uint64_t pos = base_ + ifdOffset_;
    if (!file_.ReadAt(pos, c, 2)) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "1'st IFDの位置が誤っています( %08lX )",
                      static_cast<unsigned long>(ifdOffset_));
        TiffError(msg);
        return false;
    }
    std::uint32_t n = bo_.U16(c);
    if (n == 0) {
        TiffError("IFDの構造が誤っています");
        return false;
    }
    Block raw;
    // The count has 16 bits, so this is at most 65535 × 12 = 786420 bytes.
    if (!raw.Alloc(std::size_t(n) * 12)) {
        TiffError("IFDﾘｽﾄを格納するﾒﾓﾘが確保出来ません");
        return Because(FileResult::OutOfMemory);
    }
    if (!file_.ReadAt(pos + 2, raw.data(), raw.size())) {
        TiffError("Tag-ID が読み込めません");
        return Because(FileResult::CutShort);
    }
    if (!entryBlock_.Alloc(std::size_t(n) * sizeof(Entry))) {
        TiffError("IFD list image meory allocate unsuccessful.");
        return Because(FileResult::OutOfMemory);
    }
    entries_ = reinterpret_cast<Entry*>(entryBlock_.data());
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* p = raw.data() + i * 12;
        Entry e;
        e.tag = bo_.U16(p);
        e.type = bo_.U16(p + 2);
        e.count = bo_.U32(p + 4);
        std::memcpy(e.raw, p + 8, 4);
        // One entry with an unknown type, or a signed type stored in the entry itself, refuses the
        // whole file, even when its tag would not be used.
        if (TypeSize(e.type) == 0 || ((e.type == 8 || e.type == 9) && IsInline(e.type, e.count))) {
            TiffError("TIFF Rev6.0ではこのﾀｲﾌﾟは利用されていません");
            return Because(FileResult::Unsupported);
        }
        // The count grows only after an entry has passed its checks, so Find does not see
        // unchecked or unfilled slots.
        entries_[entryCount_++] = e;
    }
    // The offset of the next directory follows; only the first image is read.
    return true;
}

bool Reader::ReadFields() {
    if (!Find(kImageWidth) || !Find(kImageLength) || !Find(kStripOffsets)) {
        // Tiles in place of strips are a matter of layout, so libtiff may try the file. A missing
        // width or height alone does not set the flag.
        kindRefused_ = !Find(kStripOffsets) && Find(kTileOffsets);
        TiffError("対象ファイルの構成に異常があります");
        return false;
    }
    // Scalar reads the first value of a tag, so the depth of the first sample stands for all of
    // them. A width or height of zero passes here and is refused in Classify.
    if (!Scalar(kImageWidth, 0, width_) || !Scalar(kImageLength, 0, height_) ||
        !Scalar(kBitsPerSample, 1, bits_) || !Scalar(kCompression, 1, compression_) ||
        !Scalar(kPhotometric, 0, photometric_) || !Scalar(kFillOrder, 1, fillOrder_) ||
        !Scalar(kPlanarConfig, 1, planar_) || !Scalar(kT4Options, 0, t4_) ||
        !Scalar(kPredictor, 1, predictor_))
        return false;
    const Entry* bps = Find(kBitsPerSample);
    // Without a samples tag, the number of depth values tells the samples: depths 8, 8, 8 mean
    // three.
    std::uint32_t defSamples = bps && bps->count > 1 ? bps->count : 1;
    if (!Scalar(kSamplesPerPixel, defSamples, samples_)) return false;
    if (const Entry* ex = Find(kExtraSamples)) {
        extraCount_ = ex->count;
        if (!Scalar(kExtraSamples, 0, extraFirst_)) return false;
    }
    return true;
}

// Settles everything the later steps rely on: a compression that can be decoded, strips_,
// rowsPerStrip_ between 1 and the height, the class and lineBytes_. Where kindRefused_ is set,
// ReadTiff goes on to libtiff; the other refusals end the read.
bool Reader::Classify() {
    // Compression.
    bool known = compression_ == 1 || compression_ == 2 || compression_ == 3 || compression_ == 5 ||
                 compression_ == 32773;
    // For compression 3, either of the two low option bits asks for a coding the strip decoder
    // here does not take.
    if (!known || (compression_ == 3 && (t4_ & 3))) {
        kindRefused_ = true;
        TiffError(std::string(" ") + CompressionName(compression_) +
                  "で圧縮されたﾌｧｲﾙのため、現ﾊﾞｰｼﾞｮﾝでは扱えません");
        return Because(FileResult::Unsupported);
    }
    // With a single sample per pixel, separate planes and interleaved samples are the same bytes,
    // so that case goes through.
    if (planar_ == 2 && samples_ > 1) {
        kindRefused_ = true;
        TiffError("この形式のTIFFには対応していません");
        return Because(FileResult::Unsupported);
    }
    if (width_ == 0 || height_ == 0) {
        TiffError("対象ファイルの構成に異常があります");
        return false;
    }

    // Strips.
    const Entry* so = Find(kStripOffsets);
    std::uint32_t rps = 0;
    if (Find(kRowsPerStrip)) {
        if (!Scalar(kRowsPerStrip, 0, rps)) return false;
    } else if (so->count > 1) {
        // Rounds up so that the listed strips cover the picture: 100 rows in 3 strips give 34 rows
        // a strip, the last one holding 32.
        rps = std::uint32_t((std::uint64_t(height_) + so->count - 1) / so->count);
    }
    // Leaves a value from 1 to the height, which the division below and the loops in Decode depend
    // on. Zero or an oversized value means one strip for the whole picture.
    if (rps == 0 || rps > height_) rps = height_;
    rowsPerStrip_ = rps;
    std::uint64_t strips = (std::uint64_t(height_) + rps - 1) / rps;
    strips_ = std::uint32_t(std::min<std::uint64_t>(strips, kMaxStrips + 1ull));
    if (strips_ > kMaxStrips) {
        TiffError("strip数が多すぎます。このﾌｧｲﾙは変換できません");
        return Because(FileResult::Unsupported);
    }

    // Class.
    const std::uint32_t P = photometric_, B = bits_, S = samples_;
    bool hasMap = Find(kColorMap) != nullptr;
    std::uint32_t maxSample = 0, sub = 0, newSub = 0, firstStrip = 0;
    if (!Scalar(kMaxSampleValue, 0, maxSample) || !Scalar(kSubfileType, 0, sub) ||
        !Scalar(kNewSubfileType, 0, newSub))
        return false;
    bool unsupported = false;
    // The first match wins, so the order matters: Towns16 must come before G4, whose test it would
    // also pass, and both palette classes come before the grey ones.
    if ((P == 0 || P == 1) && B == 1)
        cls_ = Cls::B;
    else if (P == 1 && B == 16 && maxSample == 32767)
        cls_ = Cls::Towns32K;
    else if (B == 4 && hasMap && P == 3)
        cls_ = Cls::P4;
    else if (B == 4 && S == 1 && fillOrder_ == 2 && P == 1)
        cls_ = Cls::Towns16;
    else if (B == 4 && S == 1)
        cls_ = Cls::G4;
    else if (B == 8 && hasMap && P == 3)
        cls_ = Cls::P8;
    else if (B == 8 && P == 5 && S >= 3)
        cls_ = Cls::S;
    else if (B == 8 && P == 6 && S == 3)
        unsupported = true;  // YCbCr
    else if (B == 8 && S == 1) {
        std::uint32_t xn, xd, yn, yd;
        if (!Rational(kXResolution, xn, xd) || !Rational(kYResolution, yn, yd)) return false;
        // Compares by cross-multiplying, so 75/1 and 150/2 both count as 75. The 64-bit constant
        // keeps the product from wrapping, and the zero tests keep 0/0 from matching.
        bool res75 = xd != 0 && yd != 0 && xn == 75ull * xd && yn == 75ull * yd;
        // All these marks together select the fixed palette; if one is missing the picture is
        // treated as grey or mapped. The strip offset is compared as stored, without base_, and
        // failing to read it merely means no match.
        bool towns = res75 && P == 1 && (sub != 0 || newSub == 0) && strips_ == 1 &&
                     so->count >= 1 && Values(*so, 0, 1, &firstStrip) == Got::Ok &&
                     firstStrip == 512;
        cls_ = towns ? Cls::Towns256 : Cls::G8;
    } else if (P == 2 && (B == 8 || B == 4) && S >= 3)
        cls_ = Cls::R;
    else
        unsupported = true;
    if (!unsupported && S > kMaxSamples) unsupported = true;
    if (!unsupported && cls_ == Cls::R) {
        if (extraCount_ > 1) unsupported = true;
        // This combination is left to libtiff, so the R class never reaches UndoPredictor with
        // more than three samples.
        if (compression_ == 5 && predictor_ == 2 && S > 3) unsupported = true;
    }
    if (unsupported) {
        kindRefused_ = true;
        ShowIOError("この形式はサポートしていません。");
        return Because(FileResult::Unsupported);
    }

    const std::uint64_t w = width_;
    switch (cls_) {
        case Cls::B:
            lineBytes_ = (w + 7) / 8;
            break;
        case Cls::P4:
        case Cls::Towns16:
        case Cls::G4:
            lineBytes_ = (w + 1) / 2;
            break;
        case Cls::P8:
        case Cls::Towns256:
        case Cls::G8:
            lineBytes_ = w;
            break;
        case Cls::Towns32K:
            lineBytes_ = 2 * w;
            break;
        case Cls::S:
            lineBytes_ = S * w;
            break;
        case Cls::R:
            // Packed samples are padded to a whole byte at the end of a line: 5 pixels of three
            // 4-bit samples are 60 bits, hence 8 bytes.
            lineBytes_ = (std::uint64_t(B) * S * w + 7) / 8;
            break;
    }
    return true;
}

// Fills the first entries of clut_, which BuildTables must have allocated.
bool Reader::ReadColorMap(std::uint32_t entries) {
    const Entry* e = Find(kColorMap);
    if (!e) {
        TiffError("ColorMapは登録されてません");
        return false;
    }
    if (e->count >= 65536) {
        TiffError("この形式のデータは表示出来ません");
        return Because(FileResult::Unsupported);
    }
    if (e->type != 3) {
        TiffError("この形式のTAGはサポートしてません");
        return Because(FileResult::Unsupported);
    }
    // The map is stored as all reds, then all greens, then all blues, each run this long. A map
    // longer than needed is accepted, and its own run length, not the entries wanted, separates
    // the colours.
    std::uint32_t per = e->count / 3;
    if (per < entries) {
        TiffError("ColorMapが途中で終わっています");
        return false;
    }
    Block buf;
    if (!buf.Alloc(std::size_t(e->count) * 2)) {
        TiffError("ColorMap読み込みﾊﾞｯﾌｧが確保できません");
        return Because(FileResult::OutOfMemory);
    }
    if (IsInline(e->type, e->count)) {
        std::memcpy(buf.data(), e->raw, buf.size());
    } else if (!file_.ReadAt(base_ + bo_.U32(e->raw), buf.data(), buf.size())) {
        TiffError("ColorMapが読み込めません");
        return Because(FileResult::CutShort);
    }
    std::uint8_t* lut = clut_.data();
    // Keeps the high byte of each 16-bit value. With 256 entries per colour, the green of entry 5
    // is value 256 + 5 = 261, at byte 522.
    for (std::uint32_t i = 0; i < entries; ++i)
        for (int c = 0; c < 3; ++c)
            lut[3 * i + c] = std::uint8_t(bo_.U16(buf.data() + 2 * (c * per + i)) >> 8);
    return true;
}

// Needs the class from Classify. The three classes that take their colours straight from the
// samples return at once and leave clut_ empty.
bool Reader::BuildTables() {
    if (cls_ == Cls::R || cls_ == Cls::S || cls_ == Cls::Towns32K) return true;
    if (!clut_.Alloc(256 * 3)) {
        TiffError("CLUT用ﾒﾓﾘが確保できません");
        return Because(FileResult::OutOfMemory);
    }
    std::uint8_t* lut = clut_.data();
    // Spreads n grey levels from 0 to 255, steps of 17 for 16 levels and of 1 for 256, and turns
    // them round when photometric 0 makes the lowest value white.
    auto ramp = [&](int n) {
        for (int i = 0; i < n; ++i) {
            int v = i * 255 / (n - 1);
            if (photometric_ == 0) v = 255 - v;
            lut[3 * i] = lut[3 * i + 1] = lut[3 * i + 2] = std::uint8_t(v);
        }
    };
    switch (cls_) {
        case Cls::B: {
            // CCITT runs come out as 1 = black whatever the interpretation.
            bool zeroWhite = photometric_ == 0 || compression_ == 2 || compression_ == 3;
            std::memset(lut, zeroWhite ? 255 : 0, 3);
            std::memset(lut + 3, zeroWhite ? 0 : 255, 3);
            return true;
        }
        case Cls::P4:
            return ReadColorMap(16);
        case Cls::P8:
            return ReadColorMap(256);
        case Cls::G4:
        case Cls::G8: {
            int n = cls_ == Cls::G4 ? 16 : 256;
            // A colour map in the file wins even when the photometric value says grey. Photometric
            // 3 without a map also goes this way, so that the missing map is reported.
            if (Find(kColorMap) || photometric_ == 3) return ReadColorMap(std::uint32_t(n));
            ramp(n);
            return true;
        }
        case Cls::Towns16:
            for (int i = 0; i < 16; ++i) {
                // Bit 0 of the index switches blue, bit 1 red and bit 2 green; bit 3 raises the
                // level from 127 to 255. Index 6 is therefore half-bright yellow and 14 is full
                // yellow.
                int level = i < 8 ? 127 : 255, f = i & 7;
                lut[3 * i] = std::uint8_t(f & 2 ? level : 0);
                lut[3 * i + 1] = std::uint8_t(f & 4 ? level : 0);
                lut[3 * i + 2] = std::uint8_t(f & 1 ? level : 0);
            }
            // Entries 8 and 9 are replaced by two greys, so this has to follow the loop that fills
            // them.
            std::memset(lut + 3 * 8, 175, 3);
            std::memset(lut + 3 * 9, 79, 3);
            return true;
        case Cls::Towns256:
            for (int i = 0; i < 256; ++i) {
                // The index holds green in its top three bits, red in the next three and blue in
                // the last two. Index 37 gives 32, 32 and 64, which the lines below raise to 63,
                // 63 and 127; the top steps reach 255 and zero stays black.
                int r = ((i / 4) % 8) * 32, g = (i / 32) * 32, b = (i % 4) * 64;
                lut[3 * i] = std::uint8_t(r ? r + 31 : 0);
                lut[3 * i + 1] = std::uint8_t(g ? g + 31 : 0);
                lut[3 * i + 2] = std::uint8_t(b ? b + 63 : 0);
            }
            return true;
        default:
            return true;
    }
}

// Builds the table of absolute offsets and byte counts that TooShort and Decode read, and sizes
// the read window. It relies on strips_, rowsPerStrip_ and lineBytes_ from Classify.
bool Reader::ReadStripTable() {
    const Entry* so = Find(kStripOffsets);
    const Entry* sc = Find(kStripByteCounts);
    // Longer lists are accepted and their surplus ignored; a shorter one would leave rows without
    // data.
    if (so->count < strips_ || (sc && sc->count < strips_)) {
        TiffError("対象ファイルの構成に異常があります");
        return false;
    }
    if (!strips_tab_.Alloc(std::size_t(strips_) * 16)) {
        TiffError("ｽﾄﾘｯﾌﾟ情報を格納するﾒﾓﾘが確保出来ません");
        return Because(FileResult::OutOfMemory);
    }
    auto* tab = reinterpret_cast<std::uint64_t*>(strips_tab_.data());
    std::uint32_t v[512];
    for (std::uint32_t i = 0; i < strips_; i += 512) {
        std::uint32_t k = std::min<std::uint32_t>(512, strips_ - i);
        Got g = Values(*so, i, k, v);
        if (g == Got::Ok)
            for (std::uint32_t j = 0; j < k; ++j) tab[2 * (i + j)] = base_ + v[j];
        // The offsets were copied into the table just above, so v can be used again for the
        // counts.
        if (g == Got::Ok && sc) {
            g = Values(*sc, i, k, v);
            if (g == Got::Ok)
                for (std::uint32_t j = 0; j < k; ++j) tab[2 * (i + j) + 1] = v[j];
        }
        if (g == Got::BadType) {
            TiffError("この形式のTAGはサポートしてません");
            return Because(FileResult::Unsupported);
        }
        if (g != Got::Ok) {
            TiffError("fileの構造に異常があるか、内部でｴﾗｰが発生しました");
            return false;
        }
    }
    std::uint64_t largest = 0;
    for (std::uint32_t i = 0; i < strips_; ++i) {
        std::uint64_t off = tab[2 * i];
        // An offset exactly at the end of the file is refused too, so at least one byte is left
        // for the subtraction below.
        if (off >= file_.size()) {
            TiffError("fileの構造に異常があるか、内部でｴﾗｰが発生しました");
            return false;
        }
        std::uint64_t left = file_.size() - off;
        std::uint64_t& count = tab[2 * i + 1];
        if (!sc) {
            // Uncompressed strips without counts hold whole rows; coded
            // strips may run to the end of the file.
            count = compression_ == 1 ? std::uint64_t(rowsPerStrip_) * lineBytes_ : left;
        }
        // A count running past the end of the file is cut at the end; a
        // strip too short for its rows then fails to decode.
        if (count > left) {
            count = left;
            // Remembered for the whole picture: if decoding fails later, in this strip or another,
            // Decode reports the file as cut short instead of corrupt.
            stripCut_ = true;
        }
        if (count > largest) largest = count;
    }
    // At least one byte is asked for, so there is a real window even when all the counts are zero.
    std::size_t cap = largest < kWholeStrip ? std::size_t(largest ? largest : 1) : kWindow;
    if (!window_.Alloc(cap)) {
        TiffError("読み込みﾊﾞｯﾌｧが取得できません");
        return Because(FileResult::OutOfMemory);
    }
    return true;
}

// A picture whose strips together hold fewer bytes than its coding needs at
// the least is refused before its buffers are allocated.
bool Reader::TooShort() {
    const auto* tab = reinterpret_cast<const std::uint64_t*>(strips_tab_.data());
    std::uint64_t held = 0;
    for (std::uint32_t i = 0; i < strips_; ++i) held += tab[2 * i + 1];
    // Strips may overlap, so their counts can add up to more than the file holds; the file size is
    // the true upper bound.
    held = std::min<std::uint64_t>(held, file_.size());
    const std::int64_t rowBytes = std::int64_t(lineBytes_), rows = std::int64_t(height_);
    std::int64_t least = rowBytes;  // uncompressed: one row
    if (compression_ == 5) least = LeastLzwBytes(rowBytes * rows);
    // The best PackBits can do is 128 equal bytes from a run of two, which is what the last two
    // arguments express.
    if (compression_ == 32773) least = LeastRunLengthBytes(rowBytes * rows, 128, 2);
    // A CCITT row takes at least one code of several bits.
    if (compression_ == 2 || compression_ == 3) least = (rows + 7) / 8;
    return RefuseTooShort(std::int64_t(width_), rows, std::int64_t(held), least);
}

bool Reader::Decode(image::ImageRecord& rec) {
    const std::uint64_t rows = std::min(rowsPerStrip_, height_);
    const std::size_t lineBytes = std::size_t(lineBytes_);
    // 8-bit RGB lines are the record's rows before their conversion.
    const bool direct = cls_ == Cls::R && bits_ == 8 && samples_ == 3;
    // Strips of a size that stays in the cache are decoded into a buffer of
    // their rows first; larger ones, and 8-bit RGB stored as it is, go row
    // by row into the record, with no buffer of their size.
    const bool buffered = rows * lineBytes_ <= kCachedStrip && !(direct && compression_ == 1);

    // Decoded rows of one strip in memory, else through a temporary file.
    platform::File temp;
    std::size_t chunkRows = 0;
    const bool inMemory = !buffered || decoded_.Alloc(std::size_t(rows * lineBytes_));
    if (!inMemory) {
        TiffError("LineMemoryEmpty 3");
        std::size_t chunk = std::max(kWindow, lineBytes);
        if (!fallback_.Alloc(chunk)) {
            TiffError("LineMemoryEmpty 1");
            TiffError("必要量のﾒﾓﾘが用意できません ");
            return Because(FileResult::OutOfMemory);
        }
        temp = OpenStripTemp();
        if (!temp) {
            TiffError("LineMemoryEmpty 2");
            TiffError("必要量のﾒﾓﾘが用意できません ");
            return Because(FileResult::OutOfMemory);
        }
        chunkRows = chunk / lineBytes;
    }

    // Record geometry, conversion buffers and tables.
    const std::int32_t w = std::int32_t(width_), h = std::int32_t(height_);
    const std::size_t bufRow = std::size_t(image::RoundUp4(w)) * 3;
    if (!AllocConversion(std::max(bufRow, lineBytes))) return false;
    if (const image::AllocResult got = image::AllocateImage(rec, w, h, withBackup_);
        got != image::AllocResult::Ok) {
        return Because(AllocFailure(got, name_, w, h));
    }

    const Converter cv = MakeConverter();
    const Compression comp = CompressionKind();
    const bool predict = compression_ == 5 && predictor_ == 2;
    const int predStride = PredictorStride(), predBits = PredictorBits();
    const std::size_t predSamples = PredictorSamples();

    platform::MemLockGuard<> px(rec.pixels);
    auto rowAt = [&](std::uint32_t y) { return image::RowPtr(px.get(), rec, std::int32_t(y)); };
    // A decoded line into its record row (in place for lines decoded there).
    auto finish = [&](std::uint8_t* line, std::uint32_t y) {
        if (predict) UndoPredictor(line, predSamples, predStride, predBits, bo_.big);
        if (direct)
            RgbToBgr(line, rowAt(y), width_, gamma_.data());
        else
            cv.Line(line, rowAt(y));
    };
    const auto* tab = reinterpret_cast<const std::uint64_t*>(strips_tab_.data());
    // Honest strips read each byte of the file once (a window more when
    // their counts are missing); far beyond that they must be sharing bytes.
    std::uint64_t budget = 8 * file_.size() + (std::uint64_t(16) << 20);
    StripSource src;
    Decoder dec;
    LzwRows lzw;
    std::uint32_t done = 0;
    for (std::uint32_t s = 0; s < strips_ && done < height_; ++s) {
        std::uint32_t n = std::min(rowsPerStrip_, height_ - done);
        src.Start(&file_, tab[2 * s], tab[2 * s + 1], window_.data(), window_.size(), &budget);
        dec.Begin(comp, &src, lineBytes, width_, fillOrder_ == 2);
        bool ok = true;
        if (!buffered && direct && comp == Compression::Lzw) {
            // Into the rows themselves; rows are finished whenever a clear
            // code says they will not be read again, while still cached.
            const std::ptrdiff_t step = -std::ptrdiff_t(image::RowBytes(rec));
            lzw.Begin(&src, rowAt(done), step, lineBytes, n, px.get(), px.get() + rec.bufSize);
            std::uint32_t finished = 0;
            for (;;) {
                const LzwRows::Step st = lzw.Run(true);
                if (st == LzwRows::Step::Bad) {
                    ok = false;
                    break;
                }
                const std::uint32_t settled =
                    st == LzwRows::Step::Done ? n : std::uint32_t(lzw.Settled());
                for (; finished < settled; ++finished)
                    finish(rowAt(done + finished), done + finished);
                if (st == LzwRows::Step::Done) break;
            }
            if (ok) {
                done += n;
                continue;
            }
        } else if (!buffered) {
            for (std::uint32_t r = 0; ok && r < n; ++r) {
                std::uint8_t* line = direct ? rowAt(done + r) : line_.data();
                ok = dec.Rows(line, 1);
                if (ok) finish(line, done + r);
            }
            if (ok) {
                done += n;
                continue;
            }
        } else if (inMemory) {
            ok = dec.WholeStrip(decoded_.data(), n);
        } else {
            ok = temp.Seek(0, SEEK_SET) == 0;
            for (std::uint32_t r = 0; ok && r < n; r += std::uint32_t(chunkRows)) {
                std::size_t k = std::min<std::size_t>(chunkRows, n - r);
                ok = dec.Rows(fallback_.data(), k) &&
                     temp.Write(fallback_.data(), k * lineBytes) == k * lineBytes;
            }
            if (ok) ok = temp.Seek(0, SEEK_SET) == 0;
        }
        if (!ok) {
            ShowIOError("画像のStrip抽出に失敗しました");
            return Because(stripCut_ ? FileResult::CutShort : FileResult::Corrupt);
        }
        for (std::uint32_t r = 0; r < n; ++r, ++done) {
            std::uint8_t* line;
            if (inMemory) {
                line = decoded_.data() + std::size_t(r) * lineBytes;
            } else {
                line = line_.data();
                if (temp.Read(line, lineBytes) != lineBytes) {
                    ShowIOError("1 ﾗｲﾝ読み込みに失敗しました");
                    return false;
                }
            }
            finish(line, done);
        }
    }
    if (done < height_) {
        ShowIOError("画像のStrip抽出に失敗しました");
        return Because(stripCut_ ? FileResult::CutShort : FileResult::Corrupt);
    }
    image::WriteStandardHeader(rec);
    rec.srcPaletteSize = 0;
    return true;
}

Converter Reader::MakeConverter() const {
    Converter cv;
    cv.cls = cls_;
    cv.width = width_;
    cv.samples = int(samples_);
    cv.bits = int(bits_);
    const bool ccitt = compression_ == 2 || compression_ == 3;
    cv.lsbFirst = fillOrder_ == 2 && !ccitt;
    cv.bigEndian = bo_.big;
    cv.lut = clut_.data();
    cv.gamma = gamma_.data();
    return cv;
}

Compression Reader::CompressionKind() const {
    return compression_ == 1   ? Compression::None
           : compression_ == 2 ? Compression::Mh
           : compression_ == 3 ? Compression::G3
           : compression_ == 5 ? Compression::Lzw
                               : Compression::PackBits;
}

bool Reader::AllocConversion(std::size_t lineSize) {
    if (!line_.Alloc(lineSize)) {
        ShowIOError("画像ﾃﾞｰﾀ変換が不可能です。");
        return Because(FileResult::OutOfMemory);
    }
    if (!gamma_.Alloc(256)) {
        ShowIOError("画像ﾃﾞｰﾀのｶﾞﾝﾏ補正ができませんでした。");
        return Because(FileResult::OutOfMemory);
    }
    BuildGammaTable(gamma_.data());
    return true;
}

bool Reader::StartRows() {
    if (!AllocConversion(std::max(std::size_t(width_) * 3, std::size_t(lineBytes_)))) return false;
    RowState& st = rows_.emplace();
    st.cv = MakeConverter();
    st.comp = CompressionKind();
    st.predict = compression_ == 5 && predictor_ == 2;
    st.predStride = PredictorStride();
    st.predBits = PredictorBits();
    st.predSamples = PredictorSamples();
    st.budget = 8 * file_.size() + (std::uint64_t(16) << 20);
    return true;
}

bool Reader::NextRow(std::uint8_t* out) {
    RowState& st = *rows_;
    if (st.done >= height_) return false;
    if (st.left == 0) {
        const auto* tab = reinterpret_cast<const std::uint64_t*>(strips_tab_.data());
        if (st.strip >= strips_) {
            ShowIOError("画像のStrip抽出に失敗しました");
            return Because(stripCut_ ? FileResult::CutShort : FileResult::Corrupt);
        }
        st.src.Start(&file_, tab[2 * st.strip], tab[2 * st.strip + 1], window_.data(),
                     window_.size(), &st.budget);
        st.dec.Begin(st.comp, &st.src, std::size_t(lineBytes_), width_, fillOrder_ == 2);
        st.left = std::min(rowsPerStrip_, height_ - st.done);
        ++st.strip;
    }
    if (!st.dec.Rows(line_.data(), 1)) {
        ShowIOError("画像のStrip抽出に失敗しました");
        return Because(stripCut_ ? FileResult::CutShort : FileResult::Corrupt);
    }
    if (st.predict)
        UndoPredictor(line_.data(), st.predSamples, st.predStride, st.predBits, bo_.big);
    st.cv.Line(line_.data(), out);
    --st.left;
    ++st.done;
    return true;
}

bool Reader::Run(Source& in, const ReadRequest& request, image::ImageRecord& rec) {
    if (!Parse(in, request)) return false;
    if (request.headerOnly) return true;
    return Decode(rec);
}

bool Reader::Parse(Source& in, const ReadRequest& request) {
    if (!ReadHeader(in, request.name) || !ReadDirectory() || !ReadFields() || !Classify())
        return false;
    // Sides beyond any record are refused before anything is multiplied by
    // them; the rest of the picture's size after the file was found to hold
    // enough for it, before any buffer sized from its width is allocated.
    const std::int64_t size = image::BufferBytes(width_, height_);
    if (size < 0) {
        ShowIOError(kNoMemoryMessage);
        return Because(FileResult::OutOfMemory);
    }
    if (!BuildTables() || !ReadStripTable()) return false;
    if (TooShort()) return Because(FileResult::CutShort);
    if ((!request.headerOnly && std::uint64_t(size) > platform::MemLimit()) ||
        request.limits.Refuses(width_, height_))
        return Because(TooLargeFailure(request.name, width_, height_));
    if (request.report) {
        request.report->width = int(width_);
        request.report->height = int(height_);
    }
    withBackup_ = request.withBackup;
    name_ = request.name;
    return true;
}

// Call it after Run, which loads the entries and opens the file. It shows no message: a bad type,
// an unreachable value or a number outside 1 to 8 all give 0.
int Reader::Orientation() {
    const Entry* e = Find(kOrientation);
    std::uint32_t v = 0;
    if (!e || e->count == 0 || Values(*e, 0, 1, &v) != Got::Ok || v < 1 || v > 8) return 0;
    return int(v);
}

// Holds back every message of the own reader until it is known whether
// libtiff reads the file it refused. Only the calling thread's messages are
// held: readers run on workers, and another thread's messages are not ours
// to keep or to lose.
class HeldMessages : public platform::MessageSink {
  public:
    HeldMessages() { toHeld_.emplace(this); }
    platform::MsgResult Show(const platform::Message& m) override {
        held_.push_back(m);
        return platform::MsgResult::Ok;
    }
    // Gives the thread back its sink and shows it everything held.
    void Release() {
        toHeld_.reset();
        for (const auto& m : held_) platform::ShowMessage(m.text, m.caption, m.buttons, m.icon);
        held_.clear();
    }

  private:
    std::optional<platform::ThreadMessageSink> toHeld_;
    std::vector<platform::Message> held_;
};

}  // namespace

FileResult ReadTiff(const std::string& path, image::ImageRecord& rec, bool withBackup) {
    FileSource in(path);
    ReadRequest request;
    request.name = path;
    request.withBackup = withBackup;
    return ReadTiff(in, request, rec);
}

FileResult ReadTiff(Source& in, const ReadRequest& request, image::ImageRecord& rec) {
    image::ClearImage(rec);
    const bool withBackup = request.withBackup;
    const bool orient = OrientationEnabled();
    int orientation = 0;
    LibtiffResult second = LibtiffResult::Read;
    {
        HeldMessages held;
        Reader r;
        const bool ok = r.Run(in, request, rec);
        // What the own reader reads stays exactly its reading, warnings
        // included; libtiff only gets what it refused.
        if (ok) {
            held.Release();
            orientation = r.Orientation();
        } else {
            image::ClearImage(rec);
            second = r.RefusedForKind() ? ReadThroughLibtiff(in, rec, withBackup, &orientation)
                                        : LibtiffResult::Refused;
            if (second == LibtiffResult::Refused) {
                image::ClearImage(rec);
                held.Release();
                return r.failure();
            }
        }
    }
    if (second == LibtiffResult::ReadCutShort) {
        ShowIOError(kCutShortMessage);
        NoteCutShort(request.report);
    }
    // The metadata is read by exiv2 from the file itself (a source that is
    // no named file keeps none).
    auto keep = [&] {
        image::Metadata* md = request.metadata;
        if (!md || in.Path().empty()) return;
        ReadTiffMetadata(in.Path(), *md);
        md->source.format = "TIFF";
        md->source.turnedUpright = orient && md->source.storedOrientation > 1;
    };
    if (request.headerOnly && rec.Empty()) {
        // The size as the whole read gives it: upright.
        if (request.report && orient && orientation >= 5 && orientation <= 8)
            std::swap(request.report->width, request.report->height);
        keep();
        return FileResult::Ok;
    }
    if (!OrientRecord(rec, orient ? orientation : 0, request.name)) return FileResult::OutOfMemory;
    keep();
    if (request.headerOnly) {
        // libtiff read what the own reader refused, pixels and all.
        if (request.report) {
            request.report->width = rec.width;
            request.report->height = rec.height;
        }
        image::ClearImage(rec);
    }
    return FileResult::Ok;
}

namespace {

// The rows of a file the own reader decodes, strip by strip as they are
// asked for: one call's rows are all it holds.
class TiffFileRows final : public RowSource {
  public:
    TiffFileRows(std::unique_ptr<FileSource> in, std::unique_ptr<Reader> reader,
                 platform::MessageSink* messages)
        : RowSource(int(reader->width()), int(reader->height())),
          in_(std::move(in)),
          reader_(std::move(reader)),
          messages_(messages) {}

    bool Rows(int y, int n, const std::uint8_t** rows) override {
        std::optional<platform::ThreadMessageSink> redirect;
        if (messages_) redirect.emplace(messages_);
        const std::size_t rowBytes = std::size_t(width()) * 3;
        // The strips are read once, front to back.
        if (y != next_ || n < 0 || n > kMaxRows || n > height() - y) {
            failure_ = FileResult::Corrupt;
            return false;
        }
        if (held_.size() < std::size_t(n) * rowBytes && !held_.Alloc(std::size_t(n) * rowBytes)) {
            ShowIOError(kNoMemoryMessage);
            failure_ = FileResult::OutOfMemory;
            return false;
        }
        for (int i = 0; i < n; ++i) {
            std::uint8_t* row = held_.data() + std::size_t(i) * rowBytes;
            if (!reader_->NextRow(row)) {
                failure_ = reader_->failure();
                return false;
            }
            rows[i] = row;
        }
        next_ += n;
        return true;
    }
    FileResult failure() const override { return failure_; }

  private:
    std::unique_ptr<FileSource> in_;  // read by reader_
    std::unique_ptr<Reader> reader_;
    platform::MessageSink* messages_;
    Block held_;
    int next_ = 0;
    FileResult failure_ = FileResult::Corrupt;
};

}  // namespace

std::unique_ptr<RowSource> OpenTiffRows(const std::string& path, const ReadRequest& request,
                                        image::Metadata* md) {
    auto in = std::make_unique<FileSource>(path);
    if (in->Failed()) return nullptr;
    auto reader = std::make_unique<Reader>();
    {
        // What refuses the file here is told by the whole read that follows.
        HeldMessages quiet;
        ReadRequest parse = request;
        parse.name = request.name.empty() ? path : request.name;
        // Rows are never held all at once: only the limits against files
        // that claim more than they hold apply, not the memory's.
        parse.headerOnly = true;
        if (!reader->Parse(*in, parse)) return nullptr;
        if (OrientationEnabled() && reader->Orientation() >= 2) return nullptr;
        if (!reader->StartRows()) return nullptr;
    }
    if (md) {
        ReadTiffMetadata(path, *md);
        md->source.format = "TIFF";
        md->source.turnedUpright = false;
    }
    return std::make_unique<TiffFileRows>(std::move(in), std::move(reader), request.messages);
}

}  // namespace formats
