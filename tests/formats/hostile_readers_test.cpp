// Hostile files for every reader: each must end in a clean failure (a
// message, an empty record) or a well-formed picture, and leave no memory
// block behind. The cases are built by hand around the traps the fuzzers
// look for (truncation anywhere, lying sizes and offsets, runs past the
// end, colour indices past the table); every file the fuzzers once broke
// on, kept in tests/crashers/<fuzzer>/, runs through the same check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/dispatch.h"
#include "formats/format_table.h"
#include "image/bitmap_header.h"
#include "image/image_record.h"
#include "platform/memory.h"
#include "tests/formats/format_test_util.h"
#include "tests/support/test_env.h"

namespace {

using formats::FileResult;

// Feeds damaged and lying files to formats::LoadImage and checks the state left behind on either
// outcome. Small builders turn a few header fields into file bytes, and Cases() lists the results
// with the outcome, message and code expected of each. HostileReaders::ExpectClean does the work
// for most tests: it writes the bytes to a temporary file, loads it, inspects the record and
// messages, then empties the record and compares the count of live memory blocks. Truncated
// fixtures and stored crashers take the same route; the allocation test repeats its steps by hand
// because it must arm a fault right before the load.
constexpr const char* kNoMemory = "メモリが確保できません。";
// Huge pictures declared by files far too small to hold them.
constexpr const char* kTooShort = "ﾌｧｲﾙが画像の大きさに対して短すぎます\nﾌｧｲﾙを展開できません。";

// Either leaves success open but not the rest: a picture must still be well formed, and a failure
// must still leave an empty record and a message.
enum class Expect { Fail, Picture, Either };

// Low byte first, as BMP, GIF and Targa store numbers: U16(300) gives 2C 01. Bits above the
// sixteenth are dropped.
std::string U16(unsigned v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string U32(std::uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
std::string Repeat(int n, char c) { return std::string(std::size_t(n), c); }

// ---- BMP -------------------------------------------------------------------

struct Bmp {
    std::uint32_t infoSize = 40;
    std::int32_t width = 2, height = 2;
    int bits = 24;
    std::uint32_t compression = 0, sizeImage = 0, clrUsed = 0;
    std::string table;  // colour table or bit-field masks
    std::string data;
    // Wider than the 32-bit field it fills, so that 0xFFFFFFFF can be asked for as a real offset
    // and still differ from -1.
    std::int64_t offBits = -1;  // -1: right after the table
};

// Writes a 14-byte file header and a 40-byte info header whatever infoSize claims, hence the 54.
// Fields are not checked against each other, so a case can make any of them lie. With Grey(3) as
// the table the default data offset is 54 + 12 = 66.
std::string MakeBmp(const Bmp& b) {
    const std::uint32_t off =
        b.offBits >= 0 ? std::uint32_t(b.offBits) : std::uint32_t(54 + b.table.size());
    std::string s =
        "BM" + U32(std::uint32_t(54 + b.table.size() + b.data.size())) + U32(0) + U32(off);
    // The casts keep the two's complement bits, so a width of -4 is stored as FC FF FF FF.
    s += U32(b.infoSize) + U32(std::uint32_t(b.width)) + U32(std::uint32_t(b.height)) + U16(1) +
         U16(unsigned(b.bits)) + U32(b.compression) + U32(b.sizeImage) + U32(0) + U32(0) +
         U32(b.clrUsed) + U32(0);
    return s + b.table + b.data;
}

// Each entry takes four bytes, three equal colour bytes and a zero, and entry i has grey level i.
std::string Grey(int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += std::string{char(i), char(i), char(i), 0};
    return t;
}

// ---- GIF -------------------------------------------------------------------

// Packs LZW codes the way the decoder will read them: widths grow as the
// decoder's table does, a clear code starts over.
std::string PackLzw(int codeSize, const std::vector<int>& codes) {
    // Codes below this value are literal colour indices, this one clears the table, the next one
    // ends the stream, and table entries begin two above. For codeSize 2 that is 0 to 3, 4, 5 and
    // 6.
    const int clear = 1 << codeSize;
    int width = codeSize + 1, next = clear + 2;
    bool firstAfterClear = true;
    std::string bytes;
    std::uint32_t acc = 0;
    int nbits = 0;
    for (int c : codes) {
        // Codes are packed from the lowest bit up and may straddle bytes. At most 7 bits wait from
        // the previous code and a code has at most 12, so 32 bits are enough. For codeSize 2, the
        // codes 4, 1, 1, 1 become 4C 02, framed as 02 4C 02 00.
        acc |= std::uint32_t(c) << nbits;
        nbits += width;
        while (nbits >= 8) {
            bytes.push_back(char(acc & 0xFF));
            acc >>= 8;
            nbits -= 8;
        }
        // The width changes only after the clear code has been written at the old width, since the
        // decoder reads it at that width too.
        if (c == clear) {
            width = codeSize + 1;
            next = clear + 2;
            firstAfterClear = true;
        } else if (c == clear + 1) {
        } else if (firstAfterClear) {
            // A decoder needs a previous code to form an entry, so the first code after a clear
            // adds none.
            firstAfterClear = false;
        } else if (next < 4096) {
            ++next;
            // With codeSize 2 the third code after a clear brings next to 8, and the following
            // code takes 4 bits. At 12 bits the width stays put even when the table is full.
            if (next >= (1 << width) && width < 12) ++width;
        }
    }
    // Pads the last partial byte with zero bits.
    if (nbits > 0) bytes.push_back(char(acc & 0xFF));
    std::string blocks;
    // GIF stores the stream in blocks of at most 255 bytes, each led by its length; the zero byte
    // added at the end closes the list.
    for (std::size_t i = 0; i < bytes.size(); i += 255) {
        std::size_t n = std::min<std::size_t>(255, bytes.size() - i);
        blocks.push_back(char(n));
        blocks += bytes.substr(i, n);
    }
    return blocks + std::string(1, '\0');
}

struct Gif {
    unsigned screenW = 3, screenH = 2;
    int tableBits = 2;  // global table of 2 << (bits - 1) entries; 0: none
    unsigned left = 0, top = 0, w = 3, h = 2;
    int descFlags = 0;
    std::string localTable;
    int codeSize = 2;
    // Because empty means "make one", a case with huge sides has to supply its own data; otherwise
    // the builder would emit one code for every declared pixel.
    std::string data;  // sub-blocks; empty: a valid stream for w × h pixels
    bool trailer = true;
};

// Entry 0 is (10, 255, 0) and entry 1 is (50, 225, 9); the second is checked by value in
// IndicesPastTheColourMapReadAsBlack.
std::string ColourTable(int entries) {
    std::string t;
    for (int i = 0; i < entries; ++i)
        t += std::string{char(40 * i + 10), char(255 - 30 * i), char(9 * i)};
    return t;
}

std::string MakeGif(const Gif& g) {
    std::string s = "GIF89a" + U16(g.screenW) + U16(g.screenH);
    // The high bit says a global table follows and the low three bits hold its size: tableBits 2
    // gives 0x81 and four entries.
    s.push_back(char(g.tableBits ? 0x80 | (g.tableBits - 1) : 0));
    // The length is given because a plain literal would end at its first zero byte.
    s += std::string("\0\0", 2);
    if (g.tableBits) s += ColourTable(2 << (g.tableBits - 1));
    s += "," + U16(g.left) + U16(g.top) + U16(g.w) + U16(g.h);
    s.push_back(char(g.descFlags));
    s += g.localTable;
    s.push_back(char(g.codeSize));
    if (g.data.empty()) {
        std::vector<int> codes{1 << g.codeSize};
        // Sends literals only, cycling through 0, 1 and 2. They lie below the clear code as long
        // as codeSize is at least 2. The stream never clears again, so PackLzw has to widen the
        // codes as it goes.
        for (unsigned i = 0; i < g.w * g.h; ++i) codes.push_back(int(i % 3));
        codes.push_back((1 << g.codeSize) + 1);
        s += PackLzw(g.codeSize, codes);
    } else {
        s += g.data;
    }
    if (g.trailer) s += ";";
    return s;
}

// ---- Targa -----------------------------------------------------------------

struct Tga {
    int idLength = 0, mapType = 0, type = 2;
    unsigned mapFirst = 0, mapLength = 0;
    int mapBits = 0;
    unsigned width = 2, height = 2;
    // Bit 5 of the descriptor puts the first stored row at the top, so pixel bytes in a case read
    // in picture order.
    int pixelBits = 24, desc = 0x20;
    std::string rest;  // id, map and pixels
};

// The header always comes to 18 bytes, which TgaHeaderCut relies on when it keeps 17. The contents
// of rest must follow the order id, map, pixels.
std::string MakeTga(const Tga& t) {
    std::string s{char(t.idLength), char(t.mapType), char(t.type)};
    s += U16(t.mapFirst) + U16(t.mapLength);
    s.push_back(char(t.mapBits));
    s += U16(0) + U16(0) + U16(t.width) + U16(t.height);
    s.push_back(char(t.pixelBits));
    s.push_back(char(t.desc));
    return s + t.rest;
}

// ---- JPEG ------------------------------------------------------------------

std::string Fixture(const std::string& name) { return fmttest::Bytes(fmttest::Fixture(name)); }

// ---- PNG -------------------------------------------------------------------

// The chunk check value of PNG (CRC-32, polynomial 0xEDB88320).
std::uint32_t PngCrc(const std::string& bytes) {
    // Starts from all ones and ends with the complement, as PNG requires. The inner loop takes one
    // bit at a time: the subtraction yields a mask of all ones when the low bit is set and zero
    // otherwise, so the polynomial is applied without a branch.
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// The 8-bit RGB fixture with the sides of its header replaced (and the
// header's check value made right again), so the data is the fixture's.
std::string PngWithSize(std::uint32_t w, std::uint32_t h) {
    std::string s = Fixture("../png/rgb8-im.png");
    auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF),
                           char(v & 0xFF)};
    };
    // Signature (8), IHDR length (4), "IHDR" at 12, width at 16, height at 20.
    s.replace(16, 4, be32(w));
    s.replace(20, 4, be32(h));
    // Runs after both sides are replaced, because the sum covers them: 4 type bytes and 13 header
    // bytes from offset 12, with the check value right behind at 29. A stale value would let a
    // decoder reject the header before its size was considered.
    s.replace(29, 4, be32(PngCrc(s.substr(12, 17))));
    return s;
}

// The fixture with its frame header's height and width replaced.
std::string JpegWithSize(unsigned w, unsigned h) {
    std::string s = Fixture("jpeg_cjpeg_101x50.jpg");
    // Finds the first baseline frame header by its marker bytes. After the marker come two length
    // bytes and one precision byte, which puts the height at p + 5 and the width at p + 7. Without
    // a marker the fixture is returned unchanged.
    std::size_t p = s.find("\xFF\xC0");
    if (p == std::string::npos) return s;
    s.replace(p + 5, 2, std::string{char(h >> 8), char(h & 0xFF)});
    s.replace(p + 7, 2, std::string{char(w >> 8), char(w & 0xFF)});
    return s;
}

// The fixture with its scan naming a component the frame lacks.
std::string JpegBadScanComponent() {
    std::string s = Fixture("jpeg_cjpeg_101x50.jpg");
    std::size_t p = s.find("\xFF\xDA");
    // After the scan marker come two length bytes and the component count, so p + 5 is the first
    // component's identifier.
    if (p != std::string::npos) s[p + 5] = 9;
    return s;
}

// The progressive fixture with its second scan naming a component the
// frame lacks: the library stops while decoding, after the record exists.
std::string JpegBadLaterScan() {
    std::string s = Fixture("jpeg_cjpeg_progressive_101x50.jpg");
    std::size_t p = s.find("\xFF\xDA");
    // Searching on from p + 2 skips the first scan's marker and lands on the second.
    if (p != std::string::npos) p = s.find("\xFF\xDA", p + 2);
    if (p != std::string::npos) s[p + 5] = 9;
    return s;
}

// Start of image, the fixture's first table segment, end of image: tables
// but no picture.
std::string JpegTablesOnly() {
    std::string s = Fixture("jpeg_cjpeg_101x50.jpg");
    std::size_t p = s.find("\xFF\xDB");
    if (p == std::string::npos) return s;
    // The length is stored high byte first and counts its own two bytes but not the marker, hence
    // 2 + len below. The casts keep a byte above 0x7F from being sign-extended.
    const std::size_t len = (std::uint8_t(s[p + 2]) << 8) | std::uint8_t(s[p + 3]);
    return "\xFF\xD8" + s.substr(p, 2 + len) + "\xFF\xD9";
}

std::string JpegPrecision(int bits) {
    std::string s = Fixture("jpeg_cjpeg_101x50.jpg");
    std::size_t p = s.find("\xFF\xC0");
    // The byte after the marker and the length is the number of bits per sample.
    if (p != std::string::npos) s[p + 4] = char(bits);
    return s;
}

// ---- The table -------------------------------------------------------------

struct HostileCase {
    // Used as the GoogleTest parameter name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // With its dot. It names the temporary file, selects the format row in
    // EveryReadableFormatHasItsCases and, for .bmp, relaxes the check of the spare columns.
    const char* ext;
    std::string bytes;
    Expect expect;
    const char* message;             // a message that must be among those shown; null: any
    std::optional<FileResult> code;  // what a failed read must return; none: any failure
};

std::vector<HostileCase> Cases() {
    std::vector<HostileCase> c;
    auto add = [&](const char* name, const char* ext, std::string bytes, Expect e,
                   const char* msg = nullptr, std::optional<FileResult> code = std::nullopt) {
        c.push_back({name, ext, std::move(bytes), e, msg, code});
    };

    // BMP
    add("BmpWidthNearInt32Max", ".bmp", MakeBmp({.width = 0x7FFFFFFF, .height = 1}), Expect::Fail,
        kNoMemory, FileResult::OutOfMemory);
    // About 12.9 GB of pixels are declared in a file with 64 bytes of data.
    add("BmpHugeBothSides", ".bmp",
        MakeBmp({.width = 65535, .height = 65535, .data = Repeat(64, 'x')}), Expect::Fail,
        kTooShort, FileResult::CutShort);
    // This height has no positive counterpart in 32 bits, so simply negating it to get a top-down
    // row count would overflow.
    add("BmpHeightInt32Min", ".bmp", MakeBmp({.height = INT32_MIN}), Expect::Fail, kNoMemory);
    add("BmpNegativeWidth", ".bmp", MakeBmp({.width = -4}), Expect::Fail, kNoMemory,
        FileResult::Corrupt);
    add("BmpOffsetPastEnd", ".bmp", MakeBmp({.data = Repeat(16, 'x'), .offBits = 0xFFFFFFFF}),
        Expect::Fail, nullptr, FileResult::CutShort);
    // The pixel offset points into the file header itself, and the load is still expected to give
    // a picture.
    add("BmpOffsetInsideHeader", ".bmp", MakeBmp({.data = Repeat(16, 'x'), .offBits = 3}),
        Expect::Picture);
    add("BmpInfoSizeHuge", ".bmp",
        MakeBmp({.infoSize = 0xFFFFFFFF, .bits = 8, .data = Repeat(8, 1)}), Expect::Either);
    // Written by hand because MakeBmp knows only the 40-byte header. This one is the 12-byte core
    // header with 16-bit sides, so the pixels would start at 14 + 12 = 26, where the file ends.
    add("BmpCoreHeaderHuge", ".bmp",
        "BM" + U32(40) + U32(0) + U32(26) + U32(12) + U16(65535) + U16(65535) + U16(1) + U16(24),
        Expect::Fail, kTooShort, FileResult::CutShort);
    add("BmpHeightZeroHugeSizeImage", ".bmp",
        MakeBmp({.width = 1, .height = 0, .bits = 8, .sizeImage = 0xFFFFFFFF, .table = Grey(256)}),
        Expect::Fail, kNoMemory);
    add("BmpHeightZeroNoSizeImage", ".bmp", MakeBmp({.height = 0}), Expect::Fail, kNoMemory);
    // The rows need 900 × 200 = 180000 bytes and 100 are there. Missing rows are tolerated here,
    // unlike in BmpHugeBothSides, where the shortfall is beyond all proportion.
    add("BmpTruncatedRows", ".bmp",
        MakeBmp({.width = 300, .height = 200, .data = Repeat(100, 'x')}), Expect::Picture);
    // Two table entries against index 255. The zeros fill each two-pixel row up to four bytes.
    add("BmpPal8IndexPastClrUsed", ".bmp",
        MakeBmp({.bits = 8,
                 .clrUsed = 2,
                 .table = Grey(2),
                 .data = std::string("\xFF\xFF\0\0\xFF\xFF\0\0", 8)}),
        Expect::Picture);
    add("BmpPal8TableCutByOffset", ".bmp",
        MakeBmp({.bits = 8, .table = Grey(3), .data = Repeat(8, char(200)), .offBits = 54 + 12}),
        Expect::Picture);
    // Two runs of 255 pixels hit a row one pixel wide, and further runs arrive after the
    // end-of-line code has finished the only row.
    add("BmpRle8RunPastRowAndPicture", ".bmp",
        MakeBmp({.width = 1,
                 .height = 1,
                 .bits = 8,
                 .compression = 1,
                 .table = Grey(256),
                 .data = std::string("\xFF\x05\xFF\x05\x00\x00\xFF\x06\x00\x00\xFF\x07", 12)}),
        Expect::Picture);
    // 00 02 is a move by the next two bytes, here 255 columns and 255 rows out of a 2 × 2 picture;
    // the run after it must not be written out there.
    add("BmpRle8DeltaPastEnd", ".bmp",
        MakeBmp({.bits = 8,
                 .compression = 1,
                 .table = Grey(256),
                 .data = std::string("\x00\x02\xFF\xFF\x01\x07\x00\x02\xFF\x00\x05\x05", 12)}),
        Expect::Picture);
    // 00 FF announces 255 literal pixels, but only two bytes follow.
    add("BmpRle8AbsoluteRunPastEof", ".bmp",
        MakeBmp({.bits = 8,
                 .compression = 1,
                 .table = Grey(256),
                 .data = std::string("\x00\xFF\x01\x02", 4)}),
        Expect::Picture);
    // The literal run of 255 is stored with one fill byte to reach an even length, hence 256
    // bytes. The codes behind it are read properly only if that byte is skipped.
    add("BmpRle8AbsoluteRunWiderThanBuffer", ".bmp",
        MakeBmp({.width = 1,
                 .height = 2,
                 .bits = 8,
                 .compression = 1,
                 .table = Grey(256),
                 .data = std::string("\x00\xFF", 2) + Repeat(256, char(9)) +
                         std::string("\x00\x00\x02\x03", 4)}),
        Expect::Picture);
    // Five literal pixels take three bytes plus one of fill, 12 34 50 00, on a row three wide. A
    // run of 255 alternating A and B follows, then three more literals.
    add("BmpRle4OddRunsPastEnd", ".bmp",
        MakeBmp({.width = 3,
                 .height = 1,
                 .bits = 4,
                 .compression = 2,
                 .table = Grey(16),
                 .data = std::string("\x00\x05\x12\x34\x50\x00\xFF\xAB\x00\x03\x12\x3F", 12)}),
        Expect::Picture);
    // The 8-bit run coding on a 4-bit picture lets a whole byte serve as an index: 0xC8 is 200,
    // while the table has 16 entries.
    add("BmpRle8OnFourBitIndexPastTable", ".bmp",
        MakeBmp({.width = 3,
                 .height = 1,
                 .bits = 4,
                 .compression = 1,
                 .table = Grey(16),
                 .data = std::string("\x03\xC8\x00\x01", 4)}),
        Expect::Picture);
    add("BmpUnknownPalettedCompression", ".bmp",
        MakeBmp({.bits = 8, .compression = 77, .table = Grey(256), .data = Repeat(8, 1)}),
        Expect::Picture);
    // The masks overlap completely and are wider than the 16-bit pixel they are applied to.
    add("BmpBitFieldsAllOnes16", ".bmp",
        MakeBmp({.bits = 16,
                 .compression = 3,
                 .table = U32(0xFFFFFFFF) + U32(0xFFFFFFFF) + U32(0xFFFFFFFF),
                 .data = Repeat(8, char(0xA5))}),
        Expect::Picture);
    // One mask is empty and the next has bits 0 and 31 set with a gap between them, so neither the
    // width nor the shift of a channel can be taken for granted.
    add("BmpBitFieldsZeroAndHoles32", ".bmp",
        MakeBmp({.bits = 32,
                 .compression = 3,
                 .table = U32(0) + U32(0x80000001) + U32(0xFFFFFFFF),
                 .data = Repeat(16, char(0x5A))}),
        Expect::Picture);
    // Three masks would take 12 bytes after the header, but the file ends after 4, and the offset
    // claims those for pixels.
    add("BmpBitFieldsMasksPromisedNotStored", ".bmp",
        MakeBmp({.bits = 32, .compression = 3, .data = Repeat(4, char(0x5A)), .offBits = 54}),
        Expect::Picture);
    add("BmpTwoBitRefused", ".bmp", MakeBmp({.bits = 2}), Expect::Fail,
        "この形式はサポートしていません。", FileResult::Unsupported);
    add("BmpSixtyFourBitRefused", ".bmp", MakeBmp({.bits = 64}), Expect::Fail,
        "画素のﾋﾞｯﾄｶｳﾝﾄの値が不正です\nﾌｧｲﾙを展開できません。", FileResult::Corrupt);
    add("BmpWrongSignature", ".bmp", "BA" + MakeBmp({}).substr(2), Expect::Fail,
        "このﾌｧｲﾙはﾋﾞｯﾄﾏｯﾌﾟではありません。", FileResult::Unsupported);
    add("BmpOnlySignature", ".bmp", "BM", Expect::Either);

    // GIF
    add("GifSignatureOnly", ".gif", "GIF89a\x03", Expect::Fail, "File Not GIF",
        FileResult::CutShort);
    add("GifValidSmall", ".gif", MakeGif({}), Expect::Picture);
    // The image inside is a valid 3 × 2; only the screen size is absurd.
    add("GifHugeScreen", ".gif", MakeGif({.screenW = 65535, .screenH = 65535}), Expect::Fail,
        kTooShort, FileResult::CutShort);
    add("GifEmptyScreen", ".gif", MakeGif({.screenW = 0}), Expect::Fail, nullptr,
        FileResult::Corrupt);
    // GIF codes end at 12 bits, and a code size of 12 would start at 13. The data is one block of
    // one byte and a terminator, given here so that PackLzw is not involved.
    add("GifCodeSizeTwelve", ".gif",
        MakeGif({.codeSize = 12, .data = std::string("\x01\x00\x00", 3)}), Expect::Fail,
        "Bogus codesize 12\n", FileResult::Corrupt);
    add("GifCodeSizeZero", ".gif", MakeGif({.codeSize = 0, .data = std::string("\x01\x00\x00", 3)}),
        Expect::Fail, "Bogus codesize 0\n");
    // The image starts at 65000 on a 3 × 2 screen, so none of it is visible, and left + w = 130535
    // no longer fits 16 bits. Three pixels are coded without an end code; a warning is expected,
    // not a failure.
    add("GifImageFarOutsideScreen", ".gif",
        MakeGif({.left = 65000,
                 .top = 65000,
                 .w = 65535,
                 .h = 65535,
                 .data = PackLzw(2, {4, 1, 1, 1})}),
        Expect::Picture, "Ran out of GIF bits");
    // All 81 pixels are coded, but only the image's first one falls on the screen.
    add("GifImageOverhangingScreen", ".gif", MakeGif({.left = 2, .top = 1, .w = 9, .h = 9}),
        Expect::Picture);
    // After the clear and the 1, the next entry to be made is 6. A 6 would be legal at this point;
    // 7 names an entry that cannot exist yet.
    add("GifCodesPastTable", ".gif", MakeGif({.data = PackLzw(2, {4, 1, 7, 7, 7, 7, 5})}),
        Expect::Picture, "Corrupt data in GIF file");
    // The first code after a clear must be a literal, 0 to 3 here.
    add("GifFirstCodeAboveClear", ".gif", MakeGif({.data = PackLzw(2, {4, 6, 1, 1, 5})}),
        Expect::Picture, "Corrupt data in GIF file");
    // One of six pixels is coded before the end code. The load warns but still counts as a
    // picture, because the file itself is complete.
    add("GifEndCodeEarly", ".gif", MakeGif({.data = PackLzw(2, {4, 1, 5})}), Expect::Picture,
        "Premature end of GIF image");
    // The block claims 0xC8 = 200 bytes and two follow. Running out of file is a failure, where
    // running out of codes is not.
    add("GifSubBlockPastEof", ".gif", MakeGif({.data = "\xC8\x04\x01", .trailer = false}),
        Expect::Fail, "Premature EOF in GIF file", FileResult::CutShort);
    // The flags promise a local table of 256 entries, 768 bytes. The cut keeps the header (13),
    // global table (12), descriptor (10) and 9 table bytes, so the file ends after three entries.
    add("GifLocalTableCut", ".gif",
        MakeGif({.descFlags = 0x87,
                 .localTable = ColourTable(3),
                 .codeSize = 2,
                 .data = " ",
                 .trailer = false})
            .substr(0, 13 + 12 + 10 + 9),
        Expect::Fail, "Premature EOF in GIF file");
    // A code size of 2 admits indices up to 3 while the table has two entries.
    add("GifIndexPastColourTable", ".gif",
        MakeGif({.tableBits = 1, .data = PackLzw(2, {4, 3, 3, 3, 3, 3, 3, 5})}), Expect::Picture);
    add("GifNoColourTableAtAll", ".gif", MakeGif({.tableBits = 0}), Expect::Picture);
    // The image data is complete, yet a file that ends without the closing byte counts as cut
    // short.
    add("GifNoTrailer", ".gif", MakeGif({.trailer = false}), Expect::Fail,
        "Premature EOF in GIF file", FileResult::CutShort);
    // Keeps the header and global table, then starts an extension block of 0xF0 = 240 bytes with
    // two present.
    add("GifExtensionPastEof", ".gif",
        MakeGif({}).substr(0, 13 + 12) + std::string("!\xF9\xF0\x01\x02", 5), Expect::Fail,
        "Premature EOF in GIF file", FileResult::CutShort);
    // Interlaced rows arrive out of order, so the row counter jumps through 60000 declared rows on
    // a screen of 4, with just two pixels coded.
    add("GifInterlacedTallImageShortData", ".gif",
        MakeGif({.screenW = 4,
                 .screenH = 4,
                 .w = 4,
                 .h = 60000,
                 .descFlags = 0x40,
                 .data = PackLzw(2, {4, 1, 2})}),
        Expect::Picture);

    // Targa
    add("TgaHugeBothSides", ".tga", MakeTga({.width = 65535, .height = 65535}), Expect::Fail,
        kTooShort, FileResult::CutShort);
    // 180000 bytes of rows are needed and 10 are present. Targa must fail where BmpTruncatedRows
    // gives a picture.
    add("TgaRowsPastEof", ".tga", MakeTga({.width = 300, .height = 200, .rest = Repeat(10, 'x')}),
        Expect::Fail, "Premature EOF in Targa file", FileResult::CutShort);
    // 0xFF is a run of 128 pixels (low seven bits plus one) for a picture of four, and a second
    // run follows when nothing is left to fill.
    add("TgaRleRunPastPicture", ".tga",
        MakeTga({.type = 10, .rest = "\xFF\x01\x02\x03\xFF\x04\x05\x06"}), Expect::Picture);
    // Same length, but with the high bit clear: 128 separate pixels, of which one is stored.
    add("TgaRleLiteralPastEof", ".tga", MakeTga({.type = 10, .rest = "\x7F\x01\x02\x03"}),
        Expect::Fail, "Premature EOF in Targa file");
    // 0x81 covers two of the four pixels, then the next packet header is missing.
    add("TgaRleHeaderMissing", ".tga", MakeTga({.type = 10, .rest = "\x81\x01\x02\x03"}),
        Expect::Fail, "Premature EOF in Targa file");
    add("TgaIdPastEof", ".tga", MakeTga({.idLength = 255, .rest = Repeat(12, 'x')}), Expect::Fail,
        "Premature EOF in Targa file", FileResult::CutShort);
    // One entry too many. TgaMapCut has 256 and gets past this check, failing only for its missing
    // bytes.
    add("TgaMapTooLong", ".tga",
        MakeTga({.mapType = 1, .type = 1, .mapLength = 257, .mapBits = 24, .pixelBits = 8}),
        Expect::Fail, "Colormap too large", FileResult::Unsupported);
    // One plus two entries is far below the limit, yet a map that does not start at 0 is refused
    // with the same message.
    add("TgaMapFirstNonZero", ".tga",
        MakeTga({.mapType = 1,
                 .type = 1,
                 .mapFirst = 1,
                 .mapLength = 2,
                 .mapBits = 24,
                 .pixelBits = 8}),
        Expect::Fail, "Colormap too large");
    add("TgaMap16BitEntries", ".tga",
        MakeTga({.mapType = 1, .type = 1, .mapLength = 2, .mapBits = 16, .pixelBits = 8}),
        Expect::Fail, "Unsupported Targa colormap format", FileResult::Unsupported);
    add("TgaMapEmpty", ".tga", MakeTga({.mapType = 1, .type = 1, .mapBits = 24, .pixelBits = 8}),
        Expect::Fail, "Invalid or unsupported Targa file5");
    add("TgaMapCut", ".tga",
        MakeTga({.mapType = 1,
                 .type = 1,
                 .mapLength = 256,
                 .mapBits = 24,
                 .pixelBits = 8,
                 .rest = Repeat(30, 'm')}),
        Expect::Fail, "Premature EOF in Targa file");
    // The map's two colours take six bytes. 0x83 then repeats index 0xC8 = 200 four times, which
    // fills the whole picture from beyond the map.
    add("TgaIndexPastMap", ".tga",
        MakeTga({.mapType = 1,
                 .type = 9,
                 .mapLength = 2,
                 .mapBits = 24,
                 .pixelBits = 8,
                 .rest = std::string("\x10\x20\x30\x40\x50\x60\x83\xC8", 8)}),
        Expect::Picture);
    add("TgaDescriptorHighBits", ".tga", MakeTga({.desc = 0xC0}), Expect::Fail,
        "Invalid or unsupported Targa file1");
    add("TgaPixelSizeZero", ".tga", MakeTga({.pixelBits = 0}), Expect::Fail,
        "Invalid or unsupported Targa file1");
    add("TgaPixelSize40", ".tga", MakeTga({.pixelBits = 40}), Expect::Fail,
        "Invalid or unsupported Targa file1");
    add("TgaTrueColourOneByte", ".tga", MakeTga({.pixelBits = 8}), Expect::Fail,
        "Invalid or unsupported Targa file2", FileResult::Corrupt);
    add("TgaGreyThreeBytes", ".tga", MakeTga({.type = 3}), Expect::Fail,
        "Invalid or unsupported Targa file3");
    add("TgaUnknownType", ".tga", MakeTga({.type = 5}), Expect::Fail,
        "Invalid or unsupported Targa file4", FileResult::Unsupported);
    add("TgaHeaderCut", ".tga", MakeTga({}).substr(0, 17), Expect::Fail, "File Not TARGA",
        FileResult::CutShort);

    // JPEG
    add("JpegHugeBothSides", ".jpg", JpegWithSize(65500, 65500), Expect::Fail, kTooShort,
        FileResult::CutShort);
    add("JpegZeroWidth", ".jpg", JpegWithSize(0, 50), Expect::Fail);
    add("JpegLargerThanItsData", ".jpg", JpegWithSize(3000, 2000), Expect::Either);
    // The fault is in the only scan touched, the first, so it is met before any picture data; the
    // case after it reaches the same fault in a later scan.
    add("JpegScanNamesMissingComponent", ".jpg", JpegBadScanComponent(), Expect::Fail, nullptr,
        FileResult::Corrupt);
    add("JpegLaterScanNamesMissingComponent", ".jpg", JpegBadLaterScan(), Expect::Fail);
    add("JpegTwelveBitPrecision", ".jpg", JpegPrecision(12), Expect::Fail);
    add("JpegTablesOnly", ".jpg", JpegTablesOnly(), Expect::Fail, "Empty JPEG file",
        FileResult::Corrupt);
    add("JpegOnlyStartOfImage", ".jpg", "\xFF\xD8", Expect::Fail);
    add("JpegNotJpeg", ".jpg", "GIF89a", Expect::Fail, nullptr, FileResult::Unsupported);

    // TIFF (the reader's own table of faults is in tiff_reader_test.cpp)
    add("TiffHeaderOnly", ".tif", std::string("II*\0", 4) + U32(8), Expect::Fail);
    // U32 writes low byte first although MM announces big-endian numbers; in either order the
    // offset lies far beyond the 8 bytes present.
    add("TiffDirectoryPastEnd", ".tif", std::string("MM\0*", 4) + U32(0x7FFFFFF0), Expect::Fail);
    add("TiffNoSignature", ".tif", "GIF89a" + Repeat(20, 0), Expect::Fail, nullptr,
        FileResult::Unsupported);
    // A directory with no entries and no successor: well placed and readable, but describing no
    // picture.
    add("TiffEmptyDirectory", ".tif", std::string("II*\0", 4) + U32(8) + U16(0) + U32(0),
        Expect::Fail, nullptr, FileResult::Corrupt);

    // PNG, WebP, HEIF (their fixtures' own refusals are in png_test.cpp,
    // webp_test.cpp): lying sizes, wrong signatures, files of another kind.
    add("PngDeclares100000Square", ".png", Fixture("../png/bomb-100000x100000.png"), Expect::Fail,
        kNoMemory, FileResult::OutOfMemory);
    add("PngDeclares10000SquareInSeventyBytes", ".png",
        Fixture("../png/bomb-10000x10000-grey1.png"), Expect::Fail, nullptr, FileResult::CutShort);
    // Within the sides a record may have, but gigabytes declared in a few
    // hundred bytes: refused for its length before any memory is asked for.
    add("PngDeclares65535SquareInAFewBytes", ".png", PngWithSize(65535, 65535), Expect::Fail,
        kTooShort, FileResult::CutShort);
    add("PngSignatureOnly", ".png", "\x89PNG\r\n\x1a\n", Expect::Fail);
    add("PngIsAGif", ".png", Fixture("gif_3x2.gif"), Expect::Fail);
    {
        std::string bad = Fixture("../png/rgb8-im.png");
        bad[40] ^= 0x55;  // inside a chunk: its CRC no longer matches
        add("PngChunkCrcWrong", ".png", bad, Expect::Either);
    }
    add("WebpCanvas100000Square", ".webp", Fixture("../webp/bomb-vp8x-100000x100000.webp"),
        Expect::Fail, kNoMemory, FileResult::OutOfMemory);
    add("WebpRiffOnly", ".webp", "RIFF" + U32(4) + "WEBP", Expect::Fail);
    add("WebpIsAJpeg", ".webp", Fixture("jpeg_cjpeg_101x50.jpg"), Expect::Fail);
    add("HeicIsAJpeg", ".heic", Fixture("jpeg_cjpeg_101x50.jpg"), Expect::Fail);
    // Box sizes are big-endian, so the constant is byte-reversed: U32 stores it as 00 00 00 14,
    // which is 20.
    add("HeicFtypOnly", ".heic", U32(0x14000000) + "ftypheic" + U32(0) + "mif1heic", Expect::Fail);
    add("HeicDeclares100000Square", ".heic", Fixture("../heif/bomb-ispe-100000x100000.heic"),
        Expect::Fail, kNoMemory, FileResult::OutOfMemory);
    add("AvifIsAPng", ".avif", Fixture("../png/rgb8-im.png"), Expect::Fail);

    // Camera RAW: files of another kind, a sensor declared far larger than
    // the file (refused before LibRaw unpacks anything).
    add("DngIsAJpeg", ".dng", Fixture("jpeg_cjpeg_101x50.jpg"), Expect::Fail);
    add("DngTiffHeaderOnly", ".dng", std::string("II*\0", 4) + U32(8), Expect::Fail);
    add("Nef60000SquareSensor", ".nef", Fixture("../../crashers/raw/dng-declares-60000-square.dng"),
        Expect::Fail);
    // The system's LibRaw aborts the process on these camera names.
    add("DngHasselbladModelPastLibRawBuffer", ".dng",
        Fixture("../../crashers/raw/hasselblad-model-past-libraw-buffer.dng"), Expect::Fail,
        nullptr, FileResult::Corrupt);
    return c;
}

class HostileReaders : public testenv::MirellTest {
  protected:
    void TearDown() override {
        // Disarms a fault that may still be pending when a test ends early, so that the clean-up
        // and the next test's allocations are not hit by it.
        platform::MemFailAt(0);
        image::ClearImage(rec_);
        MirellTest::TearDown();
    }

    // Reads the bytes as a file with the extension and checks the outcome.
    // Returns whether the read succeeded.
    bool ExpectClean(const std::string& ext, const std::string& bytes, Expect expect,
                     const char* message, const std::string& what,
                     std::optional<FileResult> code = std::nullopt) {
        SCOPED_TRACE(what);
        const std::string path = TempPath("hostile" + ext);
        fmttest::WriteBytes(path, bytes);
        // Earlier reads in the same test leave messages behind; without this a silent failure
        // could pass on an old one.
        messages.Clear();
        // Taken before the load and compared after ClearImage, so the difference is what the
        // reader itself lost. Nothing between the two points may keep a block.
        const long live = platform::MemLiveBlocks();
        FileResult result = FileResult::Ok;
        const bool ok = formats::LoadImage(path, rec_, true, &result);
        // The return value and the result code must tell the same story, whichever way the read
        // went.
        EXPECT_EQ(ok, result == FileResult::Ok);
        // A case marked Either may succeed, so the code is compared only after a failure.
        if (code && !ok) EXPECT_EQ(result, *code);
        if (expect == Expect::Fail) EXPECT_FALSE(ok);
        if (expect == Expect::Picture) EXPECT_TRUE(ok);
        // The ASSERTs in these helpers return from the helper alone, so the record is still
        // emptied and the block count still checked after a bad outcome.
        if (ok)
            ExpectWellFormed(ext != ".bmp");
        else
            ExpectEmptyWithReason();
        // Looked for after successes too, since several GIF cases give a picture with a warning.
        // The whole text must match, but other messages may stand beside it.
        if (message) {
            const auto texts = messages.Texts();
            EXPECT_NE(std::find(texts.begin(), texts.end(), message), texts.end())
                << "missing message: " << message;
        }
        image::ClearImage(rec_);
        EXPECT_EQ(platform::MemLiveBlocks(), live) << "memory blocks left behind";
        return ok;
    }

    void ExpectEmptyWithReason() {
        EXPECT_TRUE(rec_.Empty());
        EXPECT_EQ(rec_.backup, nullptr);
        EXPECT_EQ(rec_.header, nullptr);
        EXPECT_FALSE(messages.messages.empty()) << "a failed read must say why";
    }

    // The record's fields agree with its blocks and its header, and the spare
    // rows (and, except for BMP, whose fill bytes may reach the spare
    // columns, the spare columns) are black.
    void ExpectWellFormed(bool blackSpareColumns) {
        // The ASSERTs come first because the checks below divide, lock and index using these
        // fields.
        ASSERT_FALSE(rec_.Empty());
        ASSERT_NE(rec_.header, nullptr);
        ASSERT_NE(rec_.backup, nullptr);
        ASSERT_GT(rec_.width, 0);
        ASSERT_GT(rec_.height, 0);
        // Both sides are padded to multiples of four: a 101 × 50 picture gets a buffer of 104 ×
        // 52, and bufSize is 104 × 3 × 52 = 16224.
        EXPECT_EQ(rec_.bufWidth, image::RoundUp4(rec_.width));
        EXPECT_EQ(rec_.bufHeight, image::RoundUp4(rec_.height));
        // Computed in 64 bits so that an overflow in the reader's own arithmetic would show up as
        // a mismatch.
        ASSERT_EQ(std::int64_t(rec_.bufSize), std::int64_t(rec_.bufWidth) * 3 * rec_.bufHeight);
        ASSERT_GE(platform::MemSize(rec_.pixels), std::size_t(rec_.bufSize));
        EXPECT_EQ(platform::MemSize(rec_.backup), platform::MemSize(rec_.pixels));
        EXPECT_TRUE(rec_.srcPaletteSize == 0 || rec_.srcPaletteSize == 16 ||
                    rec_.srcPaletteSize == 256);
        // The 40-byte header is followed by four bytes for each source colour: 1064 bytes for 256
        // colours.
        EXPECT_GE(platform::MemSize(rec_.header), 40 + 4 * std::size_t(rec_.srcPaletteSize));
        EXPECT_EQ(rec_.display, nullptr);
        EXPECT_EQ(rec_.palette, nullptr);
        EXPECT_EQ(rec_.paletteBlock, nullptr);
        {
            platform::MemLockGuard<const std::uint8_t> h(rec_.header);
            const image::BitmapInfoHeader ih = image::ParseInfoHeader(h.get());
            EXPECT_EQ(ih.biSize, 40u);
            // The header describes the padded buffer, not the visible picture, and always as
            // uncompressed 24-bit.
            EXPECT_EQ(ih.biWidth, rec_.bufWidth);
            EXPECT_EQ(ih.biHeight, rec_.bufHeight);
            EXPECT_EQ(ih.biBitCount, 24);
            EXPECT_EQ(ih.biCompression, 0u);
            EXPECT_EQ(ih.biSizeImage, std::uint32_t(rec_.bufSize));
        }
        platform::MemLockGuard<const std::uint8_t> p(rec_.pixels);
        // The spare rows sit at the start of the block, before the picture's rows: the first two
        // for a height of 50.
        const std::size_t spareRowBytes =
            std::size_t(rec_.bufHeight - rec_.height) * image::RowBytes(rec_);
        EXPECT_TRUE(std::all_of(p.get(), p.get() + spareRowBytes, [](std::uint8_t b) {
            return b == 0;
        })) << "spare rows not black";
        if (!blackSpareColumns) return;
        for (int y = 0; y < rec_.height; ++y) {
            // Starts just right of the last visible pixel. For a width of 101 that leaves (104 -
            // 101) × 3 = 9 bytes in each row.
            const std::uint8_t* row = p.get() + image::PixelOffset(rec_, rec_.width, y);
            const std::size_t n = std::size_t(rec_.bufWidth - rec_.width) * 3;
            ASSERT_TRUE(std::all_of(row, row + n, [](std::uint8_t b) { return b == 0; }))
                << "spare columns not black in row " << y;
        }
    }

    image::ImageRecord rec_;
};

class HostileFile : public HostileReaders, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFile, FailsCleanlyOrGivesAWellFormedPicture) {
    const HostileCase& c = GetParam();
    ExpectClean(c.ext, c.bytes, c.expect, c.message, c.name, c.code);
}

INSTANTIATE_TEST_SUITE_P(Readers, HostileFile, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HostileCase>& i) {
                             return std::string(i.param.name);
                         });

// Colour indices past a short map or table read as black.
TEST_F(HostileReaders, IndicesPastTheColourMapReadAsBlack) {
    // The six map bytes give two colours, stored blue first, so index 1 is 40 50 60 and reads as
    // RGB 60 50 40. The second pixel's index is 200. Such a colour must come out black, not as
    // whatever lies behind the map.
    const std::string tga =
        MakeTga({.mapType = 1,
                 .type = 1,
                 .mapLength = 2,
                 .mapBits = 24,
                 .pixelBits = 8,
                 .rest = std::string("\x10\x20\x30\x40\x50\x60\x01\xC8\x00\x01", 10)});
    fmttest::WriteBytes(TempPath("p.tga"), tga);
    ASSERT_TRUE(formats::LoadImage(TempPath("p.tga"), rec_, false));
    EXPECT_EQ(testenv::PixelAt(rec_, 0, 0), MakeRgb(0x60, 0x50, 0x40));
    EXPECT_EQ(testenv::PixelAt(rec_, 1, 0), 0u);
    image::ClearImage(rec_);

    const std::string gif =
        MakeGif({.tableBits = 1, .w = 2, .h = 1, .data = PackLzw(2, {4, 3, 1, 5})});
    fmttest::WriteBytes(TempPath("p.gif"), gif);
    ASSERT_TRUE(formats::LoadImage(TempPath("p.gif"), rec_, false));
    EXPECT_EQ(testenv::PixelAt(rec_, 0, 0), 0u);
    EXPECT_EQ(testenv::PixelAt(rec_, 1, 0), MakeRgb(50, 225, 9));
}

// Every prefix of a valid small file of each format.
class TruncatedFile : public HostileReaders, public ::testing::WithParamInterface<const char*> {};

TEST_P(TruncatedFile, EveryPrefixFailsCleanlyOrReadsAPicture) {
    const std::string name = GetParam();
    const std::string whole = fmttest::Bytes(DataPath(name));
    ASSERT_FALSE(whole.empty()) << name;
    const std::string ext = name.substr(name.rfind('.'));
    // The whole file must load first; otherwise every prefix would fail for a reason that has
    // nothing to do with the cut.
    ASSERT_TRUE(ExpectClean(ext, whole, Expect::Picture, nullptr, name));
    // Starts with the empty file and ends one byte short of the whole.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        ExpectClean(ext, whole.substr(0, n), Expect::Either, nullptr,
                    name + " cut at " + std::to_string(n));
        // One broken prefix usually means hundreds, so the loop stops at the first and the trace
        // names its length.
        if (HasFailure()) return;
    }
}

// Small valid files by format name; every readable row of the format table
// must have some (EveryReadableFormatHasItsCases).
const std::map<std::string, std::vector<const char*>>& TruncationFixtures() {
    // Built on first use. The keys must equal the names in the format table, and each file must
    // load whole, as TruncatedFile demands before it starts cutting.
    static const std::map<std::string, std::vector<const char*>> m = {
        {"GIF",
         {"formats/gif_two_images_local_map.gif", "formats/gif_im_interlaced.gif",
          "formats/gif89a_comment_gce_6x4.gif"}},
        {"TGA",
         {"formats/tga_netpbm_rle_cmap.tga", "formats/tga_im_rle24_bottomup.tga",
          "formats/tga_netpbm_raw_grey.tga"}},
        {"JPEG",
         {"formats/jpeg_cjpeg_101x50.jpg", "formats/jpeg_cjpeg_progressive_101x50.jpg",
          "formats/jpeg_cjpeg_grey_101x50.jpg"}},
        {"BMP",
         {"bmp/rle8_im.bmp", "bmp/pal4_w9_rows8_netpbm.bmp", "bmp/os2_core12_pal8_netpbm.bmp",
          "bmp/rgb555_bitfields_im.bmp", "bmp/v5_header124_rgb24_im.bmp"}},
        {"TIFF",
         {"tiff/bilevel-ccitt-mh.tif", "tiff/palette4-lzw.tif", "tiff/grey4-odd-width.tif",
          "tiff/refused-deflate.tif"}},
        {"PNG", {"png/rgb8-adam7-im.png", "png/palette-trns-im.png", "png/rgba16-im.png"}},
        {"WEBP", {"webp/lossy-cwebp.webp", "webp/alpha-lossless-cwebp.webp"}},
        {"HEIF", {"heif/alpha-heifenc.heic"}},
        {"AVIF", {"heif/photo-heifenc.avif"}},
        {"RAW", {"raw/rggb-12bit.dng", "raw/gbrg-12bit-no-preview.dng"}},
    };
    return m;
}

// The fixtures of every row of the format table that has a reader.
std::vector<const char*> TruncationCases() {
    std::vector<const char*> out;
    for (const auto& row : formats::FormatTable()) {
        if (!row.reader) continue;
        // A format missing from the map is passed over without a word here;
        // EveryReadableFormatHasItsCases is what reports it.
        const auto it = TruncationFixtures().find(row.name);
        if (it != TruncationFixtures().end())
            out.insert(out.end(), it->second.begin(), it->second.end());
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Readers, TruncatedFile, ::testing::ValuesIn(TruncationCases()),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string n = i.param;
                             // Drops the folder and replaces what GoogleTest rejects:
                             // formats/gif_im_interlaced.gif becomes gif_im_interlaced_gif. Two
                             // fixtures that differ only in folder would collide.
                             n = n.substr(n.find('/') + 1);
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// A readable format without hostile cases or truncation fixtures would pass
// the tables above untested.
TEST(HostileTables, EveryReadableFormatHasItsCases) {
    std::map<std::string, int> hostile;
    for (const HostileCase& c : Cases()) {
        const formats::FormatRow* row = formats::FormatForExtension(c.ext);
        ASSERT_NE(row, nullptr) << c.name << ": " << c.ext << " names no format";
        // Counts by format row, so cases under different extensions of one format add up.
        ++hostile[row->name];
    }
    for (const auto& row : formats::FormatTable()) {
        if (!row.reader) continue;
        SCOPED_TRACE(row.name);
        // Indexing a missing name creates a zero count, which then fails the comparison.
        EXPECT_GT(hostile[row.name], 0) << "no hostile cases";
        const auto it = TruncationFixtures().find(row.name);
        ASSERT_NE(it, TruncationFixtures().end()) << "no truncation fixtures";
        for (const char* name : it->second)
            EXPECT_EQ(
                formats::FormatForExtension(std::string(name).substr(std::string(name).rfind('.'))),
                &row)
                << name;
    }
}

// Each allocation of a read failing, or coming back one byte short, in turn.
TEST_F(HostileReaders, EveryAllocationFailureIsReportedAndFreed) {
    const std::vector<std::string> files = {
        "formats/gif_two_images_local_map.gif", "formats/tga_netpbm_rle_cmap.tga",
        "formats/jpeg_cjpeg_101x50.jpg", "bmp/rle8_im.bmp", "bmp/rgb555_bitfields_im.bmp"};
    for (const std::string& name : files) {
        const std::string bytes = fmttest::Bytes(DataPath(name));
        const std::string ext = name.substr(name.rfind('.'));
        for (platform::MemFault kind : {platform::MemFault::Fail, platform::MemFault::Short}) {
            // Both kinds of fault are tried at the first eight allocations. A read that makes
            // fewer never meets the fault, which is why success is accepted below, provided the
            // record is well formed.
            for (int n = 1; n <= 8; ++n) {
                const std::string what = name +
                                         (kind == platform::MemFault::Fail ? " fail " : " short ") +
                                         std::to_string(n);
                const std::string path = TempPath("alloc" + ext);
                fmttest::WriteBytes(path, bytes);
                messages.Clear();
                const long live = platform::MemLiveBlocks();
                // Armed last, so that the count begins with the load and not with the test's own
                // file writing.
                platform::MemFailAt(n, kind);
                const bool ok = formats::LoadImage(path, rec_, true);
                // Disarmed at once, before the checks and the clean-up run, since an allocation
                // there could otherwise trip a fault the read never reached.
                platform::MemFailAt(0);
                if (ok) {
                    SCOPED_TRACE(what);
                    ExpectWellFormed(ext != ".bmp");
                } else {
                    SCOPED_TRACE(what);
                    ExpectEmptyWithReason();
                    const auto texts = messages.Texts();
                    // Whatever else is shown, a failure caused by memory must be reported as one.
                    EXPECT_NE(std::find(texts.begin(), texts.end(), kNoMemory), texts.end());
                }
                image::ClearImage(rec_);
                EXPECT_EQ(platform::MemLiveBlocks(), live) << what;
            }
        }
    }
}

// Files that once broke a reader under the fuzzers.
TEST_F(HostileReaders, CrashersFailCleanlyOrReadAPicture) {
    namespace fs = std::filesystem;
    // Folder names follow the fuzzers, not the extensions, so each is paired with the extension
    // under which its files are loaded, whatever they are called on disk.
    const std::pair<const char*, const char*> fuzzers[] = {{"bmp", ".bmp"},   {"gif", ".gif"},
                                                           {"targa", ".tga"}, {"jpeg", ".jpg"},
                                                           {"tiff", ".tif"},  {"heif", ".heic"}};
    int files = 0;
    for (const auto& [fuzzer, ext] : fuzzers) {
        const fs::path dir = fs::path(MIRELL_SOURCE_DIR) / "tests" / "crashers" / fuzzer;
        std::error_code ec;
        // The error-code form does not throw for a folder that is absent, and such a folder is
        // skipped.
        if (!fs::is_directory(dir, ec)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            // Passes over subfolders and hidden files, which are not test inputs.
            if (!entry.is_regular_file() || entry.path().filename().string()[0] == '.') continue;
            ExpectClean(ext, fmttest::Bytes(entry.path().string()), Expect::Either, nullptr,
                        entry.path().filename().string());
            ++files;
        }
    }
    // The folder is committed; finding nothing means the test looked in the wrong place.
    EXPECT_GE(files, 10);
}

}  // namespace
