// "壁紙の設定" (dialog 191): tile or centre, full colour or 256 colours, and
// stretching to the screen; OK makes the current picture the wallpaper.
#pragma once

#include <QDialog>

#include "wallpaper/wallpaper.h"

class QCheckBox;
class QRadioButton;

namespace app {

class WallpaperDialog : public QDialog {
  public:
    // `tile`: 1 tile, 0 centre, −1 neither (the desktop has another setting).
    WallpaperDialog(const wallpaper::WallpaperSettings& s, int tile, QWidget* parent = nullptr);
    wallpaper::WallpaperSettings Settings() const;
    int Tile() const;
    QRadioButton* TileButton() const { return tile_; }
    QRadioButton* CentreButton() const { return centre_; }
    QRadioButton* ReducedButton() const { return reduced_; }
    QRadioButton* FullButton() const { return full_; }
    QCheckBox* ScreenBox() const { return screen_; }

  private:
    QRadioButton* tile_ = nullptr;
    QRadioButton* centre_ = nullptr;
    QRadioButton* reduced_ = nullptr;
    QRadioButton* full_ = nullptr;
    QCheckBox* screen_ = nullptr;
};

// Command 32877.
void RegisterWallpaperCommand();

}  // namespace app
