// Font records read back from side files with heights no page can use
// (INT_MIN, 100000): clamped as they are read, so that negating, squaring
// or scaling them can overflow nothing, and the fonts made from them are of
// a size a painter can draw.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "image/log_font.h"
#include "printing/calendar/calendar_settings.h"
#include "printing/qt/font_map.h"
#include "printing/report.h"
#include "processing/text_stamp.h"
#include "tests/support/qt_app.h"
#include "tests/support/test_env.h"

namespace {

struct FontTrap {
    const char* name;
    std::int32_t height, width;
};

void PrintTo(const FontTrap& t, std::ostream* os) { *os << t.name; }

// Through each side file that keeps a font: written with the trap, read back.
struct SideFile {
    const char* name;
    std::function<image::LOGFONTA(const image::LOGFONTA&)> roundTrip;
};

const SideFile kFiles[] = {
    {"CALENDER.INF",
     [](const image::LOGFONTA& f) {
         printing::CalendarSettings s;
         s.titleFont = s.dateFont = s.scheduleFont = f;
         std::uint8_t buf[printing::kCalendarFileBytes];
         printing::SerializeCalendarFile(s, buf);
         printing::CalendarSettings back;
         printing::ParseCalendarFile(buf, sizeof buf, back);
         EXPECT_EQ(back.dateFont.lfHeight, back.titleFont.lfHeight);
         return back.titleFont;
     }},
    {"STRING.INF",
     [](const image::LOGFONTA& f) {
         processing::TextSettings s;
         s.font = f;
         std::uint8_t buf[processing::kStringInfBytes];
         processing::SerializeTextSettings(s, buf);
         return processing::ParseTextSettings(buf).font;
     }},
    {"REPORT.INF",
     [](const image::LOGFONTA& f) {
         EXPECT_TRUE(printing::SaveReportFont(f));
         return printing::LoadReportFont();
     }},
};

class SideFileFonts : public testenv::MirellTest, public ::testing::WithParamInterface<FontTrap> {};

TEST_P(SideFileFonts, HeightsAreClampedBeforeAnyArithmetic) {
    testenv::QtApp();
    const FontTrap& t = GetParam();
    for (const SideFile& file : kFiles) {
        SCOPED_TRACE(file.name);
        image::LOGFONTA f = image::DefaultLogFont();
        f.lfHeight = t.height;
        f.lfWidth = t.width;
        const image::LOGFONTA back = file.roundTrip(f);
        EXPECT_GE(back.lfHeight, -image::kMaxFontPixels);
        EXPECT_LE(back.lfHeight, image::kMaxFontPixels);
        EXPECT_GE(back.lfWidth, -image::kMaxFontPixels);
        EXPECT_LE(back.lfWidth, image::kMaxFontPixels);
        // The sign says character or cell height; clamping keeps it.
        EXPECT_EQ(back.lfHeight < 0, t.height < 0);
        const QFont q = printing::MakeQFont(back, nullptr);
        EXPECT_GE(q.pixelSize(), 1);
        EXPECT_LE(q.pixelSize(), 2 * image::kMaxFontPixels);
    }
}

INSTANTIATE_TEST_SUITE_P(Traps, SideFileFonts,
                         ::testing::Values(FontTrap{"IntMin", INT_MIN, 0},
                                           FontTrap{"IntMax", INT_MAX, INT_MAX},
                                           FontTrap{"Height100000", 100000, 0},
                                           FontTrap{"Minus100000", -100000, -5},
                                           FontTrap{"Usual", -10, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
