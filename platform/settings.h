// The settings of Mirell.INI, declared once.
//
// Every key the program reads or writes is one row of platform/settings.def
// (section, key, type, default, range, meaning); code reads and writes it
// through the typed accessors below instead of spelling section, key and
// default at each place. The README's settings table is made from the same
// rows (SettingsMarkdown), and a test fails when the two drift apart.
//
// Adding a setting: one row in settings.def, in its section's block, then
// platform::ReadSetting(platform::setting::kName) where it is used.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace platform {

// What a stored integer outside the declared range reads as.
enum class OutOfRange {
    Clamp,       // the nearest end of the range
    UseDefault,  // the declared default
};

// Keys that hold "%d" are families (DropFile0, DropFile1, …): their accessors
// take the number.
struct IntSetting {
    const char* section;
    const char* key;
    int def;
    int min;
    int max;
    OutOfRange outside;
    // Comma-separated allowed values ("4,6,24"), or null for the whole range;
    // any other value reads as the default.
    const char* choices;
    const char* meaning;
};

// Stored as "0"/"1"; any value other than 0 reads as on.
struct FlagSetting {
    const char* section;
    const char* key;
    bool def;
    const char* meaning;
};

// Read into a buffer of `bufferSize` bytes (the value keeps at most
// bufferSize − 1 of them, never splitting a UTF-8 character).
struct TextSetting {
    const char* section;
    const char* key;
    const char* def;
    std::size_t bufferSize;
    const char* meaning;
};

// A decimal stored as text with `format`; unreadable text reads as the
// default, values outside the range as its nearest end.
struct DecimalSetting {
    const char* section;
    const char* key;
    double def;
    double min;
    double max;
    const char* format;
    const char* meaning;
};

namespace setting {
#define MIRELL_INT(name, sec, k, d, lo, hi, outside, choices, what) \
    inline constexpr IntSetting name{sec, k, d, lo, hi, OutOfRange::outside, choices, what};
#define MIRELL_FLAG(name, sec, k, d, what) inline constexpr FlagSetting name{sec, k, d, what};
#define MIRELL_TEXT(name, sec, k, d, size, what) \
    inline constexpr TextSetting name{sec, k, d, size, what};
#define MIRELL_DECIMAL(name, sec, k, d, lo, hi, format, what) \
    inline constexpr DecimalSetting name{sec, k, d, lo, hi, format, what};
#include "platform/settings.def"
#undef MIRELL_INT
#undef MIRELL_FLAG
#undef MIRELL_TEXT
#undef MIRELL_DECIMAL
}  // namespace setting

// The key of member `n` of a "%d" family (the key itself for other settings).
std::string SettingKey(const char* key, int n = 0);

int ReadSetting(const IntSetting& s, int n = 0);
// With a default known only at run time (the list window's interval).
int ReadSettingOr(const IntSetting& s, int def, int n = 0);
bool ReadSetting(const FlagSetting& s, int n = 0);
std::string ReadSetting(const TextSetting& s, int n = 0);
std::string ReadSettingOr(const TextSetting& s, const std::string& def, int n = 0);
double ReadSetting(const DecimalSetting& s, int n = 0);
// False when the file could not be written.
bool WriteSetting(const IntSetting& s, int value, int n = 0);
bool WriteSetting(const FlagSetting& s, bool value, int n = 0);
bool WriteSetting(const TextSetting& s, const std::string& value, int n = 0);
bool WriteSetting(const DecimalSetting& s, double value, int n = 0);
bool HasSetting(const char* section, const char* key, int n = 0);
template <class S>
bool HasSetting(const S& s, int n = 0) {
    return HasSetting(s.section, s.key, n);
}

// One row of the table, for listing.
struct SettingRow {
    const char* section;
    const char* key;
    const char* type;  // "integer", "flag", "text", "decimal"
    std::string def;
    std::string range;
    const char* meaning;
};
std::span<const SettingRow> AllSettings();
// The table as the README's Markdown.
std::string SettingsMarkdown();

}  // namespace platform
