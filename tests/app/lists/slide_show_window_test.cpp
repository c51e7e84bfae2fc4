// The slide show's settings dialog and show window, the show on a clock the
// test turns: what each step puts on the screen, the picture prepared ahead
// of its turn, JPEG pictures decoded no larger than their destination.
#include "app/lists/slide_show_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/main_window/display_colour.h"
#include "formats/dispatch.h"
#include "lists/list_files.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/support/ppm.h"
#include "tests/support/qt_app.h"
#include "tests/support/test_env.h"

namespace {

// Drives the slide show window and its settings dialog without waiting on real time. A test writes
// small pictures, hands their paths and the settings to the window, calls Begin, then steps with
// Tick, Click or key presses. The result is read back from Shown and Pending, which are indices
// into the path list, from Last, and from single pixels of Frame. Solid-colour pictures make one
// pixel enough to tell which picture is on the screen and where its edges lie.
class SlideShowWindow : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        // Qt aborts when a widget is built without a QApplication, so this has to run before a
        // test body creates its window or dialog.
        testenv::QtApp();
    }
    // Writes a w × h picture filled with c under the test's temporary path and returns that path.
    // A failed save is recorded but does not stop the test, so the path comes back either way.
    std::string Picture(const std::string& name, int w, int h, ColorRef c) {
        image::ImageRecord r;
        testenv::MakeImage(
            r, w, h, [c](int, int) { return c; }, false);
        const std::string p = TempPath(name);
        EXPECT_TRUE(formats::SaveImage(p, r, false, 90));
        image::ClearImage(r);
        return p;
    }
    static QColor Colour(ColorRef c) { return QColor(GetR(c), GetG(c), GetB(c)); }
    // Milliseconds, read through w.clock. The timer test moves it by hand; the window sees a new
    // time only once Tick is called.
    std::int64_t now = 0;
    // Pixel positions in the tests follow from this size: the centre is (512, 384), and changing
    // it means recomputing them.
    const QRect screen{0, 0, 1024, 768};
};

constexpr ColorRef kRed = MakeRgb(200, 0, 0), kGreen = MakeRgb(0, 200, 0),
                   kBlue = MakeRgb(0, 0, 200);

// The first picture appears at 10, so with a one-second interval the second is due at 10 + 1000 =
// 1010 and the end at 2010.
TEST_F(SlideShowWindow, TimerModeChangesOnTheIntervalAndPreparesAhead) {
    lists::SlideSettings s;
    s.interval = 1;
    s.fileDisp = false;
    s.bcolor = MakeRgb(1, 2, 3);
    app::CSlideShowWindow w(
        nullptr, s, {Picture("a.bmp", 40, 30, kRed), Picture("b.bmp", 30, 40, kGreen)}, screen);
    // Set before Begin, so that the show does not start on the real clock.
    w.clock = [this] { return now; };
    const QPoint centre(512, 384);
    w.Begin();
    EXPECT_EQ(w.Frame().pixelColor(centre), Colour(MakeRgb(1, 2, 3)));  // nothing before the tick
    now = 10;
    w.Tick();
    EXPECT_EQ(w.Shown(), 0);
    EXPECT_EQ(w.Frame().pixelColor(centre), Colour(kRed));
    EXPECT_EQ(w.Pending(), 1);  // the next picture is being prepared
    // 999 ms after the first picture, one short of the interval, so nothing may change yet.
    now = 1009;
    w.Tick();
    EXPECT_EQ(w.Shown(), 0);
    now = 1010;
    w.Tick();
    EXPECT_EQ(w.Shown(), 1);
    EXPECT_EQ(w.Frame().pixelColor(centre), Colour(kGreen));
    // -1 means that no picture is left to prepare.
    EXPECT_EQ(w.Pending(), -1);
    w.Click(true, false);  // the last picture holds: no input
    EXPECT_FALSE(w.Ended());
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(&w, k);
        EXPECT_FALSE(w.Ended()) << k;
    }
    now = 2010;
    w.Tick();
    EXPECT_TRUE(w.Ended());
}

// Entry 1 names a file that was never written, so both directions have to step over it: forward
// from 0 to 2, and back from 2 to 0.
TEST_F(SlideShowWindow, ManualModeClicksAndKeys) {
    lists::SlideSettings s;
    s.timer = false;
    s.fileDisp = false;
    const std::vector<std::string> list = {Picture("a.bmp", 8, 8, kRed), TempPath("gone.bmp"),
                                           Picture("c.bmp", 8, 8, kBlue)};
    app::CSlideShowWindow w(nullptr, s, list, screen);
    w.Begin();
    EXPECT_EQ(w.Shown(), 0);
    EXPECT_EQ(w.Pending(), 2);  // the missing entry is passed over
    // The second argument set to true steps backwards. On the first picture there is nothing
    // before it, so the show stays where it is.
    w.Click(true, true);
    EXPECT_EQ(w.Shown(), 0);
    w.Click(true, false);
    EXPECT_EQ(w.Shown(), 2);
    EXPECT_EQ(w.Frame().pixelColor(512, 384), Colour(kBlue));
    w.Click(true, true);
    EXPECT_EQ(w.Shown(), 0);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.Ended());
    // A missing file is skipped in silence, unlike a file that exists but cannot be read, which
    // reports its error when its turn comes.
    EXPECT_TRUE(messages.messages.empty());
}

// Read by libtiff after the own reader declined it: the show says nothing.
TEST_F(SlideShowWindow, PicturesReadOnTheSecondTryBringNoMessage) {
    lists::SlideSettings s;
    s.timer = false;
    s.fileDisp = false;
    const std::string tiff = DataPath("tiff/libtiff-rgb16.tif");
    // The same file twice: the first is read for Begin and the second as the picture prepared
    // ahead, so both ways of loading have to stay quiet.
    app::CSlideShowWindow w(nullptr, s, {tiff, tiff}, screen);
    w.Begin();
    w.Click(true, false);
    EXPECT_EQ(w.Shown(), 1);
    EXPECT_TRUE(messages.Texts().empty()) << ::testing::PrintToString(messages.Texts());
    EXPECT_NE(w.Frame().pixelColor(512, 384), QColor(0, 0, 0));
}

TEST_F(SlideShowWindow, DestinationsOnTheScreen) {
    lists::SlideSettings s;
    s.timer = false;
    s.fileDisp = false;
    s.ownSize = true;
    s.bcolor = MakeRgb(9, 9, 9);
    {
        app::CSlideShowWindow w(nullptr, s, {Picture("a.bmp", 300, 200, kRed)}, screen);
        w.Begin();
        // Centred at its own size: x = (1024 - 300) / 2 = 362 and y = (768 - 200) / 2 = 284. The
        // last pixel is (362 + 299, 284 + 199) = (661, 483), and one column further out on either
        // side is background.
        EXPECT_EQ(w.Frame().pixelColor(362, 284), Colour(kRed));
        EXPECT_EQ(w.Frame().pixelColor(661, 483), Colour(kRed));
        EXPECT_EQ(w.Frame().pixelColor(361, 284), Colour(MakeRgb(9, 9, 9)));
        EXPECT_EQ(w.Frame().pixelColor(662, 483), Colour(MakeRgb(9, 9, 9)));
    }
    s.ownSize = false;
    {
        app::CSlideShowWindow w(nullptr, s, {Picture("a.bmp", 300, 200, kRed)}, screen);
        w.Begin();
        // Enlarged to a width of 738 with its 3:2 shape kept: 738 × 200 / 300 = 492. Centring
        // gives x = (1024 - 738) / 2 = 143 and y = (768 - 492) / 2 = 138.
        EXPECT_EQ(w.Last().dest, (lists::Rect{143, 138, 738, 492}));
        EXPECT_EQ(w.Frame().pixelColor(143, 138), Colour(kRed));
        EXPECT_EQ(w.Frame().pixelColor(142, 138), Colour(MakeRgb(9, 9, 9)));
        EXPECT_EQ(w.Frame().pixelColor(143, 137), Colour(MakeRgb(9, 9, 9)));
    }
}

TEST_F(SlideShowWindow, JpegDecodesAtTheScaleThatCoversTheDestination) {
    if (!testenv::HaveTool("cjpeg")) GTEST_SKIP() << "cjpeg missing";
    const std::string ppm = TempPath("big.ppm");
    {
        std::string s = "P6\n1600 1200\n255\n";
        // Three bytes per pixel, all of the same value, give an even grey; only the dimensions
        // matter here.
        s.append(std::size_t(1600) * 1200 * 3, char(120));
        platform::WriteWholeFile(ppm, s.data(), s.size());
    }
    const std::string a = TempPath("a.jpg"), b = TempPath("b.jpg");
    ASSERT_EQ(testenv::Run("cjpeg -quality 90 '" + ppm + "' >'" + a + "'"), 0);
    ASSERT_EQ(testenv::Run("cp '" + a + "' '" + b + "'"), 0);
    lists::SlideSettings s;
    s.timer = false;
    app::CSlideShowWindow w(nullptr, s, {a, b}, QRect(0, 0, 800, 600));
    w.Begin();
    // The square is 576 × 576; the picture's 576 × 432 is covered at 1/2.
    EXPECT_EQ(w.Last().dest, (lists::Rect{112, 84, 576, 432}));
    // Half of 1600 × 1200. A quarter would give 400 × 300, too small for the 576 × 432
    // destination.
    EXPECT_EQ(w.Last().decodedWidth, 800);
    EXPECT_EQ(w.Last().decodedHeight, 600);
    EXPECT_EQ(w.Pending(), 1);
    w.Click(true, false);  // the prepared one, from the worker
    EXPECT_EQ(w.Shown(), 1);
    EXPECT_EQ(w.Last().decodedWidth, 800);
    // A large own-size picture on a small screen needs the whole file.
    const auto full = app::PrepareSlide(a, lists::MakeSlideLayout(1600, 1200), true);
    EXPECT_EQ(full.decodedWidth, 1600);
    const auto eighth = app::PrepareSlide(a, lists::MakeSlideLayout(200, 150), true);
    // 1600 / 8 = 200: a small layout is served by a decode at one eighth.
    EXPECT_EQ(eighth.decodedWidth, 200);
}

TEST_F(SlideShowWindow, UnreadablePictureShowsTheReadersMessageOnItsTurn) {
    const std::string bad = TempPath("bad.bmp");
    // The file exists and starts like a bitmap but ends after four bytes, so it is not passed over
    // as missing and fails only in the reader.
    platform::WriteWholeFile(bad, "BMxx", 4);
    lists::SlideSettings s;
    s.timer = false;
    s.bcolor = MakeRgb(5, 6, 7);
    s.fileDisp = false;
    app::CSlideShowWindow w(nullptr, s, {Picture("a.bmp", 8, 8, kRed), bad}, screen);
    w.Begin();
    // The unreadable file still takes its place as the next picture; its error is kept until it is
    // shown.
    ASSERT_EQ(w.Pending(), 1);
    EXPECT_TRUE(messages.messages.empty());  // prepared, but not its turn yet
    w.Click(true, false);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, "画像ﾌｧｲﾙI/Oｴﾗｰ");
    // The background stands where the picture would have been, so the red one before it is gone
    // too.
    EXPECT_EQ(w.Frame().pixelColor(512, 384), Colour(MakeRgb(5, 6, 7)));
}

TEST_F(SlideShowWindow, FileNameAtTheBottomRight) {
    lists::SlideSettings s;
    s.timer = false;
    s.bcolor = 0;
    // The run without the name is the control: it shows that the lit pixels counted in the first
    // run come from the text.
    for (bool name : {true, false}) {
        s.fileDisp = name;
        app::CSlideShowWindow w(nullptr, s, {Picture("pic.bmp", 4, 4, kRed)}, screen);
        w.Begin();
        int lit = 0;
        // Rows 733 to 758, since 768 / 30 is 25 in whole numbers. The enlarged picture ends at x =
        // 143 + 738 = 881, so counting from 890 leaves it out.
        for (int y = 768 - 10 - 768 / 30; y < 768 - 8; ++y)
            // Right of the display square, where only the name can be.
            for (int x = 890; x < 1024; ++x) lit += w.Frame().pixelColor(x, y) != QColor(0, 0, 0);
        if (name)
            EXPECT_GT(lit, 20);
        else
            EXPECT_EQ(lit, 0);
        // Nothing right of the text's anchor but the white halo.
        for (int y = 700; y < 768; ++y)
            EXPECT_EQ(w.Frame().pixelColor(1022, y), QColor(0, 0, 0)) << y;
    }
}

TEST_F(SlideShowWindow, SettingsDialog) {
    // Stored before the dialog is built, because the constructor takes its starting mode from the
    // profile.
    platform::ProfileWriteInt("SLIDSHOW", "AutoDisp", 0);
    app::CSlideShowDialog d(nullptr, 2, 9);
    EXPECT_EQ(d.windowTitle(), "スライドショー設定");
    EXPECT_TRUE(d.ManualMode()->isChecked());
    EXPECT_FALSE(d.Endless()->isEnabled());
    EXPECT_FALSE(d.Interval()->isEnabled());
    EXPECT_EQ(d.Interval()->value(), 9);  // the list window's interval
    d.TimerMode()->setChecked(true);
    EXPECT_TRUE(d.Endless()->isEnabled());
    EXPECT_TRUE(d.Interval()->isEnabled());
    // 600 is the upper limit: stepping up from it leaves the value alone.
    d.Interval()->setValue(600);
    d.Interval()->stepUp();
    EXPECT_EQ(d.Interval()->value(), 600);
    d.Interval()->selectAll();
    // Typing 0 over the selected text is corrected to the lower limit, 1, in both value and text.
    // This 1 is what DispTime is expected to hold at the end.
    QTest::keyClicks(d.Interval(), "0");
    EXPECT_EQ(d.Interval()->value(), 1);
    EXPECT_EQ(d.Interval()->text(), "1");
    // Stands in for the colour picker; returning true means that a colour was chosen.
    d.chooseColour = [](std::uint32_t& c) {
        c = MakeRgb(10, 20, 30);
        return true;
    };
    d.ChooseColour();
    EXPECT_EQ(d.Sample()->palette().color(QPalette::Window), QColor(10, 20, 30));
    d.Endless()->setChecked(true);
    lists::SetListEntry(0, Picture("a.bmp", 4, 4, kRed));
    lists::SetListEntry(1, Picture("b.bmp", 4, 4, kGreen));
    int shows = 0;
    // Takes the place of running the show, so the window can be examined without showing it. Pixel
    // (0, 0) lies outside the centred picture and so has the background colour just chosen.
    d.runShow = [&](app::CSlideShowWindow& w) {
        ++shows;
        EXPECT_EQ(w.geometry().size(), QGuiApplication::primaryScreen()->geometry().size());
        EXPECT_EQ(w.Frame().pixelColor(0, 0), QColor(10, 20, 30));
    };
    d.StartShow();
    EXPECT_EQ(shows, 1);
    // Starting a show does not store the settings; the fallback text proves that the key is still
    // absent. Clicking the button below writes them.
    EXPECT_EQ(platform::ProfileGetString("SLIDSHOW", "Endless", "unset"), "unset");
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == "戻る") b->click();
    // The fallback of 0 differs from each expected value, so a key that was not written fails the
    // check.
    EXPECT_EQ(platform::ProfileGetInt("SLIDSHOW", "Endless", 0), 1);
    EXPECT_EQ(platform::ProfileGetInt("SLIDSHOW", "AutoDisp", 0), 1);
    EXPECT_EQ(platform::ProfileGetInt("SLIDSHOW", "DispTime", 0), 1);
    EXPECT_EQ(platform::ProfileGetInt("SLIDSHOW", "bcolor", 0), int(MakeRgb(10, 20, 30)));
}

// Slides are shown in the monitor's colours: an Adobe RGB photo (tagged by
// ImageMagick, tests/data/colour) as ImageMagick brings it to an sRGB
// monitor; the slide in sight is shown again when the desktop gives the
// monitor another profile, here Adobe RGB itself: the stored numbers.
TEST_F(SlideShowWindow, SlidesShowInTheMonitorsColoursAndFollowItsChange) {
    const std::string data = MIRELL_TEST_DATA_DIR "/colour/";
    // Shared with the probe, so assigning new bytes here later changes the profile the monitor
    // reports. It starts empty, and the slide is then expected in sRGB.
    auto desktop = std::make_shared<std::vector<std::uint8_t>>();
    auto& colour = app::DisplayColour::Instance();
    colour.Reset();
    colour.SetProbe([desktop](const QScreen*) {
        app::MonitorCandidates c;
        c.x11Atom = *desktop;
        c.atomName = "_ICC_PROFILE";
        return c;
    });
    testenv::Ppm converted, stored;
    ASSERT_TRUE(testenv::ReadPpm(data + "adobergb-patches.srgb.ppm", converted));
    image::ImageRecord rec;
    ASSERT_TRUE(formats::LoadImage(data + "adobergb-patches.jpg", rec, false));
    // The unconverted pixel values and the width are copied out before the record is cleared;
    // asStored needs both later.
    const std::vector<ColorRef> numbers = testenv::Pixels(rec);
    const int width = rec.width;
    image::ClearImage(rec);
    lists::SlideSettings s;
    s.timer = false;
    s.fileDisp = false;
    // Own size avoids scaling, so each slide pixel can be compared with one pixel of the
    // reference.
    s.ownSize = true;
    s.bcolor = 0;
    app::CSlideShowWindow w(nullptr, s, {data + "adobergb-patches.jpg"}, screen);
    w.Begin();
    ASSERT_TRUE(w.Last().ok);
    const lists::Rect d = w.Last().dest;
    ASSERT_EQ(d.w, converted.width);
    ASSERT_EQ(d.h, converted.height);
    // Returns the largest difference in any colour channel over the whole slide. want takes
    // picture coordinates; d.x and d.y shift them to the frame.
    auto worst = [&](auto want) {
        int most = 0;
        for (int y = 0; y < d.h; ++y)
            for (int x = 0; x < d.w; ++x) {
                const QColor c = w.Frame().pixelColor(d.x + x, d.y + y);
                const ColorRef r = want(x, y);
                most = std::max({most, std::abs(c.red() - GetR(r)), std::abs(c.green() - GetG(r)),
                                 std::abs(c.blue() - GetB(r))});
            }
        return most;
    };
    auto imageMagick = [&](int x, int y) {
        return MakeRgb(converted.At(x, y, 0), converted.At(x, y, 1), converted.At(x, y, 2));
    };
    auto asStored = [&](int x, int y) { return numbers[std::size_t(y * width + x)]; };
    EXPECT_LE(worst(imageMagick), 2);
    // The opposite comparison has to fail, or the check above would also pass for pictures too
    // alike to tell apart.
    EXPECT_GT(worst(asStored), 2);
    std::ifstream f("/usr/share/color/icc/colord/AdobeRGB1998.icc", std::ios::binary);
    desktop->assign(std::istreambuf_iterator<char>(f), {});
    // A missing profile file leaves the bytes empty and stops the test here, before the comparison
    // could mislead.
    ASSERT_FALSE(desktop->empty());
    // Called after the bytes have changed; the slide must then be redrawn without a click or a new
    // Begin.
    colour.MonitorsChanged();
    EXPECT_LE(worst(asStored), 2);
    EXPECT_GT(worst(imageMagick), 2);
    EXPECT_TRUE(messages.messages.empty());
    // The instance is shared by the whole process, so the probe and what was learned through it
    // are dropped before other tests run.
    colour.SetProbe({});
    colour.Reset();
}

}  // namespace
