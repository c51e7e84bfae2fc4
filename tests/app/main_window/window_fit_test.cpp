// Fitting the window to the picture: a photo larger than the screen gives a
// window inside the screen's free area with scroll bars and the status bar
// in sight; a small picture keeps the whole menu bar on one line.
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest>
#include <memory>

#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/tools/builtin_tools.h"
#include "formats/dispatch.h"
#include "platform/profile.h"
#include "platform/settings.h"
#include "tests/app/main_window/app_test_env.h"

class WindowFitTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { image::SetDisplayFactory(&factory_); }
    void init();
    void cleanup();
    void largePhotoStaysInsideTheScreen_data();
    void largePhotoStaysInsideTheScreen();
    void smallPictureKeepsTheMenuBarOnOneLine();
    void largePhotoOpensFittedAndFKeyFits_data();
    void largePhotoOpensFittedAndFKeyFits();

  private:
    void Show(int w, int h) {
        LoadTestPicture(*doc_, w, h);
        const std::string path = folder_->Path("photo.bmp");
        QVERIFY(formats::SaveImage(path, doc_->image, false, 95));
        image::ClearImage(doc_->image);
        QVERIFY(frame_->OpenDocumentFile(QString::fromStdString(path)));
        QApplication::processEvents();
    }
    std::unique_ptr<TestFolder> folder_;
    std::unique_ptr<CMirellDoc> doc_;
    std::unique_ptr<CMainFrame> frame_;
    app::QtDisplayFactory factory_;
};

void WindowFitTest::init() {
    folder_ = std::make_unique<TestFolder>();
    app::ClearExtensions();
    app::RegisterBuiltinTools();
    doc_ = std::make_unique<CMirellDoc>();
    frame_ = std::make_unique<CMainFrame>(*doc_);
    frame_->ApplySavedPlacement();
    frame_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
}

void WindowFitTest::cleanup() {
    frame_.reset();
    doc_.reset();
    folder_.reset();
}

void WindowFitTest::largePhotoStaysInsideTheScreen_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QPoint>("placed");  // where the window was before
    QTest::newRow("3000 x 2000") << 3000 << 2000 << QPoint(0, 0);
    QTest::newRow("wide panorama") << 2400 << 300 << QPoint(0, 0);
    QTest::newRow("tall, from the lower right") << 200 << 1800 << QPoint(500, 400);
}

void WindowFitTest::largePhotoStaysInsideTheScreen() {
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QPoint, placed);
    // The window rules as they are when pictures open at actual size.
    platform::WriteSetting(platform::setting::kOpenFitted, false);
    frame_->move(placed);
    Show(w, h);
    const QRect avail = frame_->screen()->availableGeometry();
    QVERIFY2(avail.contains(frame_->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(frame_->frameGeometry().x())
                            .arg(frame_->frameGeometry().y())
                            .arg(frame_->frameGeometry().width())
                            .arg(frame_->frameGeometry().height())));
    // The status bar is inside the window, below the view.
    QStatusBar* sb = frame_->statusBar();
    QVERIFY(sb->isVisible());
    QVERIFY(frame_->rect().contains(sb->geometry()));
    CMirellView* v = frame_->View();
    QVERIFY(sb->geometry().top() >= v->mapTo(frame_.get(), QPoint(0, v->height())).y());
    // Whichever way the picture is larger than the view, a scroll bar reaches it.
    const QSize port = v->viewport()->size();
    QCOMPARE(v->horizontalScrollBar()->maximum(), std::max(0, w - port.width()));
    QCOMPARE(v->verticalScrollBar()->maximum(), std::max(0, h - port.height()));
    if (w > avail.width()) QVERIFY(v->horizontalScrollBar()->isVisible());
    if (h > avail.height()) QVERIFY(v->verticalScrollBar()->isVisible());
    // A direction that fits is still fitted exactly.
    if (w < avail.width() / 2) QVERIFY(port.width() >= w);
}

void WindowFitTest::smallPictureKeepsTheMenuBarOnOneLine() {
    Show(300, 200);
    QMenuBar* bar = frame_->menuBar();
    const QList<QAction*> menus = bar->actions();
    QVERIFY(menus.size() >= 5);
    QAction* help = menus.back();
    QCOMPARE(help->text().left(4), QStringLiteral("ﾍﾙﾌﾟ"));
    const QRect first = bar->actionGeometry(menus.front());
    for (QAction* a : menus) {
        const QRect g = bar->actionGeometry(a);
        QVERIFY2(!g.isEmpty(), qPrintable(a->text()));
        QCOMPARE(g.top(), first.top());    // one line
        QVERIFY(bar->rect().contains(g));  // nothing pushed out of sight
    }
    QVERIFY(bar->height() < 2 * first.height());
    // The view is as tall as the picture and at least as wide, centring it.
    CMirellView* v = frame_->View();
    QCOMPARE(v->viewport()->height(), 200);
    QVERIFY(v->viewport()->width() >= 300);
    QCOMPARE(v->horizontalScrollBar()->maximum(), 0);
    v->Render();
    QCOMPARE(doc_->image.originX, (v->viewport()->width() - 300) / 2);
    // Every status pane shows its whole text, "ﾚﾃﾞｨ" and the clock included.
    QApplication::processEvents();
    for (int i = 0; i <= 5; ++i) {
        QLabel* pane = frame_->StatusPane(i);
        QVERIFY2(pane->width() >= pane->fontMetrics().horizontalAdvance(pane->text()),
                 qPrintable(QStringLiteral("%1: %2").arg(i).arg(pane->text())));
    }
}

void WindowFitTest::largePhotoOpensFittedAndFKeyFits_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("3000 x 2000") << 3000 << 2000;
    QTest::newRow("wide panorama") << 2400 << 300;
    QTest::newRow("tall") << 200 << 1800;
    QTest::newRow("smaller than the screen") << 300 << 200;
}

void WindowFitTest::largePhotoOpensFittedAndFKeyFits() {
    QFETCH(int, w);
    QFETCH(int, h);
    Show(w, h);
    CMirellView* v = frame_->View();
    const QRect avail = frame_->screen()->availableGeometry();
    QVERIFY(avail.contains(frame_->frameGeometry()));
    const QSize port = v->viewport()->size();
    if (w <= avail.width() / 2 && h <= avail.height() / 2) {
        QCOMPARE(v->zoom, 1.0);
    } else {
        // The whole picture, at the largest step that shows it, no scroll bars.
        QVERIFY(v->zoom < 1);
        QVERIFY(app::Scaled(v->zoom, w) <= port.width());
        QVERIFY(app::Scaled(v->zoom, h) <= port.height());
        const double larger = app::ZoomInStep(v->zoom);
        QVERIFY(app::Scaled(larger, w) > port.width() || app::Scaled(larger, h) > port.height());
        QCOMPARE(v->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(v->verticalScrollBar()->maximum(), 0);
    }
    // F after zooming in fits again, in the window as it is.
    v->ZoomInAt({w / 2, h / 2});
    v->ZoomInAt({w / 2, h / 2});
    QTest::keyClick(v, Qt::Key_F);
    const QSize area = v->maximumViewportSize();
    QCOMPARE(v->zoom, app::FitZoom(w, h, area.width(), area.height()));
    QVERIFY(app::Scaled(v->zoom, w) <= area.width() && app::Scaled(v->zoom, h) <= area.height());
    QCOMPARE(v->ScrollPosition(), QPoint(0, 0));
}

QTEST_MAIN(WindowFitTest)
#include "window_fit_test.moc"
