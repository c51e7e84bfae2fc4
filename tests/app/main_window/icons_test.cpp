// Every button of the bars has its SVG figure among the resources, drawn at
// the size asked for (so at twice the size it has twice the detail, not a
// blown-up bitmap), greyed when disabled.
#include "app/main_window/icons.h"

#include <QtTest>

#include "resources/commands.h"
#include "resources/menu.h"

class IconsTest : public QObject {
    Q_OBJECT
  private slots:
    void everyButtonHasItsFigure();
    void drawnAtTheResolutionAskedFor();
};

namespace {
int Opaque(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += qAlpha(img.pixel(x, y)) > 0;
    return n;
}
}  // namespace

void IconsTest::everyButtonHasItsFigure() {
    QSet<QByteArray> seen;
    for (const auto& bar : res::ToolBars())
        for (int id : bar.buttons) {
            if (!id) continue;
            QVERIFY2(app::HasCommandIcon(id), qPrintable(QString::number(id)));
            const QImage img =
                app::CommandIcon(id).pixmap(QSize(bar.buttonWidth, bar.buttonHeight)).toImage();
            QVERIFY2(Opaque(img) > bar.buttonWidth * bar.buttonHeight / 10,
                     qPrintable(QString::number(id)));
            // Each its own figure.
            QByteArray bytes(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
            QVERIFY2(!seen.contains(bytes), qPrintable(QString::number(id)));
            seen.insert(bytes);
            // Disabled: the same figure, fainter and without colour.
            const QImage off =
                app::CommandIcon(id)
                    .pixmap(QSize(bar.buttonWidth, bar.buttonHeight), QIcon::Disabled)
                    .toImage();
            for (int y = 0; y < off.height(); ++y)
                for (int x = 0; x < off.width(); ++x) {
                    const QRgb p = off.pixel(x, y);
                    QVERIFY(qAlpha(p) <= qAlpha(img.pixel(x, y)));
                    QCOMPARE(qRed(p), qBlue(p));
                }
        }
    QVERIFY(!app::HasCommandIcon(cmd::kExit));
    QVERIFY(!app::ProgramIcon().pixmap(32, 32).isNull());
    QVERIFY(!app::MagnifyCursor().pixmap().isNull());
}

void IconsTest::drawnAtTheResolutionAskedFor() {
    // The fit button at 16 × 15 and 64 × 60: the large one is no scaled copy
    // of the small one (more distinct levels along its edges).
    const QIcon icon = app::CommandIcon(cmd::kFitWindow);
    const QImage small = icon.pixmap(QSize(16, 15)).toImage();
    const QImage large = icon.pixmap(QSize(64, 60)).toImage();
    const QImage blown = small.scaled(64, 60, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    int differ = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 64; ++x) differ += large.pixel(x, y) != blown.pixel(x, y);
    QVERIFY(differ > 64 * 60 / 10);
}

QTEST_MAIN(IconsTest)
#include "icons_test.moc"
