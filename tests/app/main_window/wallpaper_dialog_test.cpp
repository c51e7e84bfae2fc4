// The wallpaper command through its dialog on a desktop that keeps no
// setting of its own: the place chosen is shown again next time.
#include "app/main_window/wallpaper_dialog.h"

#include <QApplication>
#include <QRadioButton>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/view.h"
#include "image/document.h"
#include "platform/settings.h"
#include "resources/commands.h"
#include "tests/support/qt_app.h"
#include "tests/support/test_env.h"

namespace {

// Runs the wallpaper command on a real frame with a 32 x 24 picture and works its modal dialog
// from a timer. The frame refers to doc and the display factory is registered by address, so
// TearDown removes the frame first, then the picture, then the factory. A test calls Run once to
// choose a place and again to see what the dialog offers.
class WallpaperCommand : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        testenv::QtApp();
        // No desktop: nothing of the user's session is touched.
        unsetenv("XDG_CURRENT_DESKTOP");
        image::SetDisplayFactory(&factory);
        // Clearing has to come before the registration, or it would remove the wallpaper command
        // as well.
        app::ClearExtensions();
        app::RegisterWallpaperCommand();
        frame = std::make_unique<CMainFrame>(doc);
        testenv::MakeImage(
            doc.image, 32, 24, [](int, int) { return MakeRgb(10, 20, 30); }, true);
        doc.pathName = TempPath("p.bmp");
        frame->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        frame.reset();
        image::ClearImage(doc.image);
        image::SetDisplayFactory(nullptr);
        app::ClearExtensions();
        MirellTest::TearDown();
    }
    // Runs the command; `act` gets the dialog once it shows.
    void Run(std::function<void(app::WallpaperDialog*)> act) {
        // The function reschedules itself by reference and lives on this stack frame, so the
        // command must stay in the dialog's loop until act has closed it.
        std::function<void()> poll = [&] {
            if (auto* d = dynamic_cast<app::WallpaperDialog*>(QApplication::activeModalWidget()))
                act(d);
            else
                QTimer::singleShot(10, poll);
        };
        // Queued before the command, which blocks while the dialog is open. If the first call
        // finds no dialog yet, it tries again every 10 ms.
        QTimer::singleShot(0, poll);
        frame->OnCommand(cmd::kWallpaper);
    }
    app::QtDisplayFactory factory;
    CMirellDoc doc;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(WallpaperCommand, RemembersThePlaceWhereTheDesktopKeepsNone) {
    // Two rounds with opposite choices: a dialog that came up with one fixed default would fail
    // one of them.
    for (bool centre : {true, false}) {
        SCOPED_TRACE(centre ? "中央" : "全体");
        Run([centre](app::WallpaperDialog* d) {
            (centre ? d->CentreButton() : d->TileButton())->click();
            d->accept();
        });
        bool shownCentre = false, shownTile = false;
        Run([&](app::WallpaperDialog* d) {
            shownCentre = d->CentreButton()->isChecked();
            shownTile = d->TileButton()->isChecked();
            // The second opening only looks at the buttons, so it is left without confirming a
            // choice.
            d->reject();
        });
        EXPECT_EQ(shownCentre, centre);
        EXPECT_EQ(shownTile, !centre);
        // The setting is a tile flag: centre gives 0, tile gives 1.
        EXPECT_EQ(platform::ReadSetting(platform::setting::kWallpaperTile), centre ? 0 : 1);
    }
}

}  // namespace
