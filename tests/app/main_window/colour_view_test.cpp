// The view shows pictures in the monitor's colours: photos that carry a
// profile (fixtures tagged by ImageMagick, tests/data/colour/make-fixtures.sh)
// are painted as ImageMagick converts them, at every kind of zoom, on an
// sRGB monitor and on a wide-gamut one; with "ｶﾗｰﾏｯﾁﾝｸﾞ表示" off the
// stored numbers are painted. Conversions run once per surface built,
// never at a repaint, and "ｿﾌﾄﾌﾟﾙｰﾌ表示" marks what the printer cannot print.
#include <QtTest>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>

#include "app/main_window/display_colour.h"
#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/tools/builtin_tools.h"
#include "platform/settings.h"
#include "resources/commands.h"
#include "tests/app/main_window/app_test_env.h"

namespace {

// MIRELL_TEST_DATA_DIR has to be a string literal, since "/colour/" is joined to it at compile
// time; the trailing slash lets tests append bare file names.
const QString kData = QStringLiteral(MIRELL_TEST_DATA_DIR "/colour/");
const std::string kIcc = "/usr/share/color/icc/";

// A file that cannot be opened gives an empty vector and no error, so callers see it as "no
// profile".
std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// A binary PPM as ImageMagick writes it.
QImage ReadPpm(const QString& path) {
    // An unreadable file stays a null image through the conversion. The format matches what
    // Shown() returns, so pixels compare as QRgb values.
    QImage im(path, "PPM");
    return im.convertToFormat(QImage::Format_RGB32);
}

// The largest difference in one channel, alpha left out: (10, 20, 30) against (12, 19, 30) gives
// 2.
int Distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Copies while counting the pixels it was given.
class CountingTransform : public formats::ColourTransform {
  public:
    // Input and output steps may differ: with 3 bytes in and 4 out, pixel 2 moves from byte 6 to
    // byte 8. Three bytes are written per pixel, so a fourth output byte keeps its value, and
    // memmove allows both pointers to be the same.
    void Apply(const std::uint8_t* in, int inBytes, std::uint8_t* out, int outBytes,
               std::size_t count) const override {
        pixels += count;
        for (std::size_t i = 0; i < count; ++i)
            std::memmove(out + i * outBytes, in + i * inBytes, 3);
    }
    // Mutable because Apply is const; atomic so that the sum stays right if conversions run on
    // several threads.
    mutable std::atomic<std::size_t> pixels{0};
};

}  // namespace

// Each test gets a fresh document and main frame, with a probe in place of the desktop's answer
// about the monitor profile. A test opens a picture, renders the view into an image and compares
// pixels found through Shown() with a reference file or with the document's stored values.
// DisplayColour and the settings live outside these objects, so init() and cleanup() put the probe
// and the zoom setting back to a known state.
class ColourViewTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs once before the first init(), so the factory is in place before a document is made. It
    // is passed by address and therefore is a member that lasts as long as the test object.
    void initTestCase() { image::SetDisplayFactory(&factory_); }
    void init();
    void cleanup();
    void patchesShowAsImageMagickConvertsThem_data();
    void patchesShowAsImageMagickConvertsThem();
    void srgbPicturesOnAnSrgbMonitorTakeNoConversion();
    void repaintsAndScrollStepsConvertNothing_data();
    void repaintsAndScrollStepsConvertNothing();
    void aRefusedProfileShowsTheStoredNumbersWithOneMessage();
    void aMonitorGivenAnotherProfileIsReadAgain();
    void softProofMarksWhatThePrinterCannotPrint();
    void theTogglesAreKeptAndMarked();

  private:
    void Open(const QString& file);
    // The screen pixel showing picture pixel (x, y) at the view's zoom.
    QRgb Shown(const QImage& shot, int x, int y);
    // Sets what the probe answers from now on; it does not tell an open view. An empty path stands
    // for a monitor that reports no profile, which the tests treat as sRGB.
    void SetMonitor(const std::string& atomProfile);
    std::unique_ptr<TestFolder> folder_;
    std::unique_ptr<CMirellDoc> doc_;
    // The frame is built on *doc_, so it is declared after the document and destroyed before it.
    std::unique_ptr<CMainFrame> frame_;
    app::QtDisplayFactory factory_;
    // Asked of the frame at each call, because a test may replace the frame.
    CMirellView* view() { return frame_->View(); }
};

void ColourViewTest::init() {
    folder_ = std::make_unique<TestFolder>();
    // Pictures must open at 1.00, the zoom from which the zoomSteps columns count.
    platform::WriteSetting(platform::setting::kOpenFitted, false);
    app::DisplayColour::Instance().Reset();
    SetMonitor("");
    // init() runs again for each data row, so the list is emptied before the tools are registered.
    app::ClearExtensions();
    app::RegisterBuiltinTools();
    doc_ = std::make_unique<CMirellDoc>();
    frame_ = std::make_unique<CMainFrame>(*doc_);
    frame_->resize(640, 480);
    frame_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
}

// The frame goes first because it uses the document. The empty probe matters because DisplayColour
// is shared by all tests and would otherwise keep this test's profile.
void ColourViewTest::cleanup() {
    frame_.reset();
    doc_.reset();
    folder_.reset();
    app::DisplayColour::Instance().SetProbe({});
}

void ColourViewTest::SetMonitor(const std::string& atomProfile) {
    // The X server's root window as the desktop would give it.
    const auto bytes = atomProfile.empty() ? std::vector<std::uint8_t>{} : FileBytes(atomProfile);
    // The bytes are captured by value because the probe is called after SetMonitor has returned.
    // The screen argument is ignored: all screens get the same profile.
    app::DisplayColour::Instance().SetProbe([bytes](const QScreen*) {
        app::MonitorCandidates c;
        c.x11Atom = bytes;
        c.atomName = "_ICC_PROFILE";
        return c;
    });
}

void ColourViewTest::Open(const QString& file) {
    QVERIFY(frame_->OpenDocumentFile(kData + file));
    view()->FirstDisplay();
    QVERIFY(doc_->image.display);
}

// Scales the picture position, adds the picture's origin in the view and takes off the scroll
// position. At zoom 3 with origin 4 and scroll 10, x = 5 gives 15 + 4 - 10 = 9, the left edge of
// the enlarged pixel. The result must lie inside the shot.
QRgb ColourViewTest::Shown(const QImage& shot, int x, int y) {
    const double z = view()->zoom;
    const QPoint s = view()->ScrollPosition();
    const int px = app::Scaled(z, x) + doc_->image.originX - s.x();
    const int py = app::Scaled(z, y) + doc_->image.originY - s.y();
    return shot.pixel(px, py);
}

void ColourViewTest::patchesShowAsImageMagickConvertsThem_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("monitor");  // under /usr/share/color/icc; empty: sRGB
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("zoomSteps");  // from 1.00倍: + in, − out
    // These steps give 1/2, 1.00 and 3.00, so both directions of conversion are tried with
    // averaged, plain and enlarged pixels.
    for (int steps : {-1, 0, 2}) {
        const QByteArray z = QByteArray::number(steps);
        QTest::newRow("Adobe RGB, sRGB monitor, " + z) << "adobergb-patches.jpg"
                                                       << ""
                                                       << "adobergb-patches.srgb.ppm" << steps;
        QTest::newRow("sRGB, Adobe RGB monitor, " + z) << "srgb-patches.bmp"
                                                       << "colord/AdobeRGB1998.icc"
                                                       << "srgb-patches.adobergb.ppm" << steps;
    }
    QTest::newRow("ProPhoto, sRGB monitor") << "prophoto-patches.jpg"
                                            << ""
                                            << "prophoto-patches.srgb.ppm" << 0;
    QTest::newRow("grey gamma, sRGB monitor") << "grey-gamma.jpg"
                                              << ""
                                              << "grey-gamma.srgb.ppm" << 1;
    // Made with lcms2 (no Debian package has them): the primaries of Apple's
    // displays, and a v4 profile of lookup tables only (no matrix to take).
    QTest::newRow("Display P3, sRGB monitor") << "p3-jpeg.jpg"
                                              << ""
                                              << "p3-jpeg.srgb.ppm" << 0;
    QTest::newRow("v4 lookup tables, sRGB monitor") << "lut-v4.jpg"
                                                    << ""
                                                    << "lut-v4.srgb.ppm" << 0;
}

void ColourViewTest::patchesShowAsImageMagickConvertsThem() {
    QFETCH(QString, file);
    QFETCH(QString, monitor);
    QFETCH(QString, reference);
    QFETCH(int, zoomSteps);
    // Set before Open, so the picture's first transform is already made for this monitor.
    if (!monitor.isEmpty()) SetMonitor(kIcc + monitor.toStdString());
    Open(file);
    QVERIFY(view()->DisplayTransformInUse());
    // At most one of the two loops runs; with zero steps the picture stays at 1.00.
    for (int i = 0; i < zoomSteps; ++i) view()->ZoomInAt({0, 0});
    for (int i = 0; i > zoomSteps; --i) view()->ZoomOutAt({0, 0});
    const QImage want = ReadPpm(kData + reference);
    // Also stops here if the reference could not be read, as a null image has size 0 × 0.
    QCOMPARE(want.size(), QSize(doc_->image.width, doc_->image.height));
    const QImage shot = view()->Render();
    // The side of the block behind one screen pixel: 2 for step -1, the one zoomed-out step in the
    // rows. At 1.00 and above it is 1, and each picture pixel is looked up by itself.
    const int n = zoomSteps < 0 ? 1 << -zoomSteps : 1;
    int worst = 0, compared = 0;
    for (int y = 0; y + n <= want.height(); y += n)
        for (int x = 0; x + n <= want.width(); x += n) {
            // Below actual size a screen pixel is the mean of a block: only
            // blocks of one colour have one answer.
            bool plain = true;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    plain = plain && want.pixel(x + i, y + j) == want.pixel(x, y);
            if (!plain) continue;
            // At 1/2, the block starting at x = 6 is shown by screen column 3, before origin and
            // scroll are applied.
            worst = std::max(worst, Distance(Shown(shot, x / n * n, y / n * n), want.pixel(x, y)));
            ++compared;
        }
    // At least half of the blocks must have been compared, otherwise worst could stay 0 without
    // proving anything. A 64 × 64 picture at n = 2 has 1024 blocks and needs 512. Two levels of
    // difference per channel are then accepted.
    QVERIFY(compared >= want.width() * want.height() / (n * n) / 2);
    QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));

    // Off: the numbers as stored.
    frame_->OnCommand(cmd::kColourDisplay);
    QVERIFY(!view()->DisplayTransformInUse());
    const QImage plainShot = view()->Render();
    // At 1/2 a screen pixel is a mean and has no single stored value to match. Here the match must
    // be exact, since no conversion may have touched the numbers.
    if (n == 1)
        for (int y = 0; y < want.height(); y += 3)
            for (int x = 0; x < want.width(); x += 3) {
                const ColorRef c = doc_->ReadPixel(x, y);
                QCOMPARE(Shown(plainShot, x, y), qRgb(GetR(c), GetG(c), GetB(c)));
            }
}

void ColourViewTest::srgbPicturesOnAnSrgbMonitorTakeNoConversion() {
    Open("srgb-patches.bmp");
    // The view must hold no transform at all, not one that happens to change little.
    QVERIFY(!view()->DisplayTransformInUse());
    // Tagged with sRGB profiles of other makers: the same.
    for (const std::string& f : {"sRGB.icc", "colord/sRGB.icc", "ghostscript/srgb.icc"}) {
        // The bytes are put straight into the document, so RefreshColour has to follow for the
        // view to take them up.
        doc_->metadata.icc = FileBytes(kIcc + f);
        view()->RefreshColour();
        QVERIFY2(!view()->DisplayTransformInUse(), f.c_str());
    }
    // An sRGB picture on an Adobe RGB monitor does convert.
    doc_->metadata.icc.clear();
    // The order matters: the shared state is cleared, the new probe set, and the view refreshed
    // last so that it works from the new answer.
    app::DisplayColour::Instance().Reset();
    SetMonitor(kIcc + "colord/AdobeRGB1998.icc");
    view()->RefreshColour();
    QVERIFY(view()->DisplayTransformInUse());
    QVERIFY(folder_->sink.messages.empty());
}

void ColourViewTest::repaintsAndScrollStepsConvertNothing_data() {
    QTest::addColumn<int>("zoomSteps");
    QTest::addColumn<bool>("smooth");
    QTest::newRow("1/2, area averaged") << -1 << true;
    // The one row with smoothing off; it takes the looser branch after the scroll step below.
    QTest::newRow("1/2, single pixels") << -1 << false;
    QTest::newRow("1.00") << 0 << true;
    QTest::newRow("3.00") << 2 << true;
}

void ColourViewTest::repaintsAndScrollStepsConvertNothing() {
    QFETCH(int, zoomSteps);
    QFETCH(bool, smooth);
    // The view offers a toggle, not a setter, so the present state is checked first.
    if (view()->SmoothDisplay() != smooth) view()->ToggleSmoothDisplay();
    // Even at 1/2 this is 1200 × 900, larger than the 640 × 480 frame, so there is room to scroll
    // in each row.
    LoadTestPicture(*doc_, 2400, 1800);
    view()->FirstDisplay();
    auto counting = std::make_shared<CountingTransform>();
    // Given to the view before zooming; the test keeps its own pointer to read the count.
    view()->SetDisplayTransform(counting);
    for (int i = 0; i < zoomSteps; ++i) view()->ZoomInAt({1200, 900});
    for (int i = 0; i > zoomSteps; --i) view()->ZoomOutAt({1200, 900});
    const QSize client = view()->ClientSize();
    const std::size_t window = std::size_t(client.width()) * std::size_t(client.height());
    const QImage first = view()->Render();
    const std::size_t built = counting->pixels;
    QVERIFY(built > 0);
    // Only around what the window shows: at most twice the window each way.
    QVERIFY2(built <= 4 * window + 4 * std::size_t(client.width() + client.height()),
             qPrintable(QString::number(built)));
    // A second paint must give the same image and leave the count alone.
    QCOMPARE(view()->Render(), first);
    QCOMPARE(counting->pixels.load(), built);
    view()->ScrollTo(view()->ScrollPosition().x() + 16, view()->ScrollPosition().y() + 16);
    view()->Render();
    if (smooth || zoomSteps >= 0)
        QCOMPARE(counting->pixels.load(), built);  // inside the part already converted
    else
        QVERIFY(counting->pixels.load() <= built + window);  // the new samples only
    const std::size_t scrolled = counting->pixels;
    const QImage moved = view()->Render();
    QCOMPARE(counting->pixels.load(), scrolled);
    // A conversion that changes nothing paints what no conversion paints:
    // every converted pixel went back to its own place.
    view()->SetDisplayTransform(nullptr);
    QCOMPARE(view()->Render(), moved);
    // The same comparison the other way round: first without a transform at the old position, then
    // with one set anew, so its surface is built at a scrolled place.
    view()->ScrollTo(view()->ScrollPosition().x() - 16, view()->ScrollPosition().y() - 16);
    const QImage plain = view()->Render();
    view()->SetDisplayTransform(counting);
    QCOMPARE(view()->Render(), plain);
}

void ColourViewTest::aRefusedProfileShowsTheStoredNumbersWithOneMessage() {
    Open("adobergb-patches.jpg");
    folder_->sink.messages.clear();
    // 300 bytes of one value cannot be an ICC profile, as the header needs fixed fields such as
    // its signature.
    doc_->metadata.icc.assign(300, 0x41);
    doc_->lastLoadedPath = "/pictures/broken.jpg";
    view()->RefreshColour();
    QVERIFY(!view()->DisplayTransformInUse());
    // The second refresh meets the same bad profile; the list below must still hold one message.
    view()->RefreshColour();
    QCOMPARE(folder_->sink.Texts(),
             std::vector<std::string>{
                 "/pictures/broken.jpg--色ﾌﾟﾛﾌｧｲﾙが読めません。sRGBとして扱います。"});
}

void ColourViewTest::aMonitorGivenAnotherProfileIsReadAgain() {
    // The desktop's answer changes while the picture is shown; the view
    // learns of it as the desktop watch tells it.
    auto desktop = std::make_shared<std::vector<std::uint8_t>>();
    app::DisplayColour::Instance().SetProbe([desktop](const QScreen*) {
        app::MonitorCandidates c;
        c.x11Atom = *desktop;
        c.atomName = "_ICC_PROFILE";
        return c;
    });
    Open("srgb-patches.bmp");
    QVERIFY(!view()->DisplayTransformInUse());
    const QImage want = ReadPpm(kData + "srgb-patches.adobergb.ppm");
    // Renders afresh at each call and returns the largest distance from the Adobe RGB reference
    // over the whole picture.
    auto worst = [&] {
        const QImage shot = view()->Render();
        int d = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x)
                d = std::max(d, Distance(Shown(shot, x, y), want.pixel(x, y)));
        return d;
    };
    // Shows that the unconverted picture really differs from the reference; without this the later
    // check for 2 or less would prove nothing.
    QVERIFY(worst() > 2);
    *desktop = FileBytes(kIcc + "colord/AdobeRGB1998.icc");
    QVERIFY(!view()->DisplayTransformInUse());  // nothing is asked unprompted
    // This call makes the probe be asked again and the open view follow, without a RefreshColour
    // from the test.
    app::DisplayColour::Instance().MonitorsChanged();
    QVERIFY(view()->DisplayTransformInUse());
    QVERIFY2(worst() <= 2, qPrintable(QString::number(worst())));
    // An empty answer must lead back to the exact stored numbers, with no trace of the earlier
    // profile.
    desktop->clear();
    app::DisplayColour::Instance().MonitorsChanged();
    QVERIFY(!view()->DisplayTransformInUse());
    const QImage shot = view()->Render();
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const ColorRef c = doc_->ReadPixel(x, y);
            QCOMPARE(Shown(shot, x, y), qRgb(GetR(c), GetG(c), GetB(c)));
        }
    QVERIFY(folder_->sink.messages.empty());
}

void ColourViewTest::softProofMarksWhatThePrinterCannotPrint() {
    // The left half is pure blue, which the printer profile cannot reach, and the right half a
    // neutral grey that it can. The samples at x = 5 and x = 30 fall one in each half.
    LoadTestPicture(*doc_, 40, 20, [](int x, int) {
        return x < 20 ? MakeRgb(0, 0, 255) : MakeRgb(128, 128, 128);
    });
    view()->FirstDisplay();
    QAction* proof = frame_->Action(cmd::kSoftProof);
    QVERIFY(proof);
    // The action's enabled and checked states are read after UpdateCommandUI, which brings them up
    // to date with the settings.
    frame_->UpdateCommandUI();
    QVERIFY(!proof->isEnabled());  // no printer profile yet
    QVERIFY(!view()->DisplayTransformInUse());
    platform::WriteSetting(platform::setting::kPrinterProfile,
                           kIcc + "ghostscript/default_cmyk.icc");
    frame_->UpdateCommandUI();
    QVERIFY(proof->isEnabled());
    QVERIFY(!proof->isChecked());
    frame_->OnCommand(cmd::kSoftProof);
    frame_->UpdateCommandUI();
    QVERIFY(proof->isChecked());
    QVERIFY(view()->DisplayTransformInUse());
    const QImage shot = view()->Render();
    QCOMPARE(Shown(shot, 5, 5), qRgb(128, 128, 128));  // the alarm
    // Printable grey may shift a little on its way through the printer's colours, so up to 16
    // levels are accepted here, while the alarm above must match exactly.
    QVERIFY(Distance(Shown(shot, 30, 5), qRgb(128, 128, 128)) <= 16);
    frame_->OnCommand(cmd::kSoftProof);
    QVERIFY(!view()->DisplayTransformInUse());
    QCOMPARE(Shown(view()->Render(), 5, 5), qRgb(0, 0, 255));

    // A printer profile that cannot be read: said once, no proof.
    platform::WriteSetting(platform::setting::kPrinterProfile, folder_->Path("gone.icc"));
    frame_->OnCommand(cmd::kSoftProof);
    // Comparing the whole list also shows that the earlier switching with a readable profile said
    // nothing.
    QCOMPARE(
        folder_->sink.Texts(),
        std::vector<std::string>{folder_->Path("gone.icc") +
                                 "--ﾌﾟﾘﾝﾀｰの色ﾌﾟﾛﾌｧｲﾙが読めません。ｿﾌﾄﾌﾟﾙｰﾌ表示はできません。"});
    QVERIFY(!view()->DisplayTransformInUse());
}

void ColourViewTest::theTogglesAreKeptAndMarked() {
    QAction* a = frame_->Action(cmd::kColourDisplay);
    QVERIFY(a);
    QCOMPARE(a->text(), QStringLiteral("ｶﾗｰﾏｯﾁﾝｸﾞ表示"));
    QCOMPARE(frame_->Action(cmd::kSoftProof)->text(), QStringLiteral("ｿﾌﾄﾌﾟﾙｰﾌ表示"));
    frame_->UpdateCommandUI();
    QVERIFY(a->isEnabled());
    QVERIFY(a->isChecked());
    frame_->OnCommand(cmd::kColourDisplay);
    frame_->UpdateCommandUI();
    QVERIFY(!a->isChecked());
    // The choice is stored as soon as the command runs, not when the frame closes.
    QVERIFY(!platform::ReadSetting(platform::setting::kColourDisplay));
    // The old frame is gone before the new one is built on the same document. This also ends the
    // life of its actions, so the last check asks the new frame for the action instead of using a.
    frame_.reset();
    frame_ = std::make_unique<CMainFrame>(*doc_);
    frame_->UpdateCommandUI();
    QVERIFY(!frame_->Action(cmd::kColourDisplay)->isChecked());
}

// The class with Q_OBJECT is declared in this source file, so its moc output is included below;
// without it the test would not link.
QTEST_MAIN(ColourViewTest)
#include "colour_view_test.moc"
