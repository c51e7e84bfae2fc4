/*
 * Moves a printer choice between three forms: the bytes of PRINTER.INF, the two raw blocks of
 * PrintSettings, and the plain fields of PrinterChoice. Loading splits the file into blocks
 * without looking inside them, and saving writes them back with their lengths. Decoding and
 * encoding then work on the blocks alone, through helpers that check offsets against the block's
 * real size. Encoding decodes its base first, to decide how much of the old blocks can be carried
 * over.
 */
#include "printing/print_settings.h"

#include <algorithm>
#include <cstring>

#include "image/bitmap_header.h"
#include "platform/files.h"
#include "platform/workdir.h"

namespace printing {

namespace {

// A bounded reader over the file's bytes.
struct Cursor {
    const std::uint8_t* p;
    std::size_t size;
    std::size_t pos = 0;
    std::size_t Remaining() const { return size - pos; }
    // Bytes missing at the end of the file count as zero, so reading a length at the very end
    // gives 0 and an empty block.
    std::uint32_t U32() {
        std::uint8_t b[4] = {};
        std::size_t n = std::min<std::size_t>(4, Remaining());
        if (n) std::memcpy(b, p + pos, n);
        pos += n;
        return image::GetU32(b);
    }
    // The result can be longer than what was left to read. In a 60-byte file stating a first block
    // of 100, the block gets 60 bytes: 56 from the file and 4 zeros. The next length then reads as
    // 0.
    std::vector<std::uint8_t> Block(std::uint32_t stated) {
        // A corrupt length must not make us allocate gigabytes: no block can
        // be longer than the file that holds it.
        std::vector<std::uint8_t> v(std::min<std::size_t>(stated, size), 0);
        std::size_t n = std::min(v.size(), Remaining());
        if (n) std::memcpy(v.data(), p + pos, n);
        pos += n;
        return v;
    }
};

// A field outside the block reads as 0. The cast restores the sign, so 0xFFFC comes back as -4.
std::int16_t GetS16(const std::vector<std::uint8_t>& b, std::size_t off) {
    return off + 2 <= b.size() ? std::int16_t(image::GetU16(b.data() + off)) : 0;
}
// A field that does not fit in the block is dropped; the block never grows.
void PutS16(std::vector<std::uint8_t>& b, std::size_t off, int v) {
    if (off + 2 <= b.size()) image::PutU16(b.data() + off, std::uint16_t(v));
}
std::uint32_t GetU32(const std::vector<std::uint8_t>& b, std::size_t off) {
    return off + 4 <= b.size() ? image::GetU32(b.data() + off) : 0;
}
void PutU32(std::vector<std::uint8_t>& b, std::size_t off, std::uint32_t v) {
    if (off + 4 <= b.size()) image::PutU32(b.data() + off, v);
}

// The NUL-terminated string at `off`, never reading past the block.
std::string StringAt(const std::vector<std::uint8_t>& b, std::size_t off, std::size_t limit) {
    if (off >= b.size()) return {};
    std::size_t end = std::min(b.size(), off + limit);
    std::size_t n = 0;
    while (off + n < end && b[off + n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(b.data() + off), n);
}

// Each offset is the block's size just before its string is appended. For "CUPS", "Lab" and an
// empty port the offsets are 8, 13 and 17, and the block ends at 18 bytes.
std::vector<std::uint8_t> MakeDevNames(const PrinterChoice& c) {
    using namespace devnames;
    std::vector<std::uint8_t> b(kHeaderBytes);
    auto add = [&](std::size_t field, const std::string& s) {
        image::PutU16(b.data() + field, std::uint16_t(b.size()));
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    };
    add(kDriverOffset, c.driver);
    add(kDeviceOffset, c.device);
    add(kOutputOffset, c.port);
    image::PutU16(b.data() + kDefault, c.isDefault ? DN_DEFAULTPRN : 0);
    return b;
}

}  // namespace

void ParsePrintSettings(const std::uint8_t* data, std::size_t size, PrintSettings& settings) {
    Cursor c{data, size};
    std::uint32_t n1 = c.U32();
    settings.devMode = c.Block(n1);
    std::uint32_t n2 = c.U32();
    settings.devNames = c.Block(n2);
}

bool LoadPrintSettings(PrintSettings& settings) {
    std::string data;
    if (!platform::ReadWholeFile(platform::WorkFile(kPrinterFile), data)) return false;
    ParsePrintSettings(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), settings);
    return true;
}

bool SavePrintSettings(const PrintSettings& settings) {
    // The 8 is for the two length words. With blocks of 148 and 18 bytes the file takes 174: the
    // second length lies at 152 and its block at 156.
    std::vector<std::uint8_t> out(8 + settings.devMode.size() + settings.devNames.size());
    image::PutU32(out.data(), std::uint32_t(settings.devMode.size()));
    std::copy(settings.devMode.begin(), settings.devMode.end(), out.begin() + 4);
    std::size_t at = 4 + settings.devMode.size();
    image::PutU32(out.data() + at, std::uint32_t(settings.devNames.size()));
    std::copy(settings.devNames.begin(), settings.devNames.end(), out.begin() + at + 4);
    return platform::WriteWholeFile(platform::WorkFile(kPrinterFile), out.data(), out.size(),
                                    platform::Links::Refuse);
}

bool DecodePrinterChoice(const PrintSettings& s, PrinterChoice& c) {
    using namespace devnames;
    // Options whose DM_* bit is clear keep these defaults. The reset also happens when the call
    // then fails.
    c = PrinterChoice{};
    const auto& n = s.devNames;
    // The header reads below are unchecked and rely on this test.
    if (n.size() < kHeaderBytes) return false;
    const std::size_t limit = n.size();
    c.driver = StringAt(n, image::GetU16(n.data() + kDriverOffset), limit);
    c.device = StringAt(n, image::GetU16(n.data() + kDeviceOffset), limit);
    c.port = StringAt(n, image::GetU16(n.data() + kOutputOffset), limit);
    c.isDefault = (image::GetU16(n.data() + kDefault) & DN_DEFAULTPRN) != 0;
    // The name at the head of the DEVMODE block serves when the DEVNAMES block yields none.
    if (c.device.empty()) c.device = StringAt(s.devMode, devmode::kDeviceName, 32);
    if (c.device.empty()) return false;

    using namespace devmode;
    const auto& m = s.devMode;
    const std::uint32_t fields = GetU32(m, kFields);
    if ((fields & DM_ORIENTATION) && GetS16(m, kOrientation) == DMORIENT_LANDSCAPE)
        c.orientation = DMORIENT_LANDSCAPE;
    if (fields & DM_PAPERSIZE) c.paperSize = GetS16(m, kPaperSize);
    if (fields & DM_PAPERLENGTH) c.paperLength = GetS16(m, kPaperLength);
    if (fields & DM_PAPERWIDTH) c.paperWidth = GetS16(m, kPaperWidth);
    if (fields & DM_COPIES) c.copies = std::max<int>(1, GetS16(m, kCopies));
    // A negative DMRES_* quality is no dpi figure and becomes 0, the device's own resolution. The
    // print quality is asked only when the vertical resolution gave nothing.
    if (fields & DM_YRESOLUTION) c.resolution = std::max<int>(0, GetS16(m, kYResolution));
    if (!c.resolution && (fields & DM_PRINTQUALITY))
        c.resolution = std::max<int>(0, GetS16(m, kPrintQuality));
    if (fields & DM_COLOR) c.color = GetS16(m, kColor);
    if (fields & DM_DUPLEX) c.duplex = GetS16(m, kDuplex);
    return true;
}

PrintSettings EncodePrinterChoice(const PrinterChoice& c, const PrintSettings* base) {
    using namespace devmode;
    PrintSettings s;
    PrinterChoice old;
    // The port plays no part here: the same printer with another output keeps its DEVMODE block. A
    // base shorter than the public structure is not reused.
    const bool same = base && DecodePrinterChoice(*base, old) && old.driver == c.driver &&
                      old.device == c.device && base->devMode.size() >= kStructBytes;
    if (same) {
        s.devMode = base->devMode;
    } else {
        s.devMode.assign(kStructBytes, 0);
        image::PutU16(s.devMode.data() + kSpecVersion, kSpecVersionValue);
        image::PutU16(s.devMode.data() + kSize, std::uint16_t(kStructBytes));
    }
    auto& m = s.devMode;
    // At most 31 bytes are copied into the zeroed 32-byte field, which leaves a NUL at the end.
    if (!same)
        std::memcpy(m.data() + kDeviceName, c.device.data(),
                    std::min<std::size_t>(c.device.size(), 31));
    std::uint32_t fields = GetU32(m, kFields);
    fields |= DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
    PutS16(m, kOrientation, c.orientation);
    PutS16(m, kPaperSize, c.paperSize);
    PutS16(m, kCopies, c.copies);
    if (c.paperSize == DMPAPER_USER) {
        fields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        PutS16(m, kPaperLength, c.paperLength);
        PutS16(m, kPaperWidth, c.paperWidth);
    } else {
        // The old lengths stay in the block, but with their bits cleared decoding ignores them.
        fields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
    }
    // Zero leaves the base's fields and bits alone, so a DMRES_* quality, which decodes to 0,
    // survives. Colour and duplex follow the same rule below.
    if (c.resolution > 0) {
        fields |= DM_PRINTQUALITY | DM_YRESOLUTION;
        PutS16(m, kPrintQuality, c.resolution);
        PutS16(m, kYResolution, c.resolution);
    }
    if (c.color) {
        fields |= DM_COLOR;
        PutS16(m, kColor, c.color);
    }
    if (c.duplex) {
        fields |= DM_DUPLEX;
        PutS16(m, kDuplex, c.duplex);
    }
    PutU32(m, kFields, fields);

    s.devNames = MakeDevNames(c);
    if (same) {
        PrinterChoice oldNames;
        // The empty DEVMODE block rules out the fallback device name, so the comparison sees only
        // what the DEVNAMES block itself says.
        PrintSettings namesOnly{{}, base->devNames};
        if (DecodePrinterChoice(namesOnly, oldNames) && oldNames.driver == c.driver &&
            oldNames.device == c.device && oldNames.port == c.port &&
            oldNames.isDefault == c.isDefault)
            s.devNames = base->devNames;
    }
    return s;
}

PrinterChoice PdfStandIn() {
    PrinterChoice c;
    c.driver = kPdfDriver;
    c.device = kPdfDevice;
    c.isDefault = true;
    c.color = 2;
    return c;
}

}  // namespace printing
