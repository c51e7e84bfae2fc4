// The saved printer choice: a DEVMODE-style block (paper, orientation,
// copies and the driver's private bytes) and a DEVNAMES-style block (driver,
// device and output port), kept byte for byte in PRINTER.INF:
//
//   u32 N1 | N1 bytes DEVMODE block | u32 N2 | N2 bytes DEVNAMES block
//
// Blocks may be longer than their structures; the surplus is carried
// unchanged. The strings of both blocks are the system's bytes (queue names
// and file paths), not Shift-JIS.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace printing {

inline constexpr const char* kPrinterFile = "PRINTER.INF";

// DEVMODEA, the public layout of the 32-bit platform (spec version 0x0401).
namespace devmode {
inline constexpr std::size_t kDeviceName = 0;      // 32 bytes
inline constexpr std::size_t kSpecVersion = 32;    // u16
inline constexpr std::size_t kDriverVersion = 34;  // u16
inline constexpr std::size_t kSize = 36;           // u16: bytes of the public part
inline constexpr std::size_t kDriverExtra = 38;    // u16: private bytes after it
inline constexpr std::size_t kFields = 40;         // u32: DM_* bits of valid fields
inline constexpr std::size_t kOrientation = 44;    // s16
inline constexpr std::size_t kPaperSize = 46;      // s16: DMPAPER_*
inline constexpr std::size_t kPaperLength = 48;    // s16: tenths of a millimetre
inline constexpr std::size_t kPaperWidth = 50;     // s16
inline constexpr std::size_t kScale = 52;          // s16
inline constexpr std::size_t kCopies = 54;         // s16
inline constexpr std::size_t kDefaultSource = 56;  // s16
inline constexpr std::size_t kPrintQuality = 58;   // s16: dpi, or a negative DMRES_*
inline constexpr std::size_t kColor = 60;          // s16: 1 monochrome, 2 colour
inline constexpr std::size_t kDuplex = 62;         // s16: 1 simplex, 2 long edge, 3 short edge
inline constexpr std::size_t kYResolution = 64;    // s16
inline constexpr std::size_t kTTOption = 66;       // s16
inline constexpr std::size_t kCollate = 68;        // s16
inline constexpr std::size_t kFormName = 70;       // 32 bytes
inline constexpr std::size_t kLogPixels = 102;     // u16
inline constexpr std::size_t kBitsPerPel = 104;    // u32
inline constexpr std::size_t kPelsWidth = 108;
inline constexpr std::size_t kPelsHeight = 112;
inline constexpr std::size_t kDisplayFlags = 116;
inline constexpr std::size_t kDisplayFrequency = 120;
inline constexpr std::size_t kICMMethod = 124;
inline constexpr std::size_t kICMIntent = 128;
inline constexpr std::size_t kMediaType = 132;
inline constexpr std::size_t kDitherType = 136;
inline constexpr std::size_t kReserved1 = 140;
inline constexpr std::size_t kReserved2 = 144;
inline constexpr std::size_t kStructBytes = 148;
inline constexpr std::uint16_t kSpecVersionValue = 0x0401;

inline constexpr std::uint32_t DM_ORIENTATION = 0x1;
inline constexpr std::uint32_t DM_PAPERSIZE = 0x2;
inline constexpr std::uint32_t DM_PAPERLENGTH = 0x4;
inline constexpr std::uint32_t DM_PAPERWIDTH = 0x8;
inline constexpr std::uint32_t DM_COPIES = 0x100;
inline constexpr std::uint32_t DM_PRINTQUALITY = 0x400;
inline constexpr std::uint32_t DM_COLOR = 0x800;
inline constexpr std::uint32_t DM_DUPLEX = 0x1000;
inline constexpr std::uint32_t DM_YRESOLUTION = 0x2000;
inline constexpr std::uint32_t DM_COLLATE = 0x8000;
inline constexpr std::uint32_t DM_FORMNAME = 0x10000;

inline constexpr int DMORIENT_PORTRAIT = 1;
inline constexpr int DMORIENT_LANDSCAPE = 2;

inline constexpr int DMPAPER_LETTER = 1;
inline constexpr int DMPAPER_LEGAL = 5;
inline constexpr int DMPAPER_A3 = 8;
inline constexpr int DMPAPER_A4 = 9;
inline constexpr int DMPAPER_A5 = 11;
inline constexpr int DMPAPER_B4 = 12;  // JIS B4
inline constexpr int DMPAPER_B5 = 13;  // JIS B5
inline constexpr int DMPAPER_JAPANESE_POSTCARD = 43;
inline constexpr int DMPAPER_A6 = 70;
inline constexpr int DMPAPER_USER = 256;
}  // namespace devmode

// DEVNAMES: four u16 (driver, device and output offsets in bytes from the
// block's start, and the default flag), then NUL-terminated strings.
namespace devnames {
inline constexpr std::size_t kDriverOffset = 0;
inline constexpr std::size_t kDeviceOffset = 2;
inline constexpr std::size_t kOutputOffset = 4;
inline constexpr std::size_t kDefault = 6;
inline constexpr std::size_t kHeaderBytes = 8;
inline constexpr std::uint16_t DN_DEFAULTPRN = 0x0001;
}  // namespace devnames

// The holder of the two blocks (the PRINTDLG record's hDevMode/hDevNames).
struct PrintSettings {
    std::vector<std::uint8_t> devMode;
    std::vector<std::uint8_t> devNames;
    bool Empty() const { return devMode.empty() && devNames.empty(); }
    bool operator==(const PrintSettings&) const = default;
};

// What the system needs of a printer, decoded from or encoded into the blocks.
struct PrinterChoice {
    std::string driver;  // "CUPS" for a system queue, kPdfDriver for the PDF file printer
    std::string device;  // queue name
    std::string port;    // device URI, or the output file of the PDF printer
    bool isDefault = false;
    int orientation = devmode::DMORIENT_PORTRAIT;
    int paperSize = devmode::DMPAPER_A4;
    int paperLength = 0;  // tenths of a millimetre, for DMPAPER_USER
    int paperWidth = 0;
    int copies = 1;
    int resolution = 0;  // dpi, 0 = the device's own
    int color = 0;       // 0 unknown, 1 monochrome, 2 colour
    int duplex = 0;      // 0 unknown, 1..3
};

inline constexpr const char* kPdfDriver = "Mirell PDF";
// The PDF file printer's device name: a space keeps it apart from any queue.
inline constexpr const char* kPdfDevice = "PDF ﾌｧｲﾙ";

// The printer of a system without printer queues: the PDF file printer, A4
// portrait, in colour, writing to a file chosen when a job prints (no port).
PrinterChoice PdfStandIn();

// Reads PRINTER.INF into the holder. False, leaving it untouched, when the
// file cannot be opened. A short file is not an error: each block holds what
// could be read of it, zero-filled to its stated length (lengths beyond the
// file's size are cut to it).
bool LoadPrintSettings(PrintSettings& settings);
// The same from the file's bytes.
void ParsePrintSettings(const std::uint8_t* data, std::size_t size, PrintSettings& settings);
// Writes PRINTER.INF whole. False when it could not be written (the file in
// place is kept).
bool SavePrintSettings(const PrintSettings& settings);

// The strings and options of the blocks. False when the blocks are too short
// or malformed for a device name to be read.
bool DecodePrinterChoice(const PrintSettings& settings, PrinterChoice& choice);
// Blocks for a choice. When `base` is for the same driver and device, its
// blocks are updated in place so that private and surplus bytes survive
// (the DEVNAMES block is kept as it is when its strings are unchanged);
// otherwise fresh blocks of the structures' own sizes are made.
PrintSettings EncodePrinterChoice(const PrinterChoice& choice, const PrintSettings* base = nullptr);

}  // namespace printing
