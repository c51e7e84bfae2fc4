/*
 * Works out where and how large a picture lands on a page, prints it, and stores the chosen
 * placement. The position is held as a share of the page, so that one set of ratios serves both
 * the small preview and the printer. PlacedGeometry lays out the preview and turns an unresolved
 * ratio of -1 into a real one, DragImageRect keeps a moved picture on the page,
 * RatiosFromImageRect converts the result back, and PlacedPrintPage applies it at device
 * resolution. Normal printing ignores these settings and fits the picture to the page, or covers
 * the page when the device reports a bleed.
 */
#include "printing/placed_print.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/files.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "platform/workdir.h"
#include "printing/printer_system.h"

namespace printing {

namespace {

// Reads eight bytes, lowest first, whatever the host's byte order. memcpy then reinterprets the
// bits without alignment or aliasing trouble.
double GetF64(const std::uint8_t* p) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void PutF64(std::uint8_t* p, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) p[i] = std::uint8_t(bits >> (8 * i));
}

// Every value the dialog can store; anything else would only come from a
// damaged file and must not reach an integer conversion.
bool RatioOk(double v) { return std::isfinite(v) && v >= -1.0 && v <= 1.0; }
// The small tolerance lets through a limit such as 0.1 that picked up a rounding error in
// arithmetic.
bool SizeOk(double v) { return std::isfinite(v) && v >= 0.1 - 1e-9 && v <= 1.0 + 1e-9; }

}  // namespace

// Each field is taken on its own: a 20-byte block yields both ratios but no size. A field that is
// cut off or out of range keeps the value `s` already had, so the caller should fill in defaults
// first.
void ParsePlacedPrintSettings(const std::uint8_t* data, std::size_t size, PlacedPrintSettings& s) {
    if (size >= 8 && RatioOk(GetF64(data))) s.xRatio = GetF64(data);
    if (size >= 16 && RatioOk(GetF64(data + 8))) s.yRatio = GetF64(data + 8);
    if (size >= 24 && SizeOk(GetF64(data + 16))) s.size = GetF64(data + 16);
}

// False means that the file could not be read, and `s` is then unchanged. A short or damaged file
// still returns true, with whatever fields were usable.
bool LoadPlacedPrintSettings(PlacedPrintSettings& s) {
    std::string data;
    if (!platform::ReadWholeFile(platform::WorkFile(kPlacedPrintFile), data)) return false;
    ParsePlacedPrintSettings(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), s);
    return true;
}

void SerializePlacedPrintSettings(const PlacedPrintSettings& s,
                                  std::uint8_t out[kPlacedPrintFileBytes]) {
    PutF64(out, s.xRatio);
    PutF64(out + 8, s.yRatio);
    PutF64(out + 16, s.size);
}

bool SavePlacedPrintSettings(const PlacedPrintSettings& s) {
    std::uint8_t out[kPlacedPrintFileBytes];
    SerializePlacedPrintSettings(s, out);
    return platform::WriteWholeFile(platform::WorkFile(kPlacedPrintFile), out, sizeof out,
                                    platform::Links::Refuse);
}

void LoadPlacedPrintSize(PlacedPrintSettings& s) {
    // Only the width is loaded, so the reset keeps a height set earlier from staying in force
    // beside it.
    s.exact = {};
    s.exact.widthMm = platform::ReadSetting(platform::setting::kPlacedWidthMm);
}

void SavePlacedPrintSize(const PlacedPrintSettings& s) {
    platform::WriteSetting(platform::setting::kPlacedWidthMm, s.exact.widthMm);
}

// Takes the smaller of the two ratios so that the whole picture fits. A 4000×2000 picture on a
// 3000×2000 page gives 0.75 and 1, so it prints at 0.75 as 3000×1500. An empty page or picture
// gives 0.
double FitScale(int pageW, int pageH, int width, int height) {
    if (pageW <= 0 || pageH <= 0 || width <= 0 || height <= 0) return 0;
    const double byWidth = double(pageW) / width, byHeight = double(pageH) / height;
    double scale = byWidth < byHeight ? byWidth : byHeight;
    if (int(scale * width) > pageW) scale = double(pageW) / width;
    if (int(scale * height) > pageH) scale = double(pageH) / height;
    return scale;
}

double PlacedScale(int pageW, int pageH, int dpi, int width, int height,
                   const PlacedPrintSettings& s) {
    if (pageW <= 0 || pageH <= 0 || width <= 0 || height <= 0) return 0;
    // Without an exact size, or without a resolution to convert it, `size` is a share of the
    // largest scale that fits.
    if (!s.exact.Set() || dpi <= 0) return FitScale(pageW, pageH, width, height) * s.size;
    // Device dots per millimetre. At 254 dpi this is 10, so a width of 100 mm is 1000 dots, and a
    // picture 2000 pixels wide gets scale 0.5.
    const double perMm = dpi / kMmPerInch;
    double scale = 0;
    if (s.exact.widthMm > 0) scale = s.exact.widthMm * perMm / width;
    if (s.exact.heightMm > 0) {
        const double byHeight = s.exact.heightMm * perMm / height;
        // With both measures given the smaller scale wins, which keeps the proportions and stays
        // within both. The result is not limited to the page.
        if (scale == 0 || byHeight < scale) scale = byHeight;
    }
    return scale;
}

int PrintedPpi(int dpi, double scale) {
    // Written as !(scale > 0) so that a NaN is refused too.
    if (dpi <= 0 || !(scale > 0)) return 0;
    // The scale is device dots per picture pixel, so 600 dpi at scale 2 shows 300 picture pixels
    // per inch.
    const double ppi = dpi / scale;
    // The cap comes before the conversion, since a tiny scale could give a value too large for an
    // integer.
    return ppi >= 1e6 ? 1000000 : int(std::lround(ppi));
}

std::string PpiReadout(int ppi) { return "約 " + std::to_string(ppi) + " ppi"; }

bool NormalPrintPage(PrinterDevice& d, int pageW, int pageH, const image::ImageRecord& picture) {
    const int bleed = d.BleedPixels();
    if (bleed > 0 && picture.width > 0 && picture.height > 0 && pageW > 0 && pageH > 0) {
        const double fullW = pageW + 2.0 * bleed, fullH = pageH + 2.0 * bleed;
        // The larger ratio covers the page and its bleed, and the excess is cut off. A 1000×1500
        // page with bleed 12 needs 1024×1524; a 2048×3072 picture takes scale 0.5, becomes
        // 1024×1536 and starts at (-12, -18).
        const double scale = std::max(fullW / picture.width, fullH / picture.height);
        const double w = std::ceil(scale * picture.width), h = std::ceil(scale * picture.height);
        if (!BeginPrintPage(d)) return false;
        d.SetMapMode(MM_TEXT);
        d.SetStretchBltMode(COLORONCOLOR);
        // The offset is negative here, so floor moves outwards where a plain cast would move
        // inwards: -12.5 becomes -13, not -12, and the left and top bleed stay covered.
        PrintImageRecord(d, picture, int(std::floor((pageW - w) / 2)),
                         int(std::floor((pageH - h) / 2)), scale + 1e-9);
        EndPrintPage(d);
        return true;
    }
    const double scale = FitScale(pageW, pageH, picture.width, picture.height);
    if (!BeginPrintPage(d)) return false;
    d.SetMapMode(MM_TEXT);
    d.SetStretchBltMode(COLORONCOLOR);
    PrintImageRecord(d, picture, 0, 0, scale);
    const int w = int(scale * picture.width), h = int(scale * picture.height);
    // Frames the picture just inside its edge. LineTo leaves out its end point, but the next line
    // starts there, and the last one ends on the corner the first began with.
    d.MoveTo(0, 0);
    d.LineTo(w - 1, 0);
    d.LineTo(w - 1, h - 1);
    d.LineTo(0, h - 1);
    d.LineTo(0, 0);
    EndPrintPage(d);
    return true;
}

bool PlacedPrintPage(PrinterDevice& d, int pageW, int pageH, const image::ImageRecord& picture,
                     const PlacedPrintSettings& s) {
    // Exact sizes are converted with the horizontal resolution, and the one scale serves both
    // directions.
    const double scale =
        PlacedScale(pageW, pageH, d.LogPixelsX(), picture.width, picture.height, s);
    const int w = int(scale * picture.width), h = int(scale * picture.height);
    // Unresolved centring (no preview has placed it yet) centres on the page.
    const int x = s.xRatio == -1.0 ? (pageW - w) / 2 : int(pageW * s.xRatio);
    // A resolved ratio gives the top-left corner as a share of the page: 0.25 on a page 2000
    // pixels high puts the top at 500.
    const int y = s.yRatio == -1.0 ? (pageH - h) / 2 : int(pageH * s.yRatio);
    if (!BeginPrintPage(d)) return false;
    d.SetMapMode(MM_TEXT);
    d.SetStretchBltMode(COLORONCOLOR);
    PrintImageRecord(d, picture, x, y, scale);
    EndPrintPage(d);
    return true;
}

bool NormalPrintJob(const image::ImageRecord& picture, const std::function<void()>& beforePrint) {
    PrinterSystem* system = CurrentPrinterSystem();
    if (!system) {
        platform::AppMessage(kMsgNoPrinterDriver, platform::MsgIcon::Warning);
        return false;
    }
    PrintSettings s;
    LoadPrintSettings(s);
    std::unique_ptr<PrinterDevice> dc;
    // A false return ends the job without a message, and neither the settings nor beforePrint are
    // touched.
    if (!system->RunDialog(DialogForm::Print, s, dc)) return false;
    if (!dc) {
        platform::AppMessage(kMsgNoPrinterDriver, platform::MsgIcon::Warning);
        return false;
    }
    // Settings are saved only once the dialog has succeeded and a device exists; beforePrint then
    // runs ahead of the job itself.
    SavePrintSettings(s);
    if (beforePrint) beforePrint();
    // Must read the device before it is moved into PrintOnDevice below, which leaves `dc` null.
    SetPrinterPageSize(dc->HorzRes(), dc->VertRes(), dc->LogPixelsX());
    return PrintOnDevice(
        std::move(dc), DocumentName(PrintPath::Normal),
        [&](PrinterDevice& d, int w, int h) { NormalPrintPage(d, w, h, picture); },
        JobOptionsOf(PrintPath::Normal));
}

bool PlacedPrintJob(const image::ImageRecord& picture, const PlacedPrintSettings& s) {
    return RunPrintJob(PrintPath::Placed, [&](PrinterDevice& d, int w, int h) {
        PlacedPrintPage(d, w, h, picture, s);
    });
}

PlacedLayout PlacedGeometry(const Rect& box, int pageW, int pageH, int width, int height,
                            PlacedPrintSettings& s, int dpi) {
    PlacedLayout g;
    g.fit = FitPageToPreview(box, pageW, pageH);
    const Rect& P = g.fit.page;
    // An exact size is worked out in device pixels and then shrunk by the preview's scale.
    // Otherwise the picture is fitted straight to the preview's page.
    g.imageScale = s.exact.Set() && dpi > 0
                       ? PlacedScale(pageW, pageH, dpi, width, height, s) * g.fit.scale
                       : FitScale(P.Width(), P.Height(), width, height) * s.size;
    const int w = int(g.imageScale * width), h = int(g.imageScale * height);
    if (s.xRatio != -1.0) {
        g.image.left = P.left + int(P.Width() * s.xRatio);
    } else {
        // Centres the picture and stores the result in `s`, so later calls and the print use the
        // same place. A 300-pixel picture on a 400-pixel preview page starts at 50, ratio 0.125,
        // which is 250 on a page 2000 wide. On an empty page the ratio stays -1.
        const int i = (P.Width() - w) / 2;
        g.image.left = P.left + i;
        if (P.Width() > 0) s.xRatio = double(i) / P.Width();
    }
    g.image.right = g.image.left + w;
    if (s.yRatio != -1.0) {
        g.image.top = P.top + int(P.Height() * s.yRatio);
    } else {
        const int i = (P.Height() - h) / 2;
        g.image.top = P.top + i;
        if (P.Height() > 0) s.yRatio = double(i) / P.Height();
    }
    g.image.bottom = g.image.top + h;
    return g;
}

Rect DragImageRect(const Rect& image, const Rect& page, int dx, int dy) {
    const int w = image.Width(), h = image.Height();
    Rect r{image.left + dx, image.top + dy, 0, 0};
    // The far edge is tested first and the near edge last, so a picture larger than the page ends
    // up aligned left and top. With a page of 0..400, a 100-pixel picture dragged to 350 stops at
    // 300.
    if (r.left + w > page.right) r.left = page.right - w;
    if (r.left < page.left) r.left = page.left;
    if (r.top + h > page.bottom) r.top = page.bottom - h;
    if (r.top < page.top) r.top = page.top;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

// The reverse of the placing in PlacedGeometry: a left edge at 150 on a page from 50 to 450 gives
// 0.25. An empty page leaves the ratio as it was, avoiding a division by zero.
void RatiosFromImageRect(const Rect& image, const Rect& page, PlacedPrintSettings& s) {
    if (page.Width() > 0) s.xRatio = double(image.left - page.left) / page.Width();
    if (page.Height() > 0) s.yRatio = double(image.top - page.top) / page.Height();
}

}  // namespace printing
