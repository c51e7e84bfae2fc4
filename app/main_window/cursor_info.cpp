/*
 * Builds a small tool window with two text fields, refreshes them with picture coordinates and
 * colour values, and stores its place on the screen as it goes away. The fixed-width font and
 * padded numbers keep the text from jumping as values change.
 */
#include "app/main_window/cursor_info.h"

#include <QGridLayout>
#include <QLabel>

#include "app/main_window/ui_support.h"
#include "platform/settings.h"
#include "resources/dialog_ids.h"

CursorInfoWindow::CursorInfoWindow(QWidget* view) : QDialog(view, Qt::Tool) {
    setWindowTitle(QStringLiteral("ｶｰｿﾙ位置の情報"));
    QFont f(app::JapaneseMonospaceFamily(), 9);
    setFont(f);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->addWidget(new QLabel(QStringLiteral("座標位置"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("座標濃度"), this), 1, 0);
    position_ = new QLabel(this);
    colour_ = new QLabel(this);
    position_->setObjectName(QString::number(ctl::kCursorPosition));
    colour_->setObjectName(QString::number(ctl::kCursorColour));
    for (QLabel* l : {position_, colour_}) {
        l->setFrameShape(QFrame::StyledPanel);
        // Sized for the widest colour text plus 8 pixels, so three-digit values do not make the
        // fields grow.
        l->setMinimumWidth(QFontMetrics(f).horizontalAdvance(QStringLiteral("R:255 G:255 B:255")) +
                           8);
    }
    grid->addWidget(position_, 0, 1);
    grid->addWidget(colour_, 1, 1);
    // Gives both fields text before adjustSize measures the window.
    SetInfo(0, 0, 0, 0, 0);
    adjustSize();
}

CursorInfoWindow::~CursorInfoWindow() { SavePosition(); }

void CursorInfoWindow::SavePosition() {
    // The first call wins: after an explicit save, the destructor does not write the position
    // again.
    if (saved_) return;
    saved_ = true;
    const QPoint p = frameGeometry().topLeft();
    platform::WriteSetting(platform::setting::kCursorInfoPosX, p.x());
    platform::WriteSetting(platform::setting::kCursorInfoPosY, p.y());
}

void CursorInfoWindow::SetInfo(int column, int row, int red, int green, int blue) {
    position_->setText(QString::asprintf("X:%4d  Y:%4d", column, row));
    colour_->setText(QString::asprintf("R:%3d G:%3d B:%3d", red, green, blue));
}

QString CursorInfoWindow::PositionText() const { return position_->text(); }
QString CursorInfoWindow::ColourText() const { return colour_->text(); }
