/*
 * Checks the typed settings on top of the profile file: ranges, defaults, numbered keys and the
 * table that declares them. Tests put raw text into the file with SetText or write through
 * WriteSetting, then read back through ReadSetting or the plain profile calls to see both sides of
 * the conversion. The last tests walk the real declarations, looking for repeated keys and
 * defaults that do not survive reading, and compare the README with the generated table.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <climits>
#include <cstdlib>
#include <set>

#include "platform/files.h"
#include "platform/profile.h"
#include "tests/support/test_env.h"

using namespace platform;

namespace {

class SettingsTest : public testenv::MirellTest {
  protected:
    // Writes the file without going through the profile calls, so the cache is dropped afterwards
    // to make the next read see the new text.
    void SetText(const std::string& s) {
        MakeDirectories(ConfigDirectory());
        ASSERT_TRUE(WriteWholeFile(ProfilePath(), s.data(), s.size()));
        ProfileForgetCache();
    }
};

// The numbers are the default, the lowest and the highest value. Clamp moves a stored value to the
// nearer bound, UseDefault replaces it with the default, and a list of choices narrows the range
// further.
constexpr IntSetting kRanged{"T", "Ranged", 7, -5, 10, OutOfRange::Clamp, nullptr, ""};
constexpr IntSetting kStrict{"T", "Strict", 2, 0, 3, OutOfRange::UseDefault, nullptr, ""};
constexpr IntSetting kChosen{"T", "Chosen", 4, 4, 24, OutOfRange::UseDefault, "4,6,24", ""};
constexpr IntSetting kFamily{"T", "Item%dSize", 9, 0, 100, OutOfRange::Clamp, nullptr, ""};

TEST_F(SettingsTest, IntegersKeepToTheirDeclaredRange) {
    struct Case {
        const char* stored;  // null: key missing
        const IntSetting* setting;
        int expected;
    } const cases[] = {
        {nullptr, &kRanged, 7}, {"3", &kRanged, 3},      {"11", &kRanged, 10},
        {"-99", &kRanged, -5},  {"junk", &kRanged, 0},   {nullptr, &kStrict, 2},
        {"3", &kStrict, 3},     {"4", &kStrict, 2},      {"-1", &kStrict, 2},
        {"6", &kChosen, 6},     {"24", &kChosen, 24},    {"5", &kChosen, 4},
        {"0", &kChosen, 4},     {"12abc", &kRanged, 10}, {"  8", &kRanged, 8},
    };
    // Text that is no number counts as 0, not as missing: "junk" under kRanged gives 0, which lies
    // in -5..10, and not the default 7. "12abc" reads as 12 and is clamped to 10. For kChosen, 5
    // lies within 4..24 but is not among the choices, so the default 4 is returned.
    for (const Case& c : cases) {
        SetText(c.stored ? std::string("[T]\n") + c.setting->key + "=" + c.stored + "\n" : "");
        EXPECT_EQ(ReadSetting(*c.setting), c.expected)
            << c.setting->key << "=" << (c.stored ? c.stored : "(missing)");
    }
}

TEST_F(SettingsTest, RunTimeDefaultsStandForMissingKeysOnly) {
    // No file exists yet, so the caller's 9 takes the place of the declared default 7.
    EXPECT_EQ(ReadSettingOr(kRanged, 9), 9);
    SetText("[T]\nRanged=2\n");
    EXPECT_EQ(ReadSettingOr(kRanged, 9), 2);
}

TEST_F(SettingsTest, FamiliesNumberTheirKeys) {
    EXPECT_EQ(SettingKey("DropFile%d", 0), "DropFile0");
    EXPECT_EQ(SettingKey("Item%dSize", 12), "Item12Size");
    // A key without %d ignores the number.
    EXPECT_EQ(SettingKey("PosX", 3), "PosX");
    ASSERT_TRUE(WriteSetting(kFamily, 55, 2));
    // Read by its literal name, so a wrongly composed key cannot hide behind a WriteSetting and
    // ReadSetting that agree with each other.
    EXPECT_EQ(ProfileGetInt("T", "Item2Size", -1), 55);
    EXPECT_EQ(ReadSetting(kFamily, 2), 55);
    EXPECT_EQ(ReadSetting(kFamily, 3), 9);
    EXPECT_TRUE(HasSetting(kFamily, 2));
    EXPECT_FALSE(HasSetting(kFamily, 1));
}

TEST_F(SettingsTest, FlagsTextsAndDecimalsRoundTrip) {
    constexpr FlagSetting flag{"T", "Flag", true, ""};
    constexpr TextSetting text{"T", "Text", "**", 5, ""};
    constexpr DecimalSetting dec{"T", "Dec", 0.5, 0, 1, "%.3f", ""};
    EXPECT_TRUE(ReadSetting(flag));
    EXPECT_EQ(ReadSetting(text), "**");
    EXPECT_EQ(ReadSetting(dec), 0.5);
    ASSERT_TRUE(WriteSetting(flag, false));
    ASSERT_TRUE(WriteSetting(text, "abcdefgh"));
    ASSERT_TRUE(WriteSetting(dec, 0.25));
    EXPECT_EQ(ProfileGetString("T", "Flag", ""), "0");
    EXPECT_EQ(ProfileGetString("T", "Dec", ""), "0.250");
    EXPECT_FALSE(ReadSetting(flag));
    // The buffer of 5 counts the closing NUL, which leaves four characters.
    EXPECT_EQ(ReadSetting(text), "abcd");  // the declared buffer
    EXPECT_EQ(ReadSetting(dec), 0.25);
    // Any stored number other than 0 turns a flag on, negative ones included.
    for (const char* stored : {"2", "-1"}) {
        SetText(std::string("[T]\nFlag=") + stored + "\n");
        EXPECT_TRUE(ReadSetting(flag)) << stored;
    }
    SetText("[T]\nDec=x\n");
    // Unlike an integer, a decimal that cannot be read gives its default and not 0. One out of
    // range is clamped: 7 becomes the upper bound 1.
    EXPECT_EQ(ReadSetting(dec), 0.5);
    SetText("[T]\nDec=7\n");
    EXPECT_EQ(ReadSetting(dec), 1.0);
}

TEST_F(SettingsTest, EveryKeyOnceAndEveryDefaultReadsBackAsItself) {
    std::set<std::string> seen;
    for (const SettingRow& r : AllSettings()) {
        std::string id = std::string(r.section) + "/" + r.key;
        // The cast matters because tolower is undefined for negative values other than EOF, which
        // a plain char may hold.
        for (char& c : id) c = char(std::tolower((unsigned char)c));  // the file ignores case
        EXPECT_TRUE(seen.insert(id).second) << "declared twice: " << id;
        EXPECT_NE(*r.meaning, '\0') << id;
    }
    // A default outside its own range or choices would be replaced on reading.
#define MIRELL_INT(name, ...)                       \
    WriteSetting(setting::name, setting::name.def); \
    EXPECT_EQ(ReadSetting(setting::name), setting::name.def) << setting::name.key;
// Empty, so that flag rows of the table expand to nothing in this pass.
#define MIRELL_FLAG(name, ...)
// Strictly less, because the buffer also has to hold the NUL.
#define MIRELL_TEXT(name, ...) \
    EXPECT_LT(std::string(setting::name.def).size(), setting::name.bufferSize) << setting::name.key;
// The default must also survive its own print format: 0.0625 written with "%.3f" would come back
// as 0.062 and fail here.
#define MIRELL_DECIMAL(name, ...)                   \
    WriteSetting(setting::name, setting::name.def); \
    EXPECT_EQ(ReadSetting(setting::name), setting::name.def) << setting::name.key;
#include "platform/settings.def"
#undef MIRELL_INT
#undef MIRELL_FLAG
#undef MIRELL_TEXT
#undef MIRELL_DECIMAL
}

TEST(SettingsTable, TheReadmeListsEverySetting) {
    std::string readme;
    ASSERT_TRUE(ReadWholeFile(std::string(MIRELL_SOURCE_DIR) + "/README.md", readme));
    const std::string begin = "<!-- settings table: made from platform/settings.def -->\n";
    const std::string end = "<!-- end of settings table -->";
    const auto b = readme.find(begin);
    const auto e = readme.find(end);
    ASSERT_NE(b, std::string::npos) << "README.md lacks: " << begin;
    ASSERT_NE(e, std::string::npos) << "README.md lacks: " << end;
    // The generated table belongs between the two markers. The begin marker includes its line end,
    // so the compared part starts at the table's first character and has e - b - begin.size()
    // bytes.
    const std::string table = SettingsMarkdown();
    // Setting the variable, even to an empty text, turns the check into an update of the README.
    if (std::getenv("MIRELL_UPDATE_README")) {
        readme.replace(b + begin.size(), e - b - begin.size(), table);
        ASSERT_TRUE(WriteWholeFile(std::string(MIRELL_SOURCE_DIR) + "/README.md", readme.data(),
                                   readme.size()));
        return;
    }
    EXPECT_EQ(readme.substr(b + begin.size(), e - b - begin.size()), table)
        << "MIRELL_UPDATE_README=1 test_platform --gtest_filter='SettingsTable.*' copies it";
}

}  // namespace
