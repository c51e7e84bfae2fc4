/*
 * Gives typed access to the profile through the rows of settings.def. A read fills in the key's
 * number, asks the profile, and for integers and decimals forces the stored value into what the
 * row allows. Writes store the value as given without checking it against the row, so the limits
 * take effect on the next read. The same rows, included here once more under other macros, become
 * the table that AllSettings hands out and SettingsMarkdown prints.
 */
#include "platform/settings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/profile.h"

namespace platform {

namespace {

// Walks the list one number at a time: with "4,6,24" and v = 6, strtol reads 4, the comma is
// stepped over, and 6 matches. Text that is no number ends the walk as no match, since p would
// otherwise never advance.
bool Allowed(const char* choices, int v) {
    for (const char* p = choices; *p;) {
        char* end = nullptr;
        const long c = std::strtol(p, &end, 10);
        if (end == p) break;
        if (c == v) return true;
        p = *end == ',' ? end + 1 : end;
    }
    return false;
}

// A choice list overrides min, max and outside. Without one, 15 in a range of 1 to 10 reads as 10
// under Clamp and as def under UseDefault. def itself is returned unchecked.
int Bounded(const IntSetting& s, int v, int def) {
    if (s.choices) return Allowed(s.choices, v) ? v : def;
    if (v >= s.min && v <= s.max) return v;
    return s.outside == OutOfRange::Clamp ? std::clamp(v, s.min, s.max) : def;
}

// The format must take exactly one double; output beyond 63 characters is cut.
std::string Number(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string Quoted(const char* s) { return std::string("\"") + s + "\""; }

std::string IntRange(const IntSetting& s) {
    if (s.choices) {
        std::string out;
        for (const char* p = s.choices; *p; ++p)
            out += *p == ',' ? std::string(", ") : std::string(1, *p);
        return out;
    }
    // INT_MIN with INT_MAX means no limit, shown as a dash; 0 with INT_MAX gives "≥ 0", and 1 with
    // 9 gives "1–9".
    if (s.min == INT_MIN && s.max == INT_MAX) return "—";
    if (s.max == INT_MAX) return "≥ " + std::to_string(s.min);
    return std::to_string(s.min) + "–" + std::to_string(s.max);
}

// Each macro turns a row of settings.def into a push_back, so the table keeps that file's order.
// The header has already declared the constants, so only the name is used here and "..." swallows
// the rest. A new kind of setting needs its macro both here and in the header.
std::vector<SettingRow> MakeRows() {
    std::vector<SettingRow> rows;
#define MIRELL_INT(name, ...)                                                   \
    rows.push_back({setting::name.section, setting::name.key, "integer",        \
                    std::to_string(setting::name.def), IntRange(setting::name), \
                    setting::name.meaning});
#define MIRELL_FLAG(name, ...)                                        \
    rows.push_back({setting::name.section, setting::name.key, "flag", \
                    setting::name.def ? "1" : "0", "0, 1", setting::name.meaning});
#define MIRELL_TEXT(name, ...)                                                                   \
    rows.push_back({setting::name.section, setting::name.key, "text", Quoted(setting::name.def), \
                    "up to " + std::to_string(setting::name.bufferSize - 1) + " bytes",          \
                    setting::name.meaning});
// Uses the row's own format, so the table shows numbers with the same digits as WriteSetting
// stores.
#define MIRELL_DECIMAL(name, ...)                                           \
    rows.push_back({setting::name.section, setting::name.key, "decimal",    \
                    Number(setting::name.format, setting::name.def),        \
                    Number(setting::name.format, setting::name.min) + "–" + \
                        Number(setting::name.format, setting::name.max),    \
                    setting::name.meaning});
#include "platform/settings.def"
#undef MIRELL_INT
#undef MIRELL_FLAG
#undef MIRELL_TEXT
#undef MIRELL_DECIMAL
    return rows;
}

// Markdown cells hold no bare '|'.
std::string Cell(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

// Replaces the first "%d" only: "DropFile%d" with 3 gives "DropFile3". A key without it ignores n.
std::string SettingKey(const char* key, int n) {
    const char* at = std::strstr(key, "%d");
    if (!at) return key;
    return std::string(key, at) + std::to_string(n) + (at + 2);
}

int ReadSetting(const IntSetting& s, int n) { return ReadSettingOr(s, s.def, n); }

// The missing key is handled first so that def comes back untouched: sent through Bounded, a
// run-time default of 0 under a minimum of 1 with Clamp would become 1.
int ReadSettingOr(const IntSetting& s, int def, int n) {
    const std::string key = SettingKey(s.key, n);
    if (!ProfileHasKey(s.section, key)) return def;
    return Bounded(s, ProfileGetInt(s.section, key, def), def);
}

bool ReadSetting(const FlagSetting& s, int n) {
    return ProfileGetInt(s.section, SettingKey(s.key, n), s.def ? 1 : 0) != 0;
}

std::string ReadSetting(const TextSetting& s, int n) { return ReadSettingOr(s, s.def, n); }

std::string ReadSettingOr(const TextSetting& s, const std::string& def, int n) {
    return ProfileGetString(s.section, SettingKey(s.key, n), def, s.bufferSize);
}

double ReadSetting(const DecimalSetting& s, int n) {
    const std::string key = SettingKey(s.key, n);
    if (!ProfileHasKey(s.section, key)) return s.def;
    const std::string text = ProfileGetString(s.section, key, "");
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Also turns away "inf", "nan" and overflow such as "1e999": they read as the default, not as
    // an end of the range, and std::clamp would not bound a NaN.
    if (end == text.c_str() || !std::isfinite(v)) return s.def;
    return std::clamp(v, s.min, s.max);
}

bool WriteSetting(const IntSetting& s, int value, int n) {
    return ProfileWriteInt(s.section, SettingKey(s.key, n), value);
}

bool WriteSetting(const FlagSetting& s, bool value, int n) {
    return ProfileWriteInt(s.section, SettingKey(s.key, n), value ? 1 : 0);
}

bool WriteSetting(const TextSetting& s, const std::string& value, int n) {
    return ProfileWriteString(s.section, SettingKey(s.key, n), value);
}

// The stored text is rounded by the format: with "%.2f", 0.126 is read back as 0.13.
bool WriteSetting(const DecimalSetting& s, double value, int n) {
    return ProfileWriteString(s.section, SettingKey(s.key, n), Number(s.format, value));
}

bool HasSetting(const char* section, const char* key, int n) {
    return ProfileHasKey(section, SettingKey(key, n));
}

std::span<const SettingRow> AllSettings() {
    // Built on the first call and kept, so the returned span stays valid afterwards.
    static const std::vector<SettingRow> rows = MakeRows();
    return rows;
}

std::string SettingsMarkdown() {
    std::string out =
        "| section | key | type | default | range | meaning |\n"
        "| --- | --- | --- | --- | --- | --- |\n";
    for (const SettingRow& r : AllSettings())
        out += "| `" + Cell(r.section) + "` | `" + Cell(r.key) + "` | " + r.type + " | " +
               Cell(r.def) + " | " + Cell(r.range) + " | " + Cell(r.meaning) + " |\n";
    return out;
}

}  // namespace platform
