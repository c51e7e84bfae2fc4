// Printing the current picture alone: as large as the page allows from the
// top-left corner with a thin frame (normal print), or at a chosen size and
// place (placed print, whose choice persists in PRNOUT.INF).
//
// PRNOUT.INF, 24 bytes: xRatio, yRatio, size, each a little-endian IEEE 754
// double.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "image/image_record.h"
#include "printing/device.h"
#include "printing/print_frame.h"

namespace printing {

inline constexpr const char* kPlacedPrintFile = "PRNOUT.INF";
inline constexpr std::size_t kPlacedPrintFileBytes = 24;

// An exact size on paper in millimetres. The picture keeps its proportions
// and fits inside widthMm × heightMm; a side of 0 follows the other one.
// Neither set: the percentage of the fitting size holds.
struct PrintedSize {
    double widthMm = 0;
    double heightMm = 0;
    bool Set() const { return widthMm > 0 || heightMm > 0; }
};

struct PlacedPrintSettings {
    // Left / top edge as a fraction of the page width / height; −1.0 centres.
    double xRatio = -1.0;
    double yRatio = -1.0;
    // Fraction of the largest size that fits the page, 0.10..1.00.
    double size = 0.9;
    // Kept in Mirell.INI, not in PRNOUT.INF (its 24 bytes stay as they are).
    PrintedSize exact;
};

inline constexpr double kMmPerInch = 25.4;
// Below this many picture pixels per inch of paper a print looks soft.
inline constexpr int kLowPrintPpi = 150;

// Reads the 24 bytes over `s`; a missing file keeps the defaults, a short one
// keeps what comes after its end. A value that could not have been saved
// (not finite, a ratio beyond ±1, a size outside 0.10..1.00) is not taken.
// False when the file could not be opened.
bool LoadPlacedPrintSettings(PlacedPrintSettings& s);
void ParsePlacedPrintSettings(const std::uint8_t* data, std::size_t size, PlacedPrintSettings& s);
bool SavePlacedPrintSettings(const PlacedPrintSettings& s);
// The exact size (the width; the height follows the picture) in Mirell.INI.
void LoadPlacedPrintSize(PlacedPrintSettings& s);
void SavePlacedPrintSize(const PlacedPrintSettings& s);
void SerializePlacedPrintSettings(const PlacedPrintSettings& s,
                                  std::uint8_t out[kPlacedPrintFileBytes]);

// The largest scale at which a width × height picture fits the page, kept
// so that the truncated size never exceeds the page. 0 for an empty picture
// or page.
double FitScale(int pageW, int pageH, int width, int height);

// Device pixels per picture pixel of a placed print on a device of `dpi`:
// the exact size when one is set (and the resolution known), else size × the
// fitting scale. 0 for an empty picture or page.
double PlacedScale(int pageW, int pageH, int dpi, int width, int height,
                   const PlacedPrintSettings& s);
// The picture's pixels per inch of paper at `scale` device pixels per
// picture pixel, rounded; 0 when unknown.
int PrintedPpi(int dpi, double scale);
// "約 312 ppi" for the placed-print dialog.
std::string PpiReadout(int ppi);

// One page: the picture at (0, 0) fitted to the page, framed with the
// device's default pen. On a borderless device the picture fills the paper
// instead, centred, cut at the edges and reaching the bleed past them,
// without a frame. False when the page could not be started.
bool NormalPrintPage(PrinterDevice& device, int pageW, int pageH,
                     const image::ImageRecord& picture);
// One page: the picture at (pageW × xRatio, pageH × yRatio) at its exact
// size, else at size × the fitting scale, unframed. Ratios must already be resolved (no −1.0 left:
// PlacedGeometry does that).
bool PlacedPrintPage(PrinterDevice& device, int pageW, int pageH, const image::ImageRecord& picture,
                     const PlacedPrintSettings& s);

// The normal print command after its pre-step: the full print dialog on the
// saved choice; on OK with a device the choice is saved, `beforePrint` runs
// (status line), the page size is taken from the device and the page printed
// as the job "Mirell". A dialog without a device shows the driver message.
// False when nothing was printed.
bool NormalPrintJob(const image::ImageRecord& picture,
                    const std::function<void()>& beforePrint = {});
// One placed page as the job "Mirell 印刷" on the job's printer.
bool PlacedPrintJob(const image::ImageRecord& picture, const PlacedPrintSettings& s);

// The placed-print preview: the page inside the preview box, the picture's
// rectangle on it and its preview scale. Centring (−1.0) is resolved into
// the ratio of the centred place in the preview, stored back into `s`. An
// exact size needs the device's resolution `dpi` (0: the percentage holds).
struct PlacedLayout {
    PreviewFit fit;
    Rect image;
    double imageScale = 0;
};
PlacedLayout PlacedGeometry(const Rect& box, int pageW, int pageH, int width, int height,
                            PlacedPrintSettings& s, int dpi = 0);

// The picture's rectangle moved by (dx, dy) and kept inside the page: pushed
// past an edge it lies flush with that edge, its size unchanged.
Rect DragImageRect(const Rect& image, const Rect& page, int dx, int dy);
// The ratios of a rectangle's place on the page (after a drag).
void RatiosFromImageRect(const Rect& image, const Rect& page, PlacedPrintSettings& s);

}  // namespace printing
