// Papers and margins of home photo printing: the paper presets the printer
// setup and the print commands offer, and the margins kept for a printer in
// Mirell.INI (PRINTER.INF keeps the fixed DEVMODE layout, which has no room
// for them).
#pragma once

#include <string>
#include <vector>

namespace printing {

struct PaperPreset {
    const char* name;   // the print commands' --paper value
    const char* label;  // the printer setup's paper box
    int widthTenthMm;   // portrait
    int lengthTenthMm;
    int dmPaper;  // DMPAPER_* of the DEVMODE block, DMPAPER_USER with the size beside it
};
// L判, 2L判, はがき, KG, A4, A3, Letter, in that order.
const std::vector<PaperPreset>& PaperPresets();
// By --paper name; null for an unknown one.
const PaperPreset* FindPaperPreset(const std::string& name);
// "l|2l|kg|postcard|a4|a3|letter"
std::string PaperPresetNames();

// Millimetres, from each edge of the paper.
struct PageMargins {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const PageMargins&) const = default;
};
// One value for all four edges, or four separated by commas (left, top,
// right, bottom); each 0..50 mm. False for anything else.
bool ParseMargins(const std::string& text, PageMargins& out);

// The PDF file printer's margins when the user chose none: a home printer
// that gets the file cuts off what lies closer to the edge.
inline constexpr double kPdfDefaultMarginMm = 5.0;

// The margins the user chose in the printer properties for a printer
// (its device name), kept across sessions.
struct MarginChoice {
    bool chosen = false;  // false: the printer's own (hardware) margins
    PageMargins margins;
    bool borderless = false;  // "ﾌﾁなし": the paper's edge, where the printer can print there
};
MarginChoice LoadMarginChoice(const std::string& device);
void SaveMarginChoice(const std::string& device, const MarginChoice& choice);

}  // namespace printing
