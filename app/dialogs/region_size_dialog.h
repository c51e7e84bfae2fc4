// "処理領域ｻｲｽﾞをｷｰﾎﾞｰﾄﾞから入力" (dlg::kRegionSize): the region's width and height,
// at least 4 and at most the picture's; refused sizes keep it open.
#pragma once

#include <QDialog>
#include <QLineEdit>

namespace dialogs {

class RegionSizeDialog : public QDialog {
    Q_OBJECT
  public:
    RegionSizeDialog(int width, int height, int pictureWidth, int pictureHeight,
                     QWidget* parent = nullptr);
    int width() const { return width_; }
    int height() const { return height_; }
    void accept() override;

  private:
    int width_, height_, pictureWidth_, pictureHeight_;
    QLineEdit* w_ = nullptr;
    QLineEdit* h_ = nullptr;
};

}  // namespace dialogs
