// Photo papers and the margins kept for each printer.
#include "printing/paper.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/profile.h"
#include "tests/support/test_env.h"

using namespace printing;

namespace {

// One number goes to all four sides and four go one to a side; two, three or five are refused. The
// range includes both ends, so 50 passes and 50.1 fails. The whole text has to be numbers and
// commas: a unit, a leading space or an empty field fails it.
TEST(Paper, MarginsAreOneValueOrFourWithinFiftyMillimetres) {
    struct Case {
        const char* text;
        bool ok;
        PageMargins m;
    } cases[] = {
        {"10", true, {10, 10, 10, 10}},
        {"0", true, {0, 0, 0, 0}},
        {"20,5,3,15", true, {20, 5, 3, 15}},
        {"2.5", true, {2.5, 2.5, 2.5, 2.5}},
        {"50", true, {50, 50, 50, 50}},
        {"50.1", false, {}},
        {"-1", false, {}},
        {"10,10", false, {}},
        {"10,10,10", false, {}},
        {"1,2,3,4,5", false, {}},
        {"", false, {}},
        {"10mm", false, {}},
        {" 10", false, {}},
        {"nan", false, {}},
        {"1,,2,3", false, {}},
    };
    for (const Case& c : cases) {
        // No accepted case holds a 7, so a parse that returned true without filling in the margins
        // would show.
        PageMargins m{7, 7, 7, 7};
        EXPECT_EQ(ParseMargins(c.text, m), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(m, c.m) << c.text;
    }
}

TEST(Paper, PresetsByName) {
    // Sizes are in tenths of a millimetre: 890 by 1270 is 89 by 127 mm.
    const PaperPreset* l = FindPaperPreset("l");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->widthTenthMm, 890);
    EXPECT_EQ(l->lengthTenthMm, 1270);
    ASSERT_NE(FindPaperPreset("2l"), nullptr);
    EXPECT_EQ(FindPaperPreset("2l")->lengthTenthMm, 1780);
    EXPECT_EQ(FindPaperPreset("b5"), nullptr);
    EXPECT_EQ(PaperPresetNames(), "l|2l|postcard|kg|a4|a3|letter");
}

class PaperMargins : public testenv::MirellTest {};

TEST_F(PaperMargins, KeptForEachPrinterAcrossARestart) {
    EXPECT_FALSE(LoadMarginChoice("Office").chosen);
    SaveMarginChoice("Office", {true, {10, 10, 10, 10}, false});
    // Four different sides, one a fraction, show up swapped or rounded values; the name tries a
    // space and letters past ASCII.
    SaveMarginChoice("PDF ﾌｧｲﾙ", {true, {3, 4, 5, 6.5}, true});
    platform::ProfileForgetCache();
    const MarginChoice office = LoadMarginChoice("Office");
    EXPECT_TRUE(office.chosen);
    EXPECT_EQ(office.margins, (PageMargins{10, 10, 10, 10}));
    EXPECT_FALSE(office.borderless);
    const MarginChoice pdf = LoadMarginChoice("PDF ﾌｧｲﾙ");
    EXPECT_EQ(pdf.margins, (PageMargins{3, 4, 5, 6.5}));
    EXPECT_TRUE(pdf.borderless);
    // A changed choice replaces the printer's own entry.
    SaveMarginChoice("Office", {true, {1, 2, 3, 4}, false});
    EXPECT_EQ(LoadMarginChoice("Office").margins, (PageMargins{1, 2, 3, 4}));
    // Entries count from 0, so two printers fill 0 and 1, and the second save for Office must not
    // have made an entry 2.
    EXPECT_EQ(platform::ProfileGetString("PRINT", "MarginPrinter2", "-"), "-");
    // A ninth printer pushes out the one chosen longest ago.
    for (int i = 0; i < 7; ++i)
        SaveMarginChoice("Queue" + std::to_string(i), {true, {double(i), 0, 0, 0}, false});
    // 2 + 7 = 9 printers. Saving Office again left it in its first place, so it goes, although the
    // PDF printer's last save is older.
    EXPECT_FALSE(LoadMarginChoice("Office").chosen);
    EXPECT_TRUE(LoadMarginChoice("PDF ﾌｧｲﾙ").chosen);
    EXPECT_EQ(LoadMarginChoice("Queue6").margins.left, 6);
    // What the dialog could not have written is not taken.
    platform::ProfileWriteString("PRINT", "Margin0", "10,10,10");
    // With Office gone the PDF printer has moved up to entry 0, which is why spoiling Margin0
    // loses its choice.
    EXPECT_FALSE(LoadMarginChoice("PDF ﾌｧｲﾙ").chosen);
    platform::ProfileWriteString("PRINT", "Margin0", "10,10,10,9999,0");
    EXPECT_FALSE(LoadMarginChoice("PDF ﾌｧｲﾙ").chosen);
}

}  // namespace
