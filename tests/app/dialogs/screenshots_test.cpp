// With MIRELL_SCREENSHOT_DIR set (run under a real X server), writes one
// picture of every dialog there, to look at texts, clipping and glyphs.
// Skipped otherwise.
#include <QDir>

#include "app/dialogs/colour_table_dialog.h"
#include "app/dialogs/contrast_dialog.h"
#include "app/dialogs/dodge_dialog.h"
#include "app/dialogs/gradation_dialog.h"
#include "app/dialogs/hls_dialog.h"
#include "app/dialogs/lookup_dialog.h"
#include "app/dialogs/merge_dialog.h"
#include "app/dialogs/noise_dialog.h"
#include "app/dialogs/region_size_dialog.h"
#include "app/dialogs/relief_dialog.h"
#include "app/dialogs/resize_dialog.h"
#include "app/dialogs/text_dialog.h"
#include "tests/app/dialogs/qt_fixture.h"

using namespace dialogs;

namespace {

class DialogScreenshots : public qtfix::DialogTest {
  protected:
    // Shows the dialog, lets the event loop run for a further 50 ms so that layout and painting
    // are done, then grabs the widget into a PNG. A failed save is reported under the picture's
    // name and the run goes on.
    void Shot(QDialog& d, const char* name) {
        d.show();
        QApplication::processEvents();
        QTest::qWait(50);
        const QString path = dir + QStringLiteral("/") + QString::fromLatin1(name) + ".png";
        EXPECT_TRUE(d.grab().save(path)) << name;
        // Closes the dialog as Cancel does, so that previews drawn into the shared doc are taken
        // back before the next dialog opens on it.
        d.reject();
    }
    QString dir;
};

TEST_F(DialogScreenshots, EveryDialog) {
    const QByteArray env = qgetenv("MIRELL_SCREENSHOT_DIR");
    // An unset variable and an empty one both skip the test.
    if (env.isEmpty()) GTEST_SKIP() << "MIRELL_SCREENSHOT_DIR not set";
    dir = QString::fromLocal8Bit(env);
    // Creates missing parent folders too; without the folder the saves would fail.
    QDir().mkpath(dir);
    {
        // Each dialog lives in its own block, so it is destroyed before the next one starts on the
        // same target.
        GradationDialog d(target);
        Shot(d, "130-gradation");
    }
    {
        ColourTableDialog d(target);
        Shot(d, "131-colour-table");
    }
    {
        ContrastDialog d(target);
        Shot(d, "132-contrast");
    }
    {
        LookupDialog d(target);
        // Bends the first channel's curve from 128 up to 180, so that the picture shows an edited
        // curve instead of a straight line.
        d.Press(0, 128, 128);
        d.DragTo(180);
        d.Release();
        Shot(d, "169-lookup");
    }
    {
        HlsDialog d(target);
        Shot(d, "176-hls");
    }
    {
        ReliefDialog d(target);
        Shot(d, "144-relief");
    }
    {
        NoiseDialog d(5);
        Shot(d, "136-noise");
    }
    {
        DodgeDialog d;
        Shot(d, "188-dodge");
    }
    {
        ResizeDialog d(640, 480);
        Shot(d, "167-resize");
    }
    {
        image::ImageRecord src;
        testenv::MakeImage(
            src, 80, 50, [](int x, int y) { return MakeRgb(x * 3, y * 5, 128); }, false);
        MergeDialog d(src);
        Shot(d, "merge");
        image::ClearImage(src);
    }
    {
        TextDialog d("写真ﾋﾞｭｱｰ\r\nMirell");
        Shot(d, "135-text");
    }
    {
        RegionSizeDialog d(100, 80, 640, 480);
        Shot(d, "170-region-size");
    }
}

}  // namespace
