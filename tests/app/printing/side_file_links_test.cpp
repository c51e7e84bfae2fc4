// Side files have fixed names in the work directory. A symbolic link planted
// in the place of one must never make the program write through it to the
// file it points at: the write is refused and both stay as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "lists/catalogue.h"
#include "lists/list_files.h"
#include "platform/files.h"
#include "platform/workdir.h"
#include "printing/calendar/calendar_settings.h"
#include "printing/calendar/schedule.h"
#include "printing/placed_print.h"
#include "printing/print_settings.h"
#include "printing/report.h"
#include "processing/text_stamp.h"
#include "tests/support/test_env.h"

namespace {

// Pairs a side file's name with a call that writes it and returns whether that worked. The name
// must be the one the writer uses, since the test puts its link there.
struct SideFile {
    const char* name;
    std::function<bool()> write;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in SideFile's namespace.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const SideFile& s, std::ostream* os) { *os << s.name; }

// MirellTest is already a GoogleTest fixture, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SideFileLinks : public testenv::MirellTest, public ::testing::WithParamInterface<SideFile> {};

TEST_P(SideFileLinks, LinkInItsPlaceIsNotWrittenThrough) {
    const std::string victim = TempPath("victim-file");
    const std::string mine = "the user's own bytes";
    ASSERT_TRUE(platform::WriteWholeFile(victim, mine.data(), mine.size()));
    const std::string link = platform::WorkFile(GetParam().name);
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);

    EXPECT_FALSE(GetParam().write());

    std::string now;
    ASSERT_TRUE(platform::ReadWholeFile(victim, now));
    EXPECT_EQ(now, mine);
    // The link must survive as a link. Replacing it with a new file would spare the target but
    // fail here.
    EXPECT_TRUE(platform::IsSymlink(link));
    // Without the link the same write works.
    ASSERT_TRUE(platform::DeleteFile(link));
    // Drops whatever the refused write reported, so the second attempt starts with an empty list.
    messages.Clear();
    EXPECT_TRUE(GetParam().write());
    EXPECT_TRUE(platform::FileExists(link));
}

INSTANTIATE_TEST_SUITE_P(
    WorkDirectory, SideFileLinks,
    ::testing::Values(
        SideFile{"FLIST.INF",
                 [] {
                     // The path is built inside the lambda, so it is worked out when the test runs
                     // and not when the list of cases is set up.
                     return lists::WriteCountedList(platform::WorkFile(lists::kFListName),
                                                    {"/a.bmp"});
                 }},
        SideFile{"CFLIST.INF", [] { return lists::WriteConversionList({"/a.bmp"}, {false}); }},
        SideFile{"PRINTER.INF", [] { return printing::SavePrintSettings({}); }},
        SideFile{"PRNOUT.INF", [] { return printing::SavePlacedPrintSettings({}); }},
        SideFile{"CALENDER.INF", [] { return printing::SaveCalendarSettings({}); }},
        SideFile{"Schedule.INF",
                 [] { return printing::SaveMonthSchedule(printing::MonthSchedule{}, 2026, 5); }},
        SideFile{"STRING.INF", [] { return processing::SaveTextSettings({}); }},
        SideFile{"REPORT.INF", [] { return printing::SaveReportFont(image::DefaultLogFont()); }},
        SideFile{"ListImage.BMP",
                 [] {
                     // A 4 × 4 picture of three bytes per pixel, hence rows of 4 × 3 = 12 bytes.
                     std::vector<std::uint8_t> px(4 * 4 * 3, 200);
                     return lists::WriteCatalogue(lists::RgbView{px.data(), 12, 4, 4},
                                                  lists::CataloguePath());
                 }}),
    [](const auto& info) {
        // GoogleTest accepts just letters, digits and underscores in case names, so FLIST.INF
        // becomes FLIST_INF.
        std::string n = info.param.name;
        for (char& c : n)
            if (c == '.') c = '_';
        return n;
    });

}  // namespace
