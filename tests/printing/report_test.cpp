// The report: its geometry on portrait and landscape pages, the text drawn
// flush and clipped, REPORT.INF and the text files in either encoding.
#include "printing/report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/sjis.h"
#include "platform/workdir.h"
#include "tests/printing/printing_test_util.h"
#include "tests/support/test_env.h"

using namespace printing;

namespace {

// Holds the picture as a member, so TearDown frees it even when an ASSERT leaves a test early.
class Report : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        printtest::EnsureQtApp();
    }
    void TearDown() override {
        // The picture is freed while the base fixture is still set up.
        image::ClearImage(pic);
        MirellTest::TearDown();
    }
    void MakePicture(int w, int h) {
        // Pure blue has a channel above 128, so Dark never takes the picture for text.
        testenv::MakeImage(pic, w, h, [](int, int) { return MakeRgb(0, 0, 255); });
    }
    // Passes the length along, so bytes after a NUL are written too. It uses EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string p = TempPath(name);
        EXPECT_TRUE(platform::WriteWholeFile(p, bytes.data(), bytes.size()));
        return p;
    }
    // A big font, so that glyphs cover many pixels.
    static LOGFONTA BigFont() {
        LOGFONTA f = DefaultLogFont();
        f.lfHeight = -40;
        return f;
    }
    image::ImageRecord pic;
};

// All three channels must be low: black glyphs count, while the blue picture and the pale pixels
// at glyph edges do not.
bool Dark(QRgb p) { return qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128; }

TEST(ReportGeometryTest, PortraitPanoramaIsLimitedByTheWidthInTheUpperHalf) {
    // 4800 × 6600 page in the 370 × 460 box: page rectangle 18..352 × 0..460.
    const ReportLayout l = ReportPreviewGeometry(kReportPreviewBox, 4800, 6600, 4000, 1000);
    // The height limits the page: 4800 × 460 / 6600 = 334 whole pixels, centred in 370 with (370 -
    // 334) / 2 = 18 at the left, so it ends at 352.
    EXPECT_EQ(l.page, (Rect{18, 0, 352, 460}));
    const int pw = 334;
    EXPECT_DOUBLE_EQ(l.scale, double(pw) / 4000);
    // Computed with the same truncation as the layout, as rounding in the product may cost a
    // pixel.
    EXPECT_EQ(l.image.Width(), int(l.scale * 4000));
    EXPECT_LE(l.image.Width(), pw);
    EXPECT_EQ(l.image.left, 18 + (352 - l.image.Width() - 18) / 2);
    // Centred in the upper half, the text from the middle of the page.
    EXPECT_EQ(l.image.top, (230 - int(l.scale * 1000)) / 2);
    EXPECT_EQ(l.text, (Rect{18, 230, 352, 460}));
}

TEST(ReportGeometryTest, PortraitTallPictureIsLimitedByTheHalfHeight) {
    const ReportLayout l = ReportPageGeometry(4800, 6600, 1000, 4000);
    // The printed page keeps a margin of 5 on each side, leaving 4790 × 6590.
    EXPECT_EQ(l.page, (Rect{5, 5, 4795, 6595}));
    // The half height allows 3295 / 4000 = 0.82 and the width 4790 / 1000 = 4.79; the smaller one
    // wins, so the whole picture fits.
    EXPECT_DOUBLE_EQ(l.scale, double(6590 / 2) / 4000);
    EXPECT_LE(l.image.bottom, 5 + 6590 / 2);
    EXPECT_EQ(l.text, (Rect{5, 5 + 3295, 4795, 6595}));
}

TEST(ReportGeometryTest, LandscapeHalves) {
    const ReportLayout l = ReportPageGeometry(6600, 4800, 1000, 1000);
    const int half = 6590 / 2;
    // The picture gets the left half, 3295 wide and 4790 high, so here the width is the tighter
    // limit. The text starts where that half ends, at 5 + 3295 = 3300.
    EXPECT_DOUBLE_EQ(l.scale, double(half) / 1000);
    EXPECT_EQ(l.image.left, 5 + (half - int(l.scale * 1000)) / 2);
    EXPECT_EQ(l.image.top, 5 + (4795 - int(l.scale * 1000) - 5) / 2);
    EXPECT_EQ(l.text, (Rect{5 + half, 5, 6595, 4795}));
    // A square page counts as landscape.
    const ReportLayout sq = ReportPageGeometry(1000, 1000, 10, 10);
    // The text starts at 5 + 495 = 500 across and at the top margin. Treated as portrait, the
    // square page would have those two the other way round.
    EXPECT_EQ(sq.text.left, 5 + 990 / 2);
    EXPECT_EQ(sq.text.top, 5);
}

TEST(ReportGeometryTest, EmptyPictureOrPageGivesNoScaleAndNoDivision) {
    const ReportLayout a = ReportPreviewGeometry(kReportPreviewBox, 0, 0, 100, 100);
    // A page without size would divide by zero, so the layout reports scale 0 instead.
    EXPECT_EQ(a.scale, 0);
    const ReportLayout b = ReportPageGeometry(4800, 6600, 0, 0);
    EXPECT_EQ(b.scale, 0);
    // Without a picture the text half is still laid out, from 5 + 3295 = 3300.
    EXPECT_EQ(b.text.top, 5 + 6590 / 2);
    // The empty preview has no height to divide by, so the font keeps its own size.
    EXPECT_DOUBLE_EQ(ReportFontScale(6600, a), 1.0);
}

TEST_F(Report, RightAlignedLinesAreFlushAndALongLineIsClipped) {
    MakePicture(40, 40);
    RasterDevice d(600, 800);
    // On 600 × 800 the text rectangle is columns 5 to 594 and rows 400 to 794.
    const ReportLayout l = ReportPageGeometry(600, 800, 40, 40);
    const std::string text =
        platform::Utf8ToSjis("ab\r\nWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    // The finished page is in Pages() once this returns, so the checks read it from there.
    ASSERT_TRUE(ReportPrintPage(d, l, pic, BigFont(), 1.0, DT_RIGHT, text));
    const QImage& page = d.Pages().at(0);
    // The short first line ends at the rectangle's right edge.
    int rightmost = -1, leftmost = page.width();
    // The 40 rows of the first line only. The search runs on to the page's edge, not the
    // rectangle's, so ink past the right side is found and fails below.
    for (int y = l.text.top; y < l.text.top + 40; ++y)
        for (int x = l.text.left; x < page.width(); ++x)
            if (Dark(page.pixel(x, y))) {
                rightmost = std::max(rightmost, x);
                leftmost = std::min(leftmost, x);
            }
    // The last glyph may end up to 8 pixels short of the edge because of its blank side. The limit
    // of 120 on the left shows that "ab" was moved over and not spread out.
    EXPECT_GE(rightmost, l.text.right - 8);
    EXPECT_LT(rightmost, l.text.right);
    EXPECT_GT(leftmost, l.text.right - 120);
    // Nothing of the long line is drawn outside the rectangle.
    for (int y = l.text.top; y < page.height(); ++y)
        for (int x = 0; x < l.text.left; ++x) ASSERT_FALSE(Dark(page.pixel(x, y))) << x << "," << y;
    // ... and no line breaks where the text has none: one line of W's only.
    bool darkBelowSecondLine = false;
    // Two lines of this font end above row 510; ink further down would mean the W's had been
    // wrapped onto a third.
    for (int y = l.text.top + 110; y < page.height(); ++y)
        for (int x = l.text.left; x < l.text.right; ++x)
            darkBelowSecondLine |= Dark(page.pixel(x, y));
    EXPECT_FALSE(darkBelowSecondLine);
}

TEST_F(Report, TheFontGrowsWithThePageAsOnThePreview) {
    MakePicture(40, 40);
    // 600 × 920 shrinks by half to 300 × 460 in the preview box.
    const ReportLayout preview = ReportPreviewGeometry(kReportPreviewBox, 600, 920, 40, 40);
    // Page height over preview height: 920 / 460 = 2, so the same font is drawn twice as large on
    // paper.
    EXPECT_DOUBLE_EQ(ReportFontScale(920, preview), 920.0 / 460);
    // The text's height on the page is the preview's times that scale.
    auto textHeight = [&](const QImage& img, const Rect& r) {
        // Inside the page's outline.
        int top = -1, bottom = -1;
        // Two pixels are left out on every side, since a dark outline would be measured as text.
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 2; x < r.right - 2; ++x)
                if (Dark(img.pixel(x, y))) {
                    // Rows are read downwards, so the first hit fixes the top and the latest one
                    // the bottom.
                    if (top < 0) top = y;
                    bottom = y;
                }
        return bottom - top;
    };
    const std::string text = platform::Utf8ToSjis("日本");
    RasterDevice small(370, 460);
    DrawReportPreview(small, kReportPreviewBox, preview, pic, BigFont(), DT_LEFT, text);
    RasterDevice big(600, 920);
    ASSERT_TRUE(ReportPrintPage(big, ReportPageGeometry(600, 920, 40, 40), pic, BigFont(),
                                ReportFontScale(920, preview), DT_LEFT, text));
    // The preview is drawn straight onto the image, without a page being ended, while the print is
    // taken from the stored pages.
    const int hs = textHeight(small.Image(), preview.text);
    const int hb = textHeight(big.Pages().at(0), ReportPageGeometry(600, 920, 40, 40).text);
    // The tolerance covers rounding to whole pixels in both measured heights.
    EXPECT_NEAR(double(hb) / hs, 2.0, 0.25) << hs << " " << hb;
}

TEST_F(Report, Utf8AndShiftJisFilesPrintTheSameGlyphs) {
    MakePicture(40, 40);
    // The UTF-8 bytes of these lines are valid Shift-JIS too.
    const std::string utf8 = "旅の思い出\nｶﾀｶﾅ and ASCII\n";
    // Checks the premise on the first two characters: validity as Shift-JIS cannot decide the
    // encoding, so UTF-8 has to be given precedence.
    ASSERT_TRUE(IsValidShiftJis("\xE6\x97\x85\xE3\x81\xAE"));
    ReportText a, b;
    ASSERT_TRUE(LoadReportTextFile(Write("u.txt", utf8), a));
    ASSERT_TRUE(LoadReportTextFile(Write("s.txt", platform::Utf8ToSjis(utf8)), b));
    EXPECT_EQ(a.encoding, TextEncoding::Utf8);
    EXPECT_EQ(b.encoding, TextEncoding::ShiftJis);
    // Both files are held as Shift-JIS in memory whatever they came in, so from here on printing
    // cannot tell them apart.
    EXPECT_EQ(a.sjis, b.sjis);
    const ReportLayout l = ReportPageGeometry(600, 800, 40, 40);
    RasterDevice da(600, 800), db(600, 800);
    ASSERT_TRUE(ReportPrintPage(da, l, pic, BigFont(), 1.0, DT_CENTER, a.sjis));
    ASSERT_TRUE(ReportPrintPage(db, l, pic, BigFont(), 1.0, DT_CENTER, b.sjis));
    EXPECT_EQ(da.Pages().at(0), db.Pages().at(0));
    // Saved in the encoding each came in.
    ASSERT_TRUE(SaveReportTextFile(TempPath("u2.txt"), a));
    ASSERT_TRUE(SaveReportTextFile(TempPath("s2.txt"), b));
    std::string u2, s2;
    platform::ReadWholeFile(TempPath("u2.txt"), u2);
    platform::ReadWholeFile(TempPath("s2.txt"), s2);
    // Byte for byte the same, so the bare LF line ends also survive loading and saving.
    EXPECT_EQ(u2, utf8);
    EXPECT_EQ(s2, platform::Utf8ToSjis(utf8));
}

TEST_F(Report, LongFilesAreCutAfterAWholeCharacter) {
    // 1 ASCII byte, then two-byte characters: byte 2047 would split one.
    std::string sjis = "a";
    while (sjis.size() < 3000) sjis += platform::Utf8ToSjis("字");
    ReportText t;
    ASSERT_TRUE(LoadReportTextFile(Write("long.txt", sjis), t));
    // 1 + 2 × 1023 = 2047: the limit falls between two characters and is used in full.
    EXPECT_EQ(t.sjis.size(), 2047u);
    EXPECT_TRUE(IsValidShiftJis(t.sjis));
    sjis = "ab" + sjis.substr(1);  // now byte 2047 ends a character pair badly
    ASSERT_TRUE(LoadReportTextFile(Write("long2.txt", sjis), t));
    // 2 + 2 × 1022 = 2046. Byte 2047 would be a lead byte without its trail byte, so it is dropped
    // as well.
    EXPECT_EQ(t.sjis.size(), 2046u);
    EXPECT_TRUE(IsValidShiftJis(t.sjis));
    // Three of four bytes would split the second character, so only the first two bytes remain.
    EXPECT_EQ(CutShiftJis(platform::Utf8ToSjis("漢字"), 3), platform::Utf8ToSjis("漢"));
}

TEST_F(Report, BadTextFilesAreRefusedAndTheTextStays) {
    ReportText t;
    // Text already there, to show that a failed load does not clear or overwrite it.
    t.sjis = "kept";
    // The NUL case gives its length, 13, because a plain literal would end at the NUL. The
    // directory at the end exists but cannot be read as a file, so it gets the same message as an
    // absent one.
    struct Case {
        std::string path;
        const char* message;
    } cases[] = {
        {Write("bin.txt", std::string("text\0with nul", 13)), kMsgTextBinary},
        {Write("ctl.txt", "\x01\x02\x03 binary"), kMsgTextBinary},
        {Write("huge.txt", std::string(kReportTextFileMax + 1, 'x')), kMsgTextTooLarge},
        {TempPath("absent.txt"), kMsgTextNotOpen},
        {TempDir(), kMsgTextNotOpen},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count below proves exactly one message per refusal.
        messages.messages.clear();
        EXPECT_FALSE(LoadReportTextFile(c.path, t)) << c.path;
        EXPECT_EQ(t.sjis, "kept");
        ASSERT_EQ(messages.messages.size(), 1u) << c.path;
        std::string want = c.message;
        // The messages hold a two-character %s where the path goes, so the expected text is built
        // the same way.
        want.replace(want.find("%s"), 2, c.path);
        EXPECT_EQ(messages.messages[0].text, want);
    }
}

TEST(ReportTextTest, EncodingsAreTold) {
    EXPECT_TRUE(IsValidUtf8("日本語"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));             // overlong
    // These bytes would decode to U+D800, half of a UTF-16 pair and no character by itself.
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));         // surrogate
    // The lead byte E6 announces three bytes, and only two are there.
    EXPECT_FALSE(IsValidUtf8("\xE6\x97"));             // cut short
    EXPECT_TRUE(IsValidShiftJis("\x93\xFA\x96\x7B"));  // 日本
    EXPECT_TRUE(IsValidShiftJis("\xB6\xC0"));          // half-width katakana
    EXPECT_FALSE(IsValidShiftJis("\x93"));             // lead byte alone
    // Shift-JIS trail bytes run from 40 to FC but leave out 7F.
    EXPECT_FALSE(IsValidShiftJis("\x81\x7F"));         // no such trail byte
    // Typed text keeps CR LF line ends and comes back to the editor with LF.
    const std::string s = ReportTextFromEditor("一行目\n二行目");
    EXPECT_EQ(s, platform::Utf8ToSjis("一行目\r\n二行目"));
    ReportText t{s, TextEncoding::ShiftJis};
    EXPECT_EQ(EditorTextOf(t), "一行目\n二行目");
    // Typed text is held to the same kind of limit as a file: 5000 letters are cut, not refused.
    EXPECT_LE(ReportTextFromEditor(std::string(5000, 'x')).size(), kReportTextMax);
}

TEST_F(Report, ReportInfIsCreatedReadAndReplacedWhenDamaged) {
    const std::string path = platform::WorkFile(kReportFontFile);
    // Missing: the default font is written.
    LOGFONTA f = LoadReportFont();
    EXPECT_EQ(f.lfHeight, -10);
    EXPECT_EQ(f.lfWeight, 600);
    EXPECT_EQ(FaceNameOf(f), "ＭＳ 明朝");
    // The fixed size is 28 bytes of numbers and flags plus 32 for the face name.
    EXPECT_EQ(platform::FileSize(path), 60);
    // A missing file is normal on a first start, so it is created without a message.
    EXPECT_TRUE(messages.messages.empty());
    // A saved font comes back.
    f.lfHeight = -24;
    SetFaceName(f, "ＭＳ ゴシック");
    ASSERT_TRUE(SaveReportFont(f));
    EXPECT_EQ(LoadReportFont().lfHeight, -24);
    EXPECT_EQ(FaceNameOf(LoadReportFont()), "ＭＳ ゴシック");

    std::uint8_t good[60];
    SerializeLogFont(f, good);
    std::string noNul(reinterpret_cast<char*>(good), 60);
    // Fills the whole name field, leaving no terminating NUL; reading it as a string would run
    // past the record.
    std::memset(noNul.data() + 28, 'A', 32);
    // Three kinds of damage: too short at 30 bytes, too long at 61, and the right length with an
    // unterminated name.
    const std::string cases[] = {std::string(reinterpret_cast<char*>(good), 30),
                                 std::string(reinterpret_cast<char*>(good), 60) + "x", noNul};
    for (const std::string& bytes : cases) {
        messages.messages.clear();
        ASSERT_TRUE(platform::WriteWholeFile(path, bytes.data(), bytes.size()));
        const LOGFONTA d = LoadReportFont();
        // The default's -10, not the -24 saved before, so nothing of the damaged record is used.
        EXPECT_EQ(d.lfHeight, -10);
        ASSERT_EQ(messages.messages.size(), 1u) << bytes.size();
        EXPECT_EQ(messages.messages[0].text, kMsgReportFontDamaged);
        EXPECT_EQ(platform::FileSize(path), 60);  // replaced by the default
    }
    // Heights no page can show are kept within bounds.
    f.lfHeight = INT32_MIN;
    // INT32_MIN has no positive counterpart, so code that negates before limiting would overflow
    // on it.
    ASSERT_TRUE(SaveReportFont(f));
    EXPECT_GE(LoadReportFont().lfHeight, -1000);
}

TEST_F(Report, AlignmentAndDirectoryKeys) {
    EXPECT_EQ(LoadReportAlign(), DT_LEFT);
    SaveReportAlign(DT_RIGHT);
    EXPECT_EQ(LoadReportAlign(), DT_RIGHT);
    // Not one of the three alignments, so it reads back as DT_LEFT and never reaches the drawing
    // code as a flag.
    SaveReportAlign(7);
    EXPECT_EQ(LoadReportAlign(), DT_LEFT);
    // An unset directory reads as a single space, not as an empty string.
    EXPECT_EQ(ReportDirectory(), " ");
    SetReportDirectory("/home/user/文書");
    EXPECT_EQ(ReportDirectory(), "/home/user/文書");
}

TEST_F(Report, PrintJobOpensSilentlyAndTakesThePageSize) {
    MakePicture(40, 20);
    printtest::FakePrinterSystem sys;
    sys.printers["P"] = {600, 900};
    sys.defaultName = "P";
    PrinterSystem* old = SetPrinterSystem(&sys);
    // Zeroed first, so the sizes found afterwards can only come from the job.
    SetPrinterPageSize(0, 0);
    EXPECT_TRUE(ReportPrintJob(pic, BigFont(), DT_LEFT, platform::Utf8ToSjis("x"), 460));
    EXPECT_EQ(PrinterPageSize().width, 600);
    EXPECT_EQ(PrinterPageSize().height, 900);
    EXPECT_EQ(sys.lastDocName, "Mirell ﾚﾎﾟｰﾄ");
    // No printer at all: no message but the StartDoc one.
    sys.printers.clear();
    sys.defaultName.clear();
    messages.messages.clear();
    EXPECT_FALSE(ReportPrintJob(pic, BigFont(), DT_LEFT, "", 460));
    // Just one message: the failure to open a printer is not reported separately before the one
    // about starting the document.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, kMsgStartDoc);
    // The global pointer must not outlive the fake, which is local to this test.
    SetPrinterSystem(old);
}

}  // namespace
