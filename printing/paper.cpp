/*
 * Keeps the table of paper presets, reads margins typed as text, and stores the margins chosen for
 * a printer. A stored choice takes one of eight numbered slots, each pairing a device name with a
 * value string, and both loading and saving find the slot by scanning the names. Values are
 * written as whole tenths of a millimetre, and a string that does not match that format loads as
 * the unchosen default.
 */
#include "printing/paper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/settings.h"
#include "printing/print_settings.h"

namespace printing {

const std::vector<PaperPreset>& PaperPresets() {
    // Built once, on the first call, and kept until the program ends, so the pointers
    // FindPaperPreset hands out stay valid. Sizes are in tenths of a millimetre: 890 is 89 mm.
    static const std::vector<PaperPreset> presets = {
        {"l", "L判 (89×127 mm)", 890, 1270, devmode::DMPAPER_USER},
        {"2l", "2L判 (127×178 mm)", 1270, 1780, devmode::DMPAPER_USER},
        {"postcard", "はがき (100×148 mm)", 1000, 1480, devmode::DMPAPER_JAPANESE_POSTCARD},
        {"kg", "KG (102×152 mm)", 1016, 1524, devmode::DMPAPER_USER},
        {"a4", "A4 (210×297 mm)", 2100, 2970, devmode::DMPAPER_A4},
        {"a3", "A3 (297×420 mm)", 2970, 4200, devmode::DMPAPER_A3},
        {"letter", "Letter (8.5×11 in)", 2159, 2794, devmode::DMPAPER_LETTER},
    };
    return presets;
}

const PaperPreset* FindPaperPreset(const std::string& name) {
    for (const PaperPreset& p : PaperPresets())
        if (name == p.name) return &p;
    return nullptr;
}

std::string PaperPresetNames() {
    std::string out;
    // The bar goes in front of a name only once `out` holds something, so none leads or trails.
    // The names follow the table's order.
    for (const PaperPreset& p : PaperPresets())
        out += (out.empty() ? "" : "|") + std::string(p.name);
    return out;
}

namespace {

bool ParseMillimetres(const std::string& s, double& out) {
    if (s.empty() || s.size() > 8) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod must consume the whole text, so "5mm" fails. It also accepts "nan" and "inf", which
    // isfinite turns away.
    if (end != s.c_str() + s.size() || !std::isfinite(v) || v < 0 || v > 50) return false;
    // strtod skips leading blanks and takes a sign, so these are refused by hand; "-0" would pass
    // the range test above.
    if (s[0] == '+' || s[0] == '-' || s[0] == ' ') return false;
    out = v;
    return true;
}

}  // namespace

bool ParseMargins(const std::string& text, PageMargins& out) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    // Empty parts are kept: "1,2,3," gives four parts, and the empty last one then fails to parse.
    for (;;) {
        const std::size_t comma = text.find(',', from);
        parts.push_back(text.substr(from, comma == std::string::npos ? comma : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    double v[4];
    // Checked before the loop, because the part count is what keeps the index inside v[4].
    if (parts.size() != 1 && parts.size() != 4) return false;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (!ParseMillimetres(parts[i], v[i])) return false;
    if (parts.size() == 1) v[1] = v[2] = v[3] = v[0];
    // Written only after every part has parsed, so a failed call leaves `out` untouched.
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Up to kMarginSlots printers, each a pair of keys: the device name and
// "left,top,right,bottom,borderless" in tenths of a millimetre.
namespace {
constexpr int kMarginSlots = 8;

// An empty device would match a slot with an empty name, so both callers rule it out first.
int SlotOf(const std::string& device) {
    for (int n = 0; n < kMarginSlots; ++n)
        if (platform::ReadSetting(platform::setting::kPrintMarginPrinter, n) == device) return n;
    return -1;
}
}  // namespace

MarginChoice LoadMarginChoice(const std::string& device) {
    MarginChoice c;
    const int slot = device.empty() ? -1 : SlotOf(device);
    if (slot < 0) return c;
    const std::string v = platform::ReadSetting(platform::setting::kPrintMargin, slot);
    int t[5];
    char tail = 0;
    // The final %c catches trailing text: "50,50,50,50,0" converts five items, but the same with
    // an "x" after it converts six and is refused.
    if (std::sscanf(v.c_str(), "%d,%d,%d,%d,%d%c", &t[0], &t[1], &t[2], &t[3], &t[4], &tail) != 5)
        return c;
    for (int i = 0; i < 4; ++i)
        if (t[i] < 0 || t[i] > 500) return c;
    if (t[4] != 0 && t[4] != 1) return c;
    c.chosen = true;
    c.margins = {t[0] / 10.0, t[1] / 10.0, t[2] / 10.0, t[3] / 10.0};
    c.borderless = t[4] == 1;
    return c;
}

void SaveMarginChoice(const std::string& device, const MarginChoice& c) {
    if (!c.chosen || device.empty()) return;
    int slot = SlotOf(device);
    // Skipped when the printer already has a slot; otherwise it stops at the first free one.
    for (int n = 0; slot < 0 && n < kMarginSlots; ++n)
        if (platform::ReadSetting(platform::setting::kPrintMarginPrinter, n).empty()) slot = n;
    if (slot < 0) {
        // Every slot taken: the printer chosen longest ago gives way, the
        // others move up one.
        for (int n = 0; n + 1 < kMarginSlots; ++n) {
            // Copying upwards from slot 0 reads each entry before it is overwritten. Name and
            // value must move together, or a printer would get another's margins.
            platform::WriteSetting(
                platform::setting::kPrintMarginPrinter,
                platform::ReadSetting(platform::setting::kPrintMarginPrinter, n + 1), n);
            platform::WriteSetting(platform::setting::kPrintMargin,
                                   platform::ReadSetting(platform::setting::kPrintMargin, n + 1),
                                   n);
        }
        slot = kMarginSlots - 1;
    }
    // Rounds rather than cuts, and clamps to the range that loading accepts: 12.7 mm is stored as
    // 127, 60 mm as 500.
    auto tenths = [](double mm) { return int(std::lround(std::clamp(mm, 0.0, 50.0) * 10)); };
    char v[64];
    std::snprintf(v, sizeof v, "%d,%d,%d,%d,%d", tenths(c.margins.left), tenths(c.margins.top),
                  tenths(c.margins.right), tenths(c.margins.bottom), c.borderless ? 1 : 0);
    platform::WriteSetting(platform::setting::kPrintMarginPrinter, device, slot);
    platform::WriteSetting(platform::setting::kPrintMargin, v, slot);
}

}  // namespace printing
