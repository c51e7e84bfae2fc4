// The printer device: the short list of drawing operations every page
// routine issues, in the manner of a GDI printer device context. Page
// routines are plain functions of a device and a page size; the device on a
// real printer, a PDF file or a raster page for previews and tests lies
// behind this class, so no page routine ever sees the toolkit.
//
// Coordinates are device pixels (mapping mode MM_TEXT): x to the right, y
// downwards, (0, 0) the top-left corner of the printable area. As in GDI,
// rectangles and ellipses cover left..right−1 and top..bottom−1, and a line
// leaves out its end point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/bitmap_header.h"
#include "image/log_font.h"

namespace printing {

// 0x00BBGGRR, red in the lowest byte (as image/document.h's ColorRef).
using Colour = std::uint32_t;

// The 60-byte logical font of CALENDER.INF and REPORT.INF (image/log_font.h).
using image::DefaultLogFont;
using image::FaceNameOf;
using image::kLogFontBytes;
using image::LOGFONTA;
using image::ParseLogFont;
using image::SerializeLogFont;
using image::SetFaceName;

inline constexpr int FW_LIGHT = 300;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_SEMIBOLD = 600;
inline constexpr int FW_BOLD = 700;
inline constexpr std::uint8_t SHIFTJIS_CHARSET = 128;
inline constexpr std::uint8_t FIXED_PITCH = 1;
inline constexpr std::uint8_t VARIABLE_PITCH = 2;
inline constexpr std::uint8_t FF_ROMAN = 0x10;
inline constexpr std::uint8_t FF_SWISS = 0x20;
inline constexpr std::uint8_t FF_MODERN = 0x30;
inline constexpr std::uint8_t FF_SCRIPT = 0x40;
inline constexpr std::uint8_t FF_DECORATIVE = 0x50;

// Mapping and stretch modes.
inline constexpr int MM_TEXT = 1;
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Text alignment (SetTextAlign): horizontal and vertical parts or-ed.
inline constexpr unsigned TA_LEFT = 0;
inline constexpr unsigned TA_RIGHT = 2;
inline constexpr unsigned TA_CENTER = 6;
inline constexpr unsigned TA_TOP = 0;
inline constexpr unsigned TA_BOTTOM = 8;
inline constexpr unsigned TA_BASELINE = 24;

// DrawText format flags.
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;  // single line only
inline constexpr unsigned DT_BOTTOM = 0x8;   // single line only
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_CALCRECT = 0x400;

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    bool operator==(const Size&) const = default;
};

// A solid pen (width 0 or 1: one pixel) or no pen at all.
struct Pen {
    bool null = false;
    int width = 1;
    Colour colour = 0;
};
// A solid brush or no brush (hollow).
struct Brush {
    bool null = false;
    Colour colour = 0xFFFFFF;
};

// A picture on its way to a page (`PrintImageRecord`): an uncompressed
// 24-bit DIB and the source rectangle, as StretchDIBits takes them.
// `icc` is the picture's colour profile (null or empty: sRGB).
struct PagePicture {
    const std::uint8_t* bits = nullptr;
    std::size_t bytes = 0;
    image::BitmapInfoHeader header;
    int xSrc = 0, ySrc = 0, wSrc = 0, hSrc = 0;
    const std::vector<std::uint8_t>* icc = nullptr;
};

class PrinterDevice {
  public:
    virtual ~PrinterDevice() = default;

    // --- job (the print frame's business, not the page routines') ---
    // Printable area in device pixels (GetDeviceCaps HORZRES / VERTRES).
    virtual int HorzRes() const = 0;
    virtual int VertRes() const = 0;
    // Device resolution in dots per inch (LOGPIXELSX / LOGPIXELSY).
    virtual int LogPixelsX() const = 0;
    virtual int LogPixelsY() const = 0;
    // A borderless print ("ﾌﾁなし"): how many device pixels past the paper's
    // edge a picture that fills the page reaches, so that no white line
    // shows where the paper moved a little. 0 on a page with margins.
    virtual int BleedPixels() const { return 0; }
    // Negative on failure, as StartDoc.
    virtual int StartDoc(const std::string& docName) = 0;
    virtual int EndDoc() = 0;

    // --- pages ---
    // Negative on failure.
    virtual int StartPage() = 0;
    virtual int EndPage() = 0;

    // --- modes ---
    // Returns the previous mode, 0 when the mode is not supported (only MM_TEXT is).
    virtual int SetMapMode(int mode) = 0;
    // Returns the previous mode. COLORONCOLOR and the two others take the
    // nearest source pixel; HALFTONE averages.
    virtual int SetStretchBltMode(int mode) = 0;

    // Stretches the source rectangle of an uncompressed 24-bit DIB (rows of
    // biWidth × 3 bytes rounded up to 4, bottom-up for a positive biHeight)
    // onto the destination rectangle; DIB_RGB_COLORS, SRCCOPY. As in GDI,
    // ySrc counts rows from the bottom of a bottom-up DIB. The source is cut
    // to the bitmap. Returns the number of source rows drawn, 0 when nothing
    // was (a header other than 24-bit uncompressed, `bitsBytes` short of what
    // it describes, or an empty rectangle).
    virtual int StretchDIBits(int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc,
                              int wSrc, int hSrc, const std::uint8_t* bits, std::size_t bitsBytes,
                              const image::BitmapInfoHeader& header) = 0;

    // Puts a picture on the page over the destination rectangle. A device
    // that writes a document (a printer, a PDF file) may reduce it to its
    // printed size and hold each distinct picture once; by default the
    // source is stretched as StretchDIBits does.
    virtual int DrawPicture(int xDest, int yDest, int wDest, int hDest, const PagePicture& p) {
        return StretchDIBits(xDest, yDest, wDest, hDest, p.xSrc, p.ySrc, p.wSrc, p.hSrc, p.bits,
                             p.bytes, p.header);
    }

    // --- text ---
    // Selects a font made from the fields (CreateFontIndirect + SelectObject).
    virtual void SelectFont(const LOGFONTA& font) = 0;
    virtual Colour SetTextColor(Colour c) = 0;
    virtual unsigned SetTextAlign(unsigned align) = 0;
    virtual int SetBkMode(int mode) = 0;
    // Text is UTF-8.
    virtual bool TextOut(int x, int y, const std::string& text) = 0;
    // Lines break at CR LF / LF (and, with DT_WORDBREAK, where the rectangle
    // is full). Returns the height of the text; with DT_CALCRECT nothing is
    // drawn and `rect` receives the bounds.
    virtual int DrawText(const std::string& text, Rect& rect, unsigned format) = 0;
    // Width and cell height of a single line.
    virtual Size GetTextExtent(const std::string& text) = 0;

    // --- lines and shapes ---
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    // Corners are quarters of an ellipse of cornerW × cornerH.
    virtual void RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH) = 0;
    // Return what was selected before. The defaults of a fresh device are a
    // black one-pixel pen and a white brush.
    virtual Pen SelectPen(const Pen& pen) = 0;
    virtual Brush SelectBrush(const Brush& brush) = 0;
};

}  // namespace printing
