// On a screen scaled by two the view counts in device pixels: at 1.00倍 a
// picture pixel is one device pixel, the pointer lands on the picture pixel
// under it, and scrolling and fitting measure the screen's own pixels.
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/tools/builtin_tools.h"
#include "platform/settings.h"
#include "tests/app/main_window/app_test_env.h"

namespace {
// Before the application exists, which reads it once.
const bool kScaled = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();
}  // namespace

class ScaledScreenTest : public QObject, private WindowFixture {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(kScaled);
        UseQtDisplay();
    }
    void init();
    void cleanup();
    void onePicturePixelIsOneDevicePixel();
};

void ScaledScreenTest::init() {
    QVERIFY(
        OpenWindow({false, [] { platform::WriteSetting(platform::setting::kOpenFitted, false); }}));
}

void ScaledScreenTest::cleanup() { CloseWindow(); }

void ScaledScreenTest::onePicturePixelIsOneDevicePixel() {
    QCOMPARE(view()->DeviceScale(), 2.0);
    frame_->resize(300, 200);
    LoadTestPicture(*doc_, 900, 700);
    view()->InitialUpdate();
    view()->FirstDisplay();
    QCOMPARE(view()->zoom, 1.0);
    QApplication::processEvents();  // the scroll bars take their places
    const QSize logical = view()->viewport()->size();
    QCOMPARE(view()->ClientSize(), logical * 2);
    // The scroll range is the picture less the viewport, both in device pixels.
    QCOMPARE(view()->horizontalScrollBar()->maximum(), 900 - 2 * logical.width());
    view()->ScrollTo(100, 50);
    const QImage shot = view()->Render();
    QCOMPARE(shot.size(), logical * 2);
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 40; x += 3) {
            const ColorRef c = TestColour(100 + x, 50 + y);
            QCOMPARE(shot.pixel(x, y) & 0xFFFFFF, qRgb(GetR(c), GetG(c), GetB(c)) & 0xFFFFFF);
        }
    // The same through the real paint: the grabbed viewport is the picture's pixels.
    const QImage grabbed =
        view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(grabbed.size(), logical * 2);
    QCOMPARE(grabbed.pixel(7, 5), shot.pixel(7, 5));
    QCOMPARE(grabbed.pixel(8, 5), shot.pixel(8, 5));
    // A pointer at logical (10.5, 20.5) is device (21, 41): that picture pixel.
    const app::PicturePoint p = view()->ClientToPicture(view()->ClientPoint(QPointF(10.5, 20.5)));
    QCOMPARE(p, (app::PicturePoint{121, 91}));
    // Fit measures the device area: 900 × 700 into about 600 × 400 device pixels.
    view()->FitToWindow();
    const QSize area = view()->DeviceSize(view()->maximumViewportSize());
    QCOMPARE(view()->zoom, app::FitZoom(900, 700, area.width(), area.height()));
}

QTEST_MAIN(ScaledScreenTest)
#include "scaled_screen_test.moc"
