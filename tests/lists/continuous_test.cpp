// Folder-wide resizing and correction: target sizes, numbered names with
// the collision counter, no file ever replaced, neutral settings, skipped
// files keeping their numbers, cancel, and the STREEM keys.
#include "lists/continuous.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/bmp.h"
#include "formats/dispatch.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/support/test_env.h"

namespace {

// Stands in for the progress window: it keeps what the run reports, so that tests can compare the
// steps and their order, and it can ask the run to stop.
struct Progress : lists::ContinuousProgress {
    void Status(const std::string& s) override { statuses.push_back(s); }
    void Position(int i) override { positions.push_back(i); }
    // Counts its own calls and says yes once more than `cancelAfter` have been made. With 1, the
    // first call answers false and the second true; the default is far beyond what these short
    // runs reach.
    bool Cancelled() override { return ++asked > cancelAfter; }
    std::vector<std::string> statuses;
    std::vector<int> positions;
    int asked = 0, cancelAfter = 1 << 30;
};

class Continuous : public testenv::MirellTest {
  protected:
    // Writes a pattern that varies along both axes, so changed pixels or a lost size become
    // visible. The record is cleared here and the caller keeps only the path. The write is checked
    // with EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    std::string Picture(const std::string& name, int w, int h) {
        image::ImageRecord r;
        testenv::MakeImage(
            r, w, h, [](int x, int y) { return MakeRgb(x * 7 % 256, y * 5 % 256, 90); }, false);
        const std::string p = TempPath(name);
        EXPECT_EQ(formats::WriteBmp(p, r), formats::FileResult::Ok);
        image::ClearImage(r);
        return p;
    }
    // Builds a job whose output folder exists. `outDir` needs its closing slash, because file
    // names are appended to it directly. The number of digits is left at the job's default, which
    // yields names like photo0001.
    lists::ContinuousJob Job(std::vector<std::string> files, const std::string& ext) {
        lists::ContinuousJob j;
        j.files = std::move(files);
        j.outDir = TempPath("out") + "/";
        platform::MakeDirectories(TempPath("out"));
        j.base = "photo";
        j.ext = ext;
        return j;
    }
    // An unreadable file gives {0, 0}, which matches no expected size, so the caller's comparison
    // fails instead of the helper.
    static std::pair<int, int> SizeOf(const std::string& path) {
        image::ImageRecord r;
        if (!formats::LoadImage(path, r, false)) return {0, 0};
        const std::pair<int, int> s{r.width, r.height};
        image::ClearImage(r);
        return s;
    }
};

TEST(ContinuousNames, PatternsListLinesAndRange) {
    EXPECT_EQ(lists::NumberedName("/o/", "photo", 4, 3, "JPG"), "/o/photo0003.JPG");
    EXPECT_EQ(lists::NumberedName("/o/", "photo", 4, 3, "JPG", 2), "/o/photo0003-2.JPG");
    // Zero digits means no padding, and an empty folder adds nothing in front. The optional last
    // argument of the call above is the collision counter, joined on with a dash.
    EXPECT_EQ(lists::NumberedName("", "p", 0, 12, "BMP"), "p12.BMP");
    EXPECT_EQ(lists::ListLine("/pics/IMG_1.jpeg", "photo", 3, 7, "TIF"),
              "IMG_1.jpeg -> photo007.TIF");
    // The third argument is the number of files: the range runs from 1 to that count.
    EXPECT_EQ(lists::RangeLabel("photo", 4, 12, "JPG"), "photo0001.JPG ～ photo0012.JPG");
}

// Numbers outside the range go to the nearer limit, while text without a leading number gives the
// default, here 4. "12x" is read as 12 and clamped to 10, and the fourteen-digit number ends at
// the upper limit without wrapping round.
TEST(ContinuousNames, TypedNonsenseIsClampedOrRefused) {
    struct Case {
        const char* text;
        int want;
    } cases[] = {{"160", 10}, {"abc", 4}, {"-5", 0}, {"99999999999999", 10},
                 {"", 4},     {" 7", 7},  {"+3", 3}, {"12x", 10}};
    for (const Case& c : cases) EXPECT_EQ(lists::ParseClamped(c.text, 0, 10, 4), c.want) << c.text;
    // The flag tells which of the two fields is at fault. It must be written in both cases: the
    // height check that follows expects it back at false after the width check set it.
    bool width = false;
    EXPECT_STREQ(lists::TargetSizeProblem(9, 120, &width), lists::kMsgWidthTooSmall);
    EXPECT_TRUE(width);
    EXPECT_STREQ(lists::TargetSizeProblem(160, 9, &width), lists::kMsgHeightTooSmall);
    EXPECT_FALSE(width);
    EXPECT_STREQ(lists::TargetSizeProblem(70000, 120), lists::kMsgWidthTooLarge);
    // 10 is the smallest side accepted, and a null result means there is no problem.
    EXPECT_EQ(lists::TargetSizeProblem(10, 10), nullptr);
}

// Fitting 0 uses the smaller of the two ratios for both axes. For 480x640 into 160x120 these are
// 160 / 480 = 0.333 and 120 / 640 = 0.1875, so 0.1875 wins. Fitting 1 gives each axis its own
// ratio, 0.32 and 0.24 for 500x500, and the picture is stretched.
TEST(ContinuousNames, ResizeFactorsKeepOrStretch) {
    double xs, ys;
    lists::ResizeFactors(0, 640, 480, 160, 120, xs, ys);
    EXPECT_DOUBLE_EQ(xs, 0.25);
    EXPECT_DOUBLE_EQ(ys, 0.25);
    lists::ResizeFactors(0, 480, 640, 160, 120, xs, ys);
    EXPECT_DOUBLE_EQ(xs, 120.0 / 640);
    lists::ResizeFactors(1, 500, 500, 160, 120, xs, ys);
    EXPECT_DOUBLE_EQ(xs, 160.0 / 500);
    EXPECT_DOUBLE_EQ(ys, 120.0 / 500);
}

TEST_F(Continuous, ResizedSizesAsAPhotographerExpects) {
    struct Case {
        int w, h, fitting, wantW, wantH;
    } cases[] = {{640, 480, 0, 160, 120},
                 {480, 640, 0, 90, 120},
                 {500, 500, 1, 160, 120},
                 {640, 480, 1, 160, 120}};
    int k = 0;
    for (const Case& c : cases) {
        const std::string src = Picture("src" + std::to_string(k++) + ".bmp", c.w, c.h);
        lists::ContinuousJob job = Job({src}, "BMP");
        // All cases write to the same folder, so each gets its own base name; otherwise the later
        // results would need a collision counter.
        job.base = "r" + std::to_string(k);
        Progress p;
        std::vector<std::string> written;
        ASSERT_EQ(lists::RunContinuousResize(job, 160, 120, c.fitting, p, &written), 1);
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(SizeOf(written[0]), std::make_pair(c.wantW, c.wantH)) << c.w << "x" << c.h;
    }
}

TEST_F(Continuous, TakenNamesGetTheCounterAndAreNeverReplaced) {
    const std::string a = Picture("a.bmp", 40, 30), b = Picture("b.bmp", 40, 30),
                      c = Picture("c.bmp", 40, 30);
    // The first two numbers are free. The third finds photo0003 and photo0003-1 taken and ends at
    // photo0003-2.
    lists::ContinuousJob job = Job({a, b, c}, "JPG");
    // photo0003.JPG and photo0003-1.JPG are there already, with other bytes.
    for (const char* taken : {"photo0003.JPG", "photo0003-1.JPG"})
        ASSERT_TRUE(platform::WriteWholeFile(job.outDir + taken, "keep", 4));
    Progress p;
    std::vector<std::string> written;
    EXPECT_EQ(lists::RunContinuousResize(job, 20, 15, 0, p, &written), 3);
    EXPECT_EQ(written,
              (std::vector<std::string>{job.outDir + "photo0001.JPG", job.outDir + "photo0002.JPG",
                                        job.outDir + "photo0003-2.JPG"}));
    for (const char* taken : {"photo0003.JPG", "photo0003-1.JPG"}) {
        std::string bytes;
        platform::ReadWholeFile(job.outDir + taken, bytes);
        EXPECT_EQ(bytes, "keep") << taken;
    }
    // Checked before the second run, because `p` is used again there and goes on collecting
    // positions.
    EXPECT_EQ(p.positions, (std::vector<int>{1, 2, 3}));
    // A second run numbers on past the first one's files.
    written.clear();
    EXPECT_EQ(lists::RunContinuousResize(job, 20, 15, 0, p, &written), 3);
    EXPECT_EQ(written[0], job.outDir + "photo0001-1.JPG");
    // Nothing but the results is left in the folder: no temporary files.
    int files = 0;
    for (const auto& e : platform::ListDirectory(TempPath("out"))) {
        EXPECT_EQ(e.name.find(".mirell-"), std::string::npos) << e.name;
        ++files;
    }
    // Two files put there beforehand and three results from each of the two runs.
    EXPECT_EQ(files, 8);
}

// BMP is written so that the pixels can be compared exactly; a format with lossy compression would
// change them even with neutral settings.
TEST_F(Continuous, NeutralCorrectionRewritesEveryPixelUnchanged) {
    const std::string src = Picture("n.bmp", 33, 17);
    lists::ContinuousJob job = Job({src}, "BMP");
    Progress p;
    std::vector<std::string> written;
    ASSERT_EQ(lists::RunContinuousCorrection(job, lists::StreemSettings{}, p, &written), 1);
    image::ImageRecord a, b;
    ASSERT_EQ(formats::ReadBmp(src, a, false), formats::FileResult::Ok);
    ASSERT_EQ(formats::ReadBmp(written[0], b, false), formats::FileResult::Ok);
    EXPECT_EQ(testenv::Pixels(a), testenv::Pixels(b));
    image::ClearImage(a);
    image::ClearImage(b);
    // Neither conversion step ran.
    for (const std::string& s : p.statuses) EXPECT_EQ(s.find("変換中"), std::string::npos) << s;
}

TEST_F(Continuous, CorrectionChangesThePixelsAndSaysItsSteps) {
    const std::string src = Picture("k.bmp", 8, 8);
    lists::ContinuousJob job = Job({src}, "BMP");
    lists::StreemSettings s;
    // Brightness belongs to the first conversion step and saturation to the second, so setting
    // both makes the run go through read, tone, colour and write. The first three statuses name
    // the source, the last one the target.
    s.brightness = 40;
    s.saturation = 0.2;
    Progress p;
    std::vector<std::string> written;
    ASSERT_EQ(lists::RunContinuousCorrection(job, s, p, &written), 1);
    EXPECT_EQ(p.statuses,
              (std::vector<std::string>{src + " 読み込み中", src + " ｺﾝﾄﾗｽﾄ，明るさ変換中",
                                        src + " 色相，彩度，明度変換中",
                                        job.outDir + "photo0001.BMP 書き込み中"}));
    image::ImageRecord a, b;
    ASSERT_EQ(formats::ReadBmp(src, a, false), formats::FileResult::Ok);
    ASSERT_EQ(formats::ReadBmp(written[0], b, false), formats::FileResult::Ok);
    EXPECT_NE(testenv::Pixels(a), testenv::Pixels(b));
    image::ClearImage(a);
    image::ClearImage(b);
}

TEST_F(Continuous, UnreadableFilesAreSkippedKeepingTheirNumbers) {
    const std::string good1 = Picture("g1.bmp", 20, 20), good2 = Picture("g2.bmp", 20, 20);
    const std::string bad = TempPath("bad.bmp");
    // The two signature bytes are all there is, so the file looks like a BMP by its start but
    // can't be loaded.
    ASSERT_TRUE(platform::WriteWholeFile(bad, "BM", 2));
    lists::ContinuousJob job = Job({good1, bad, good2}, "TGA");
    Progress p;
    std::vector<std::string> written;
    // The return value counts files written, not files tried. Numbers follow the position in the
    // job, so the third file is still 0003 and the gap shows where one was skipped.
    EXPECT_EQ(lists::RunContinuousResize(job, 10, 10, 0, p, &written), 2);
    EXPECT_EQ(written, (std::vector<std::string>{job.outDir + "photo0001.TGA",
                                                 job.outDir + "photo0003.TGA"}));
    EXPECT_FALSE(messages.messages.empty());  // the reader's own message
    // The sources are untouched.
    std::string bytes;
    platform::ReadWholeFile(bad, bytes);
    EXPECT_EQ(bytes, "BM");
}

TEST_F(Continuous, EveryTypeIsWrittenAndReadsBack) {
    // Pins the order as well as the contents of the list; a new type has to be added here too.
    EXPECT_EQ(lists::ContinuousTypes(),
              (std::vector<std::string>{"BMP", "JPG", "TIF", "GIF", "TGA", "PNG", "WEBP"}));
    const std::string src = Picture("src.bmp", 20, 20);
    for (const std::string& type : lists::ContinuousTypes()) {
        SCOPED_TRACE(type);
        lists::ContinuousJob job = Job({src}, type);
        // Each type gets a folder of its own, which must be created here because `Job` made only
        // "out".
        job.outDir = TempPath("out-" + type) + "/";
        ASSERT_TRUE(platform::MakeDirectories(job.outDir));
        Progress p;
        std::vector<std::string> written;
        ASSERT_EQ(lists::RunContinuousResize(job, 10, 10, 0, p, &written), 1);
        ASSERT_EQ(written.size(), 1u);
        image::ImageRecord back;
        ASSERT_TRUE(formats::LoadImage(written[0], back, false));
        EXPECT_EQ(back.width, 10);
        image::ClearImage(back);
    }
}

TEST_F(Continuous, CancelStopsBeforeTheNextFile) {
    const std::string a = Picture("a.bmp", 20, 20), b = Picture("b.bmp", 20, 20);
    lists::ContinuousJob job = Job({a, b, a}, "BMP");
    Progress p;
    // The run asks before each file: the first question lets file one through, the second stops it
    // before file two. What has been written by then stays and is counted.
    p.cancelAfter = 1;
    std::vector<std::string> written;
    EXPECT_EQ(lists::RunContinuousResize(job, 10, 10, 0, p, &written), 1);
    EXPECT_EQ(written.size(), 1u);
}

TEST_F(Continuous, AnUnwritableFolderIsToldAndNothingIsWritten) {
    lists::ContinuousJob job = Job({Picture("a.bmp", 20, 20)}, "BMP");
    // Replaces the folder that `Job` created with one that doesn't exist. The run must report this
    // and return 0, and must not create the folder itself.
    job.outDir = TempPath("missing") + "/";
    Progress p;
    EXPECT_EQ(lists::RunContinuousResize(job, 10, 10, 0, p), 0);
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_FALSE(platform::IsDirectory(TempPath("missing")));
}

TEST_F(Continuous, StreemKeysRoundTripAndDamagedOnesAreClamped) {
    // Nothing has been saved yet, so these are the defaults.
    lists::StreemSettings s = lists::LoadStreemSettings();
    EXPECT_EQ(s.digits, 4);
    EXPECT_EQ(s.width, 160);
    EXPECT_EQ(s.height, 120);
    EXPECT_DOUBLE_EQ(s.saturation, 0.5);
    s.hue = 12.34;
    s.saturation = 0.25;
    s.contrast = -20;
    lists::SaveStreemSettings(s);
    // Hue is stored with one decimal and saturation with three, so 12.34 comes back as 12.3: a
    // round trip keeps only the stored precision.
    EXPECT_EQ(platform::ProfileGetString("STREEM", "H", ""), "12.3");
    EXPECT_EQ(platform::ProfileGetString("STREEM", "S", ""), "0.250");
    EXPECT_EQ(lists::LoadStreemSettings().contrast, -20);
    // A number out of range moves to the nearest limit, so a width of -4 becomes 10 and not the
    // default 160. Text that is no number gives the default, as for the lightness.
    platform::ProfileWriteString("STREEM", "Digit", "999");
    platform::ProfileWriteString("STREEM", "MagnifWidth", "-4");
    platform::ProfileWriteString("STREEM", "L", "nonsense");
    const lists::StreemSettings d = lists::LoadStreemSettings();
    EXPECT_EQ(d.digits, 10);
    EXPECT_EQ(d.width, 10);
    EXPECT_DOUBLE_EQ(d.lightness, 0.5);
}

}  // namespace
