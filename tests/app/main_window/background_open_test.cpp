// Opening a JPEG that is decoded in the background: while its rows arrive
// the window shows them and nothing works on the picture it replaces; once
// the last row is there the document is what a plain open gives; a decode
// that fails or is given up (another open, closing the window) leaves the
// document as a failed open does. Fixtures come from ImageMagick's encoder.
#include <QLabel>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/tools/builtin_tools.h"
#include "app/tools/view_tools.h"
#include "formats/dispatch.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "resources/commands.h"
#include "resources/menu.h"
#include "tests/app/main_window/app_test_env.h"
#include "tests/support/test_env.h"

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Texts(const RecordingSink& s) { return s.Texts(); }

}  // namespace

class BackgroundOpenTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void theEndIsWhatAPlainOpenGives_data();
    void theEndIsWhatAPlainOpenGives();
    void whileRowsArriveTheTopShowsAndCommandsWait();
    void aFailedDecodeIsAFailedOpen_data();
    void aFailedDecodeIsAFailedOpen();
    void anotherOpenGivesUpTheArrivingPicture();
    void closingTheWindowGivesItUp();
    void aRawFileShowsItsPreviewUntilItIsDeveloped();

  private:
    // A 640 × 480 photograph-like JPEG from ImageMagick, `extra` its options.
    std::string Jpeg(const std::string& name, const std::string& extra = "",
                     const std::string& size = "640x480");
    // The previous picture, edited: inverted inside a region, at zoom 2.
    void ShowEditedPicture();
    // Holds the worker at `row` until released; afterwards each band waits
    // a little, so that a cancel lands in the middle of the decode.
    std::function<void(int)> Hold(int row) {
        return [this, row](int done) {
            while (done >= row && !release_.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (release_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(3));
        };
    }

    std::unique_ptr<TestFolder> folder_;
    std::unique_ptr<CMirellDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
    app::QtDisplayFactory factory_;
    std::atomic<bool> release_{false};
    CMirellView* view() { return frame_->View(); }
    bool On(int id) { return frame_->CommandEnabled(id); }
};

void BackgroundOpenTest::initTestCase() {
    if (!testenv::HaveTool("convert")) QSKIP("ImageMagick's convert is missing");
    image::SetDisplayFactory(&factory_);
}

void BackgroundOpenTest::init() {
    folder_ = std::make_unique<TestFolder>();
    app::ClearExtensions();
    app::RegisterBuiltinTools();
    app::RegisterRegionTools();
    release_ = false;
    // The edits of the previous picture are given up without a question.
    platform::ProfileWriteInt("IMAGEPARA", "AskUnsaved", 0);
    doc_ = std::make_unique<CMirellDoc>();
    frame_ = std::make_unique<CMainFrame>(*doc_);
    frame_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    // Every JPEG in the background, however small.
    frame_->SetBackgroundOpen(0);
}

void BackgroundOpenTest::cleanup() {
    release_ = true;
    // Opening made the picture's folder current; it goes with the folder.
    QDir::setCurrent(QDir::tempPath());
    frame_.reset();
    doc_.reset();
    folder_.reset();
}

std::string BackgroundOpenTest::Jpeg(const std::string& name, const std::string& extra,
                                     const std::string& size) {
    const std::string path = folder_->Path(name);
    const int rc =
        testenv::Run("convert -size " + size + " gradient:'#204080'-'#e0c020' -swirl 200 " + extra +
                     " -quality 90 '" + path + "'");
    if (rc != 0) return {};
    return path;
}

void BackgroundOpenTest::ShowEditedPicture() {
    LoadTestPicture(*doc_, 60, 40);
    const std::string good = folder_->Path("good.bmp");
    QVERIFY(formats::SaveImage(good, doc_->image, false, 95));
    QVERIFY(frame_->OpenDocumentFile(QString::fromStdString(good)));
    CMirellView* v = view();
    v->ZoomInAt({30, 20});
    v->Render();
    v->regionTools.regionSet = true;
    v->regionTools.region.left = 5;
    v->regionTools.region.top = 4;
    v->regionTools.region.right = 20;
    v->regionTools.region.bottom = 15;
    frame_->OnCommand(cmd::kInvert);
    QVERIFY(v->undoAvailable);
    QCOMPARE(doc_->ReadPixel(10, 10), 0xFFFFFFu ^ TestColour(10, 10));
}

// ------------------------------------------------------------------ the end

void BackgroundOpenTest::theEndIsWhatAPlainOpenGives_data() {
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("cutTo");  // percent of the file kept
    QTest::newRow("baseline colour") << ""
                                     << "640x480" << 100;
    QTest::newRow("odd size") << ""
                              << "333x217" << 100;
    QTest::newRow("progressive") << "-interlace Plane"
                                 << "640x480" << 100;
    QTest::newRow("grey") << "-colorspace Gray"
                          << "640x480" << 100;
    QTest::newRow("turned by the camera") << "-orient RightTop"
                                          << "640x480" << 100;
    // The reader warns and keeps the rows it had, in the background too.
    QTest::newRow("cut in the middle of the rows") << ""
                                                   << "640x480" << 55;
}

void BackgroundOpenTest::theEndIsWhatAPlainOpenGives() {
    QFETCH(QString, extra);
    QFETCH(QString, size);
    QFETCH(int, cutTo);
    std::string path = Jpeg("whole.jpg", extra.toStdString(), size.toStdString());
    QVERIFY(!path.empty());
    if (cutTo < 100) {
        const std::string b = Bytes(path);
        path = folder_->Path("cut.jpg");
        Write(path, b.substr(0, b.size() * std::size_t(cutTo) / 100));
    }
    image::ImageRecord plain;
    QVERIFY(formats::LoadImage(path, plain, true));
    const auto plainSaid = Texts(folder_->sink);
    folder_->sink.messages.clear();

    QVERIFY(frame_->OpenDocumentFile(QString::fromStdString(path)));
    QVERIFY(frame_->OpenPending());
    QVERIFY(frame_->WaitForOpen());
    QVERIFY(!frame_->OpenPending());
    QCOMPARE(Texts(folder_->sink), plainSaid);

    const image::ImageRecord& im = doc_->image;
    QCOMPARE(im.width, plain.width);
    QCOMPARE(im.height, plain.height);
    QCOMPARE(im.bufSize, plain.bufSize);
    QVERIFY(im.backup);
    {
        platform::MemLockGuard<> a(im.pixels), b(plain.pixels);
        QVERIFY(std::memcmp(a.get(), b.get(), std::size_t(im.bufSize)) == 0);
    }
    image::ClearImage(plain);
    QCOMPARE(QString::fromStdString(doc_->pathName), QString::fromStdString(path));
    QCOMPARE(view()->zoom, 1.0);
    QVERIFY(!view()->regionTools.regionSet);
    QCOMPARE(view()->regionTools.region.right, im.width - 1);
    QVERIFY(frame_->windowTitle().startsWith(
        QStringLiteral("[") + QString::fromStdString(platform::SplitPath(path).stem)));
    QVERIFY(On(cmd::kInvert));
    QCOMPARE(view()->viewport()->cursor().shape(), Qt::ArrowCursor);
}

// ------------------------------------------------------------------ meanwhile

void BackgroundOpenTest::whileRowsArriveTheTopShowsAndCommandsWait() {
    const std::string path = Jpeg("photo.jpg");
    QVERIFY(!path.empty());
    image::ImageRecord plain;
    QVERIFY(formats::LoadImage(path, plain, true));
    ShowEditedPicture();

    frame_->SetBackgroundOpen(0, Hold(160));
    QVERIFY(frame_->OpenDocumentFile(QString::fromStdString(path)));
    QVERIFY(frame_->OpenPending());
    QTRY_VERIFY(frame_->OpenRowsReady() >= 160);
    QCOMPARE(frame_->OpenRowsReady(), 160);
    frame_->UpdateCommandUI();

    // Nothing may work on the picture being replaced, nor on half a new one.
    for (int id :
         {cmd::kInvert, cmd::kUndo, cmd::kSaveAs, cmd::kRectangleTool, cmd::kPasteFromClipboard})
        QVERIFY2(!On(id), qPrintable(QString::number(id)));
    QVERIFY(!frame_->Action(cmd::kInvert)->isEnabled());
    // Another picture may still be chosen.
    QVERIFY(On(cmd::kOpen));
    QCOMPARE(view()->viewport()->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(doc_->image.width, 60);

    // The top rows are on the screen, the rest not yet.
    const QImage shot = view()->Render();
    QVERIFY(view()->viewport()->width() >= 200);
    auto shown = [&](int x, int y) {
        const ColorRef c = testenv::PixelAt(plain, x, y);
        return qRgb(GetR(c), GetG(c), GetB(c)) & 0xFFFFFF;
    };
    const QPoint s = view()->ScrollPosition();
    const int ox = app::CentreOrigin(view()->viewport()->width(), 640) - s.x();
    const int oy = app::CentreOrigin(view()->viewport()->height(), 480) - s.y();
    for (int y : {0, 70, 159}) QCOMPARE(shot.pixel(ox + 100, oy + y) & 0xFFFFFF, shown(100, y));
    if (oy + 300 < shot.height())
        QCOMPARE(shot.pixel(ox + 100, oy + 300), view()->palette().color(QPalette::Base).rgb());

    // A click does not reach the tools of the picture being replaced.
    const auto region = view()->regionTools.region;
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, QPoint(ox + 50, oy + 50));
    QCOMPARE(view()->regionTools.region.left, region.left);

    release_ = true;
    QVERIFY(frame_->WaitForOpen());
    QCOMPARE(doc_->image.width, 640);
    QVERIFY(On(cmd::kInvert));
    QVERIFY(!On(cmd::kUndo));
    QCOMPARE(view()->viewport()->cursor().shape(), Qt::ArrowCursor);
    image::ClearImage(plain);
}

// ------------------------------------------------------------------ failures

void BackgroundOpenTest::aFailedDecodeIsAFailedOpen_data() {
    QTest::addColumn<QString>("damage");
    // A second file's start in the middle of the rows: the reader gives up
    // after the last row (two SOI markers).
    QTest::newRow("another start among the rows") << "restart";
    // A progressive file whose second scan asks for an impossible band of
    // coefficients: the library stops while it gathers the scans.
    QTest::newRow("progressive, a bad later scan") << "scan";
}

void BackgroundOpenTest::aFailedDecodeIsAFailedOpen() {
    QFETCH(QString, damage);
    const bool scan = damage == "scan";
    const std::string whole = Jpeg("whole.jpg", scan ? "-interlace Plane" : "", "1600x1200");
    QVERIFY(!whole.empty());
    std::string b = Bytes(whole);
    const std::string path = folder_->Path("damaged.jpg");
    if (scan) {
        const std::size_t first = b.find("\xFF\xDA");
        const std::size_t second = b.find("\xFF\xDA", first + 2);
        QVERIFY(second != std::string::npos);
        const std::size_t ss = second + 5 + 2 * std::size_t(std::uint8_t(b[second + 4]));
        b[ss] = 10;     // Ss
        b[ss + 1] = 5;  // Se below Ss
        Write(path, b);
    } else {
        Write(path, b.substr(0, b.size() / 2) + b);
    }
    {
        // The same file fails a plain open as well.
        image::ImageRecord plain;
        QVERIFY(!formats::LoadImage(path, plain, true));
    }
    ShowEditedPicture();
    const QString title = frame_->windowTitle();
    const QString size = frame_->StatusPane(2)->text();
    const QSize frameSize = frame_->size();
    const QPoint scroll = view()->ScrollPosition();
    const auto region = view()->regionTools.region;
    const long blocks = platform::MemLiveBlocks();
    folder_->sink.messages.clear();

    frame_->OpenDocumentFile(QString::fromStdString(path));
    if (frame_->OpenPending()) QVERIFY(!frame_->WaitForOpen());
    QVERIFY(!frame_->OpenPending());
    // The reader said why, on this thread.
    QVERIFY(!folder_->sink.messages.empty());

    QCOMPARE(doc_->image.width, 60);
    QCOMPARE(doc_->ReadPixel(10, 10), 0xFFFFFFu ^ TestColour(10, 10));
    QVERIFY(view()->undoAvailable);
    QCOMPARE(view()->zoom, 2.0);
    QVERIFY(view()->regionTools.regionSet);
    QCOMPARE(view()->regionTools.region.left, region.left);
    QCOMPARE(view()->regionTools.region.bottom, region.bottom);
    QCOMPARE(frame_->windowTitle(), title);
    view()->Render();
    QCOMPARE(frame_->StatusPane(2)->text(), size);
    QCOMPARE(frame_->size(), frameSize);
    QCOMPARE(view()->ScrollPosition(), scroll);
    QCOMPARE(platform::MemLiveBlocks(), blocks);
    QVERIFY(On(cmd::kInvert));
    QVERIFY(On(cmd::kUndo));
    frame_->OnCommand(cmd::kUndo);
    QCOMPARE(doc_->ReadPixel(10, 10), TestColour(10, 10));
}

void BackgroundOpenTest::anotherOpenGivesUpTheArrivingPicture() {
    const std::string first = Jpeg("first.jpg", "", "800x600");
    const std::string second = Jpeg("second.jpg", "-flip", "320x240");
    QVERIFY(!first.empty() && !second.empty());
    image::ImageRecord plain;
    QVERIFY(formats::LoadImage(second, plain, true));
    ShowEditedPicture();
    const long blocks = platform::MemLiveBlocks();
    folder_->sink.messages.clear();

    frame_->SetBackgroundOpen(0, Hold(64));
    QVERIFY(frame_->OpenDocumentFile(QString::fromStdString(first)));
    QTRY_VERIFY(frame_->OpenRowsReady() >= 64);
    release_ = true;
    QVERIFY(frame_->OpenDocumentFile(QString::fromStdString(second)));
    if (frame_->OpenPending()) QVERIFY(frame_->WaitForOpen());

    QCOMPARE(doc_->image.width, 320);
    QCOMPARE(QString::fromStdString(doc_->pathName), QString::fromStdString(second));
    {
        platform::MemLockGuard<> a(doc_->image.pixels), b(plain.pixels);
        QVERIFY(std::memcmp(a.get(), b.get(), std::size_t(plain.bufSize)) == 0);
    }
    // Nothing said about the first; its rows are freed.
    QVERIFY(folder_->sink.messages.empty());
    QCOMPARE(platform::MemLiveBlocks(), blocks);
    image::ClearImage(plain);
}

void BackgroundOpenTest::closingTheWindowGivesItUp() {
    const std::string path = Jpeg("photo.jpg", "", "800x600");
    QVERIFY(!path.empty());
    LoadTestPicture(*doc_, 60, 40);
    view()->InitialUpdate();
    view()->FirstDisplay();
    const long blocks = platform::MemLiveBlocks();

    frame_->SetBackgroundOpen(0, Hold(32));
    QVERIFY(frame_->OpenDocumentFile(QString::fromStdString(path)));
    QTRY_VERIFY(frame_->OpenRowsReady() >= 32);
    release_ = true;
    frame_->close();
    frame_.reset();
    QCOMPARE(doc_->image.width, 60);
    QCOMPARE(platform::MemLiveBlocks(), blocks);
    QVERIFY(folder_->sink.messages.empty());
}

QTEST_MAIN(BackgroundOpenTest)
#include "background_open_test.moc"

// ------------------------------------------------------------------ RAW

void BackgroundOpenTest::aRawFileShowsItsPreviewUntilItIsDeveloped() {
    const std::string path = folder_->Path("camera.dng");
    Write(path, Bytes(std::string(MIRELL_TEST_DATA_DIR) + "/raw/bggr-14bit-orientation6.dng"));
    image::ImageRecord plain;
    QVERIFY(formats::LoadImage(path, plain, true));
    frame_->SetBackgroundOpen(0, Hold(0));
    QVERIFY(frame_->OpenDocumentFile(QString::fromStdString(path)));
    QVERIFY(frame_->OpenPending());
    // The camera's preview stands in, at the size the development will have,
    // every row at once; the status bar says what is shown.
    QCOMPARE(frame_->OpenRowsReady(), plain.height);
    QCOMPARE(frame_->StatusPane(0)->text(), QString::fromUtf8(res::kRawPreviewShown));
    QVERIFY(!On(cmd::kInvert));
    release_ = true;
    QVERIFY(frame_->WaitForOpen());
    QCOMPARE(frame_->StatusPane(0)->text(), QString::fromUtf8(res::kRawDeveloped));
    const image::ImageRecord& im = doc_->image;
    QCOMPARE(im.width, plain.width);
    QCOMPARE(im.height, plain.height);
    QVERIFY(im.backup);
    {
        platform::MemLockGuard<> a(im.pixels), b(plain.pixels);
        QVERIFY(std::memcmp(a.get(), b.get(), std::size_t(im.bufSize)) == 0);
    }
    image::ClearImage(plain);
    QVERIFY(Texts(folder_->sink).empty());
}
