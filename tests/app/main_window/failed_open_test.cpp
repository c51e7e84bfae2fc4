// A file that cannot be read, chosen with Ctrl+O or dropped on the window,
// must leave the picture on the screen with its edits, region, zoom, undo,
// status panes and caption as they were.
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QtTest>
#include <fstream>
#include <memory>

#include "app/main_window/extensions.h"
#include "app/main_window/file_dialogs.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/tools/builtin_tools.h"
#include "app/tools/view_tools.h"
#include "formats/dispatch.h"
#include "resources/commands.h"
#include "tests/app/main_window/app_test_env.h"

// Opens a good picture, gives it a zoom, a region and an inversion, records what the screen and
// the document hold, then makes one open fail and compares. The rows differ in the route (key or
// drop) and in the way the file is bad. The frame works on doc_, and the messages it raises are
// collected in the sink of folder_, so the three are made and dropped in a fixed order. The
// picture is rendered before mouse positions are worked out, as they depend on its origin and
// scroll.
class FailedOpenTest : public QObject {
    Q_OBJECT
  private slots:
    // The display factory is handed over by address. It is a member, so it outlives the frame and
    // document of each row.
    void initTestCase() { image::SetDisplayFactory(&factory_); }
    void init();
    void cleanup();
    void failedOpenKeepsThePictureAndItsEdits_data();
    void failedOpenKeepsThePictureAndItsEdits();

  private:
    std::unique_ptr<TestFolder> folder_;
    std::unique_ptr<CMirellDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
    app::QtDisplayFactory factory_;
};

void FailedOpenTest::init() {
    folder_ = std::make_unique<TestFolder>();
    // Tools are registered through free functions, outside any one frame, so the list is emptied
    // before each row registers them again.
    app::ClearExtensions();
    app::RegisterBuiltinTools();
    app::RegisterRegionTools();
    app::SetFileDialogDriver({});
    doc_ = std::make_unique<CMirellDoc>();
    frame_ = std::make_unique<CMainFrame>(*doc_);
    frame_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
    // Qt matches window shortcuts only in the active window, and the test presses Ctrl+O and
    // Ctrl+Z on the frame.
    frame_->activateWindow();
}

void FailedOpenTest::cleanup() {
    // The driver of a Ctrl+O row refers to a local path of the test function, so it must not stay
    // installed after the row.
    app::SetFileDialogDriver({});
    frame_.reset();
    doc_.reset();
    folder_.reset();
}

void FailedOpenTest::failedOpenKeepsThePictureAndItsEdits_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QByteArray>("bytes");  // empty: no such file
    QTest::newRow("broken bmp, Ctrl+O") << "broken.bmp" << false << QByteArray("XY");
    QTest::newRow("missing file, Ctrl+O") << "gone.jpg" << false << QByteArray();
    // The length is given with the bytes. The file ends after these three, before any picture
    // data.
    QTest::newRow("broken jpeg, dropped") << "broken.jpg" << true << QByteArray("\xFF\xD8\xFF", 3);
}

void FailedOpenTest::failedOpenKeepsThePictureAndItsEdits() {
    QFETCH(QString, file);
    QFETCH(bool, drop);
    QFETCH(QByteArray, bytes);
    LoadTestPicture(*doc_, 60, 40);
    // The generated picture goes through a file, so that lastLoadedPath names good.bmp and a
    // failed open that changed it would show.
    const std::string good = folder_->Path("good.bmp");
    QVERIFY(formats::SaveImage(good, doc_->image, false, 95));
    QVERIFY(frame_->OpenDocumentFile(QString::fromStdString(good)));
    CMirellView* v = frame_->View();
    // A region dragged with the rectangle tool, inverted, at zoom 2.
    v->ZoomInAt({30, 20});
    // Rendering places the picture at the new zoom. client() reads origin and scroll, so it would
    // give stale positions without this.
    v->Render();
    frame_->OnCommand(cmd::kRectangleTool);
    // Maps a picture pixel to the viewport point of its top left corner. At zoom 2 pixel (5, 4)
    // lies at (10, 8), plus the origin, minus the scroll. The values are read at each call.
    auto client = [&](int x, int y) {
        const QPoint s = v->ScrollPosition();
        return QPoint(int(x * v->zoom) + doc_->image.originX - s.x(),
                      int(y * v->zoom) + doc_->image.originY - s.y());
    };
    QTest::mousePress(v->viewport(), Qt::LeftButton, {}, client(5, 4));
    QTest::mouseMove(v->viewport(), client(20, 15));
    QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, client(20, 15));
    QVERIFY(v->regionTools.regionSet);
    frame_->OnCommand(cmd::kInvert);
    QVERIFY(v->undoAvailable);
    // Pixel (20, 14) lies at the right edge of the dragged region and was inverted, so it tells
    // the edited picture from the one in the file.
    const ColorRef edited = doc_->ReadPixel(20, 14);
    // Inverting flips the bits of the three channels: 0x102030 would become 0xEFDFCF.
    QCOMPARE(edited, 0xFFFFFFu ^ TestColour(20, 14));
    const QString title = frame_->windowTitle();
    const QString size = frame_->StatusPane(2)->text();
    const double zoom = v->zoom;
    const auto region = v->regionTools.region;

    const std::string path = folder_->Path(file.toStdString());
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // open. For an empty value nothing is created and the path stays missing.
    if (!bytes.isEmpty()) std::ofstream(path, std::ios::binary) << bytes.toStdString();
    // Messages from the set-up would otherwise satisfy the check that the failed open reported
    // something.
    folder_->sink.messages.clear();
    if (drop) {
        // Both events keep a pointer to this object, so it has to outlive them.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(frame_.get(), &enter);
        QDropEvent ev(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame_.get(), &ev);
    } else {
        // Plays the user in the file dialog: it picks the bad path and accepts. It runs during the
        // key press below, while path is still in scope.
        app::SetFileDialogDriver([&](QFileDialog& d) {
            d.selectFile(QString::fromStdString(path));
            return int(QDialog::Accepted);
        });
        QTest::keyClick(frame_.get(), Qt::Key_O, Qt::ControlModifier);
    }
    // The reader said why (libjpeg may warn before it gives up).
    QVERIFY(!folder_->sink.messages.empty());
    QVERIFY(!folder_->sink.messages.back().text.empty());

    QCOMPARE(doc_->image.width, 60);
    QCOMPARE(doc_->ReadPixel(20, 14), edited);
    QCOMPARE(doc_->lastLoadedPath, good);
    QVERIFY(v->undoAvailable);
    QVERIFY(v->regionTools.regionSet);
    // region is a copy taken before the failed open, so a region that was reset or moved shows
    // here.
    QCOMPARE(v->regionTools.region.left, region.left);
    QCOMPARE(v->regionTools.region.bottom, region.bottom);
    QCOMPARE(v->zoom, zoom);
    QCOMPARE(frame_->windowTitle(), title);
    QCOMPARE(frame_->StatusPane(2)->text(), size);
    // The picture is still what the screen shows.
    const QImage shown = v->Render();
    // At zoom 2 a picture pixel covers 2 × 2 screen pixels. One right and one down of its corner
    // is still the same pixel.
    const QPoint at = client(20, 14) + QPoint(1, 1);
    const QColor c(shown.pixel(at));
    QCOMPARE(MakeRgb(c.red(), c.green(), c.blue()), edited);
    // And the edit can still be undone.
    QTest::keyClick(frame_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(doc_->ReadPixel(20, 14), TestColour(20, 14));
}

QTEST_MAIN(FailedOpenTest)
#include "failed_open_test.moc"
