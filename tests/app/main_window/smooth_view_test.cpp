// Below actual size the view shows area averages: a zone plate's rings
// beyond the new Nyquist limit turn grey instead of into false rings, as
// an exact area reduction (computed here) does; with "なめらか表示" off
// the screen is the single-pixel sampling it always was.
#include <QtTest>
#include <cmath>
#include <complex>
#include <memory>

#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "app/tools/builtin_tools.h"
#include "platform/profile.h"
#include "platform/settings.h"
#include "resources/commands.h"
#include "tests/app/main_window/app_test_env.h"

namespace {

constexpr int kSide = 1024;

// Rings whose frequency grows with the distance from the top-left corner,
// r / (2·√2·side) cycles a pixel: the picture's own Nyquist limit at the
// far corner, the new one of a reduction by n at r = √2·side / n.
int ZonePlate(int x, int y) {
    const double d = 2 * std::sqrt(2.0) * kSide;
    return int(std::lround(127.5 + 127.0 * std::cos(M_PI * (double(x) * x + double(y) * y) / d)));
}

// The spread of a square of samples from its spectrum: the energy of every
// frequency but the mean's, by Parseval the standard deviation.
double SpectralSpread(const std::vector<double>& v, int m) {
    using C = std::complex<double>;
    std::vector<C> rows(v.size()), f(v.size());
    std::vector<C> w(static_cast<std::size_t>(m));
    for (int k = 0; k < m; ++k) w[std::size_t(k)] = std::polar(1.0, -2 * M_PI * k / m);
    for (int y = 0; y < m; ++y)
        for (int u = 0; u < m; ++u) {
            C s = 0;
            for (int x = 0; x < m; ++x) s += v[std::size_t(y * m + x)] * w[std::size_t(u * x % m)];
            rows[std::size_t(y * m + u)] = s;
        }
    for (int u = 0; u < m; ++u)
        for (int k = 0; k < m; ++k) {
            C s = 0;
            for (int y = 0; y < m; ++y)
                s += rows[std::size_t(y * m + u)] * w[std::size_t(k * y % m)];
            f[std::size_t(k * m + u)] = s;
        }
    double ac = 0;
    for (std::size_t i = 1; i < f.size(); ++i) ac += std::norm(f[i]);
    const double count = double(m) * m;
    return std::sqrt(ac) / count;
}

}  // namespace

class SmoothViewTest : public QObject, private WindowFixture {
    Q_OBJECT
  private slots:
    void initTestCase() { UseQtDisplay(); }
    void init();
    void cleanup();
    void zonePlateBeyondTheNewLimitTurnsGrey_data();
    void zonePlateBeyondTheNewLimitTurnsGrey();
    void theToggleIsKeptAndMarked();
};

void SmoothViewTest::init() {
    QVERIFY(
        OpenWindow({false, [] { platform::WriteSetting(platform::setting::kOpenFitted, false); }}));
}

void SmoothViewTest::cleanup() { CloseWindow(); }

void SmoothViewTest::zonePlateBeyondTheNewLimitTurnsGrey_data() {
    QTest::addColumn<int>("n");
    QTest::newRow("1/2") << 2;
    QTest::newRow("1/4") << 4;
    QTest::newRow("1/8") << 8;
}

void SmoothViewTest::zonePlateBeyondTheNewLimitTurnsGrey() {
    QFETCH(int, n);
    LoadTestPicture(*doc_, kSide, kSide, [](int x, int y) {
        const int v = ZonePlate(x, y);
        return MakeRgb(v, v, v);
    });
    view()->InitialUpdate();
    view()->FirstDisplay();
    QCOMPARE(view()->zoom, 1.0);
    while (view()->zoom > 1.0 / n) view()->ZoomOutAt({kSide, kSide});
    QCOMPARE(view()->zoom, 1.0 / n);
    // The square from 0.6 to 1 of the side, where every ring is finer than
    // the screen can show (0.3 … 0.5 cycles a pixel against 1 / (2n)).
    const int r = kSide / n, lo = int(0.6 * r), m = r - lo;
    view()->ScrollTo(1 << 20, 1 << 20);
    auto shoot = [&] {
        const QImage shot =
            view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at(doc_->image.originX - view()->ScrollPosition().x() + lo,
                        doc_->image.originY - view()->ScrollPosition().y() + lo);
        std::vector<double> v(std::size_t(m) * m);
        for (int y = 0; y < m; ++y)
            for (int x = 0; x < m; ++x)
                v[std::size_t(y * m + x)] = qGreen(shot.pixel(at + QPoint(x, y)));
        return std::make_pair(shot, v);
    };
    QVERIFY(view()->SmoothDisplay());
    const auto [smoothShot, smooth] = shoot();
    // The exact area mean of each n × n block.
    std::vector<double> exact(std::size_t(m) * m);
    for (int y = 0; y < m; ++y)
        for (int x = 0; x < m; ++x) {
            double s = 0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) s += ZonePlate((lo + x) * n + i, (lo + y) * n + j);
            exact[std::size_t(y * m + x)] = s / (n * n);
        }
    view()->ToggleSmoothDisplay();
    const auto [pointShot, point] = shoot();
    const double ours = SpectralSpread(smooth, m), reference = SpectralSpread(exact, m),
                 sampled = SpectralSpread(point, m);
    qInfo(
        "1/%d: spread beyond the new limit %.1f smooth, %.1f exact area mean, %.1f single "
        "pixels",
        n, ours, reference, sampled);
    QVERIFY2(ours <= 1.5 * reference, qPrintable(QString::number(ours)));
    QVERIFY(sampled > 2 * reference);  // the false rings the toggle brings back

    // Off: the screen is what the single-pixel sampling gives, byte for byte.
    const QSize client = view()->viewport()->size();
    const QPoint s = view()->ScrollPosition();
    const app::QtDisplaySurface* surface = app::DisplayOf(doc_->image);
    QVERIFY(surface);
    const QRect onScreen(doc_->image.originX - s.x(), doc_->image.originY - s.y(),
                         app::Scaled(view()->zoom, kSide), app::Scaled(view()->zoom, kSide));
    const QRect area = onScreen & QRect(QPoint(0, 0), client);
    QImage want(area.size(), QImage::Format_RGB32);
    want.fill(Qt::magenta);
    const QSize screen = view()->screen()->size();
    const auto tiles = app::VisibleTiles(
        {kSide, kSide, view()->zoom, screen.width(), screen.height(), s.x(), s.y(), client.width(),
         client.height(), doc_->image.originX, doc_->image.originY});
    app::SampleTiles(want, area.topLeft(), surface->Rows().constBits(), doc_->image.bufWidth,
                     doc_->image.bufHeight, tiles, kSide);
    QCOMPARE(pointShot.copy(area), want);
    QVERIFY(smoothShot.copy(area) != want);
}

void SmoothViewTest::theToggleIsKeptAndMarked() {
    QVERIFY(view()->SmoothDisplay());
    QAction* a = frame_->Action(cmd::kSmoothDisplay);
    QVERIFY(a);
    frame_->UpdateCommandUI();
    QVERIFY(a->isEnabled());
    QVERIFY(a->isChecked());
    frame_->OnCommand(cmd::kSmoothDisplay);
    frame_->UpdateCommandUI();
    QVERIFY(!view()->SmoothDisplay());
    QVERIFY(!a->isChecked());
    QVERIFY(!platform::ReadSetting(platform::setting::kSmoothDisplay));
    // The next window starts as this one was left.
    frame_.reset();
    frame_ = std::make_unique<CMainFrame>(*doc_);
    QVERIFY(!view()->SmoothDisplay());
}

QTEST_MAIN(SmoothViewTest)
#include "smooth_view_test.moc"
