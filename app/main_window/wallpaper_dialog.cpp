/*
 * Runs the wallpaper dialog and carries out its result. The registered command reads the desktop's
 * present placement, falls back to the saved one when there is none, and opens the dialog with it
 * and the stored settings. The dialog only maps those numbers to buttons and back; after OK the
 * handler saves the choices first and then applies the document's image. A cancelled dialog
 * returns before anything is written.
 */
#include "app/main_window/wallpaper_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/view.h"
#include "image/document.h"
#include "platform/settings.h"
#include "resources/commands.h"

namespace app {

WallpaperDialog::WallpaperDialog(const wallpaper::WallpaperSettings& s, int tile, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("壁紙の設定"));
    auto* place = new QGroupBox(QStringLiteral("表示位置"), this);
    tile_ = new QRadioButton(QStringLiteral("全体"), place);
    centre_ = new QRadioButton(QStringLiteral("中央"), place);
    auto* pl = new QVBoxLayout(place);
    pl->addWidget(tile_);
    pl->addWidget(centre_);
    auto* colours = new QGroupBox(QStringLiteral("表示色"), this);
    reduced_ = new QRadioButton(QStringLiteral("２５６色"), colours);
    full_ = new QRadioButton(QStringLiteral("ﾌﾙｶﾗｰ"), colours);
    auto* cl = new QVBoxLayout(colours);
    cl->addWidget(reduced_);
    cl->addWidget(full_);
    screen_ = new QCheckBox(QStringLiteral("スクリーンの大きさに合わせる"), this);
    auto* note = new QLabel(
        QStringLiteral("スクリーンの大きさに合わせる場合縦と横の比率によって画像がひずみます。"),
        this);
    note->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    ok->setDefault(true);

    auto* groups = new QHBoxLayout;
    groups->addWidget(place);
    groups->addWidget(colours);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(groups);
    top->addWidget(screen_);
    top->addWidget(note);
    top->addLayout(buttons);

    // The two groups are separate choices; a desktop with another
    // arrangement shows neither place chosen.
    auto* placeGroup = new QButtonGroup(this);
    placeGroup->addButton(tile_);
    placeGroup->addButton(centre_);
    // With tile at −1 neither line applies, and an exclusive group accepts that state until the
    // user's first click.
    if (tile == 1) tile_->setChecked(true);
    if (tile == 0) centre_->setChecked(true);
    (s.colorCount == 0 ? reduced_ : full_)->setChecked(true);
    screen_->setChecked(s.screen != 0);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Maps the buttons back to numbers: 0 for 256 colours, 1 for full colour. The constructor takes
// any non-zero colorCount as full colour, so a stored 5 comes back as 1.
wallpaper::WallpaperSettings WallpaperDialog::Settings() const {
    return {reduced_->isChecked() ? 0 : 1, screen_->isChecked() ? 1 : 0};
}

int WallpaperDialog::Tile() const { return tile_->isChecked() ? 1 : centre_->isChecked() ? 0 : -1; }

void RegisterWallpaperCommand() {
    RegisterCommand(cmd::kWallpaper, [](CMainFrame& f, CMirellView& v) {
        const wallpaper::Desktop desktop = wallpaper::CurrentDesktop();
        // A desktop without a setting of its own shows the place the user
        // chose last time.
        int tile = wallpaper::ReadDesktopTile(desktop);
        if (tile < 0) tile = platform::ReadSetting(platform::setting::kWallpaperTile);
        WallpaperDialog dlg(wallpaper::LoadWallpaperSettings(), tile, &f);
        if (dlg.exec() != QDialog::Accepted) return;
        const wallpaper::WallpaperSettings s = dlg.Settings();
        wallpaper::SaveWallpaperSettings(s);
        platform::WriteSetting(platform::setting::kWallpaperTile, dlg.Tile());
        // The size is wanted in device pixels, while QScreen reports logical ones: 1536×864 at a
        // ratio of 1.25 gives 1920×1080. With no screen at all the default QSize passes −1 for
        // both sides.
        QScreen* screen = f.screen() ? f.screen() : QGuiApplication::primaryScreen();
        const QSize size = screen ? screen->size() * screen->devicePixelRatio() : QSize();
        // Override cursors form a stack, so this call needs its matching restore below; a return
        // added between them would leave the wait cursor on.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // A desktop without a place of its own is told to tile, as the
        // first of the two choices.
        wallpaper::ApplyWallpaper(v.Document().image, s, dlg.Tile() != 0, size.width(),
                                  size.height(), desktop, &v.Document().metadata);
        QApplication::restoreOverrideCursor();
    });
}

}  // namespace app
