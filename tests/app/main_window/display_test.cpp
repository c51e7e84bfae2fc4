// The picture on the screen comes straight from the record's own rows: no
// second full-size copy, the right way up, each screen pixel from the
// picture pixels it covers, and never through an address the record gave up.
#include <QtTest>
#include <cstring>
#include <memory>

#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/tools/builtin_tools.h"
#include "platform/memory.h"
#include "platform/profile.h"
#include "platform/settings.h"
#include "tests/app/main_window/app_test_env.h"

class DisplayTest : public QObject, private WindowFixture {
    Q_OBJECT
  private slots:
    void initTestCase() { UseQtDisplay(); }
    void init();
    void cleanup();
    void surfaceWrapsTheRecordsRows();
    void everyScreenPixelComesFromThePixelsItCovers_data();
    void everyScreenPixelComesFromThePixelsItCovers();
    void aReplacedBlockIsShownNotTheFreedOne();
};

void DisplayTest::init() { QVERIFY(OpenWindow()); }

void DisplayTest::cleanup() { CloseWindow(); }

void DisplayTest::surfaceWrapsTheRecordsRows() {
    ShowTestPicture(37, 23);
    const app::QtDisplaySurface* s = app::DisplayOf(doc_->image);
    QVERIFY(s);
    platform::MemLockGuard<> px(doc_->image.pixels);
    // The same bytes, not a copy of them.
    QCOMPARE(static_cast<const void*>(s->Rows().constBits()), static_cast<const void*>(px.get()));
    QCOMPARE(s->Rows().bytesPerLine(), qsizetype(doc_->image.bufWidth) * 3);
}

void DisplayTest::everyScreenPixelComesFromThePixelsItCovers_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("steps");  // zoom clicks: > 0 in, < 0 out
    QTest::addColumn<bool>("smooth");
    QTest::newRow("actual size, padded buffer") << 97 << 63 << 0 << true;
    QTest::newRow("zoom 3") << 50 << 41 << 2 << true;
    // The last column of the picture is the buffer's: its last pixel ends the block.
    QTest::newRow("zoom 3, no spare columns") << 64 << 48 << 2 << true;
    QTest::newRow("zoom 1/2, smooth off") << 301 << 203 << -1 << false;
    QTest::newRow("zoom 1/4, scrolled, smooth off") << 2403 << 1801 << -3 << false;
    QTest::newRow("zoom 1/2, smooth") << 301 << 203 << -1 << true;
    QTest::newRow("zoom 1/3, smooth") << 301 << 203 << -2 << true;
    QTest::newRow("zoom 1/4, scrolled, smooth") << 2403 << 1801 << -3 << true;
}

void DisplayTest::everyScreenPixelComesFromThePixelsItCovers() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, steps);
    QFETCH(bool, smooth);
    if (view()->SmoothDisplay() != smooth) view()->ToggleSmoothDisplay();
    platform::WriteSetting(platform::setting::kOpenFitted, false);
    frame_->resize(420, 360);
    ShowTestPicture(width, height);
    QCOMPARE(view()->zoom, 1.0);
    for (int i = 0; i < std::abs(steps); ++i) {
        if (steps > 0)
            view()->ZoomInAt({width / 2, height / 2});
        else
            view()->ZoomOutAt({width / 2, height / 2});
    }
    view()->ScrollTo(30, 20);
    const QImage shot = view()->Render();
    const double z = view()->zoom;
    // One screen pixel covers 1/z picture pixels (or a part of one); each
    // stretched tile rounds its own size, which may move it by one more.
    const int span = z < 1 ? int(1 / z + 0.5) : 1;
    const QPoint s = view()->ScrollPosition();
    const QRect onScreen(doc_->image.originX - s.x(), doc_->image.originY - s.y(),
                         app::Scaled(z, width), app::Scaled(z, height));
    int checked = 0;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3) {
            if (!onScreen.contains(x, y)) continue;
            if (smooth && z < 1) {
                // The rounded mean of the n × n pixels the screen pixel stands for.
                const int n = span;
                const int bx = (x - onScreen.left()) * n, by = (y - onScreen.top()) * n;
                int sum[3] = {0, 0, 0};
                for (int py = by; py < by + n; ++py)
                    for (int px = bx; px < bx + n; ++px) {
                        const ColorRef c = TestColour(px, py);
                        sum[0] += GetR(c), sum[1] += GetG(c), sum[2] += GetB(c);
                    }
                const int nn = n * n;
                const QRgb want =
                    qRgb((sum[0] + nn / 2) / nn, (sum[1] + nn / 2) / nn, (sum[2] + nn / 2) / nn) &
                    0xFFFFFF;
                if ((shot.pixel(x, y) & 0xFFFFFF) != want)
                    QFAIL(qPrintable(QStringLiteral("client (%1,%2): %3, the mean is %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(shot.pixel(x, y) & 0xFFFFFF, 6, 16)
                                         .arg(want, 6, 16)));
                ++checked;
                continue;
            }
            const app::PicturePoint p = view()->ClientToPicture({x, y});
            const QRgb got = shot.pixel(x, y) & 0xFFFFFF;
            bool found = false;
            for (int py = p.y - 1; py <= p.y + span && !found; ++py)
                for (int px = p.x - 1; px <= p.x + span && !found; ++px) {
                    if (px < 0 || py < 0 || px >= width || py >= height) continue;
                    const ColorRef c = TestColour(px, py);
                    found = got == (qRgb(GetR(c), GetG(c), GetB(c)) & 0xFFFFFF);
                }
            if (!found)
                QFAIL(qPrintable(QStringLiteral("client (%1,%2) → picture (%3,%4): %5")
                                     .arg(x)
                                     .arg(y)
                                     .arg(p.x)
                                     .arg(p.y)
                                     .arg(got, 6, 16)));
            ++checked;
        }
    QVERIFY(checked > 100);
}

void DisplayTest::aReplacedBlockIsShownNotTheFreedOne() {
    ShowTestPicture(40, 30);
    view()->Render();
    // A new block of the same size, all one colour, put in without a
    // refresh (as an undo of a size change does on its way).
    image::ImageRecord& im = doc_->image;
    platform::MemHandle fresh = platform::MemAlloc(std::size_t(im.bufSize));
    QVERIFY(fresh);
    {
        platform::MemLockGuard<> px(fresh);
        std::memset(px.get(), 0x40, std::size_t(im.bufSize));
    }
    platform::MemFree(im.pixels);
    im.pixels = fresh;
    const QImage shot = view()->Render();
    QCOMPARE(shot.pixel(im.originX + 5, im.originY + 5) & 0xFFFFFF, QRgb(0x404040));
}

QTEST_MAIN(DisplayTest)
#include "display_test.moc"
