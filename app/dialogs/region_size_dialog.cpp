/*
 * Asks for the region's width and height and closes with OK only once CheckRegionSize accepts
 * them. Typed text stays in the edit boxes until then; width() and height() return the starting
 * sizes until a pair is accepted, and still do after Cancel.
 */
#include "app/dialogs/region_size_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/dialogs/dialog_common.h"
#include "app/dialogs/model/region_size.h"
#include "resources/dialog_ids.h"

namespace dialogs {

RegionSizeDialog::RegionSizeDialog(int width, int height, int pw, int ph, QWidget* parent)
    : QDialog(parent), width_(width), height_(height), pictureWidth_(pw), pictureHeight_(ph) {
    setWindowTitle(QStringLiteral("処理領域ｻｲｽﾞをｷｰﾎﾞｰﾄﾞから入力"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(
        new QLabel(QStringLiteral("処理領域の矩形サイズをピクセル単位で入力してください\n"
                                  "最低でも４ピクセル以上を指定してください。"),
                   this));
    auto* grid = new QGridLayout;
    w_ = new QLineEdit(QString::number(width), this);
    h_ = new QLineEdit(QString::number(height), this);
    // The object names are the numeric control ids as text, the same ids that CheckRegionSize
    // returns in focusField.
    w_->setObjectName(QString::number(ctl::kRegionWidth));
    h_->setObjectName(QString::number(ctl::kRegionHeight));
    grid->addWidget(new QLabel(QStringLiteral("横のサイズ"), this), 0, 0);
    grid->addWidget(w_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("縦のサイズ"), this), 1, 0);
    grid->addWidget(h_, 1, 1);
    top->addLayout(grid);
    AddOkCancel(this, top);
}

void RegionSizeDialog::accept() {
    RegionSizeResult r = CheckRegionSize(w_->text().toStdString(), h_->text().toStdString(),
                                         pictureWidth_, pictureHeight_);
    // Returning without QDialog::accept keeps the dialog open. Selecting the refused text lets the
    // next typing replace it.
    if (r.focusField == ctl::kRegionWidth) {
        w_->setFocus();
        w_->selectAll();
        return;
    }
    if (r.focusField == ctl::kRegionHeight) {
        h_->setFocus();
        h_->selectAll();
        return;
    }
    // Takes the checked numbers and not the text, so a typed "2" or an empty box comes back as 4.
    width_ = r.width;
    height_ = r.height;
    QDialog::accept();
}

}  // namespace dialogs
