/*
 * Lets the user choose one of five combination rules and pick a key colour by clicking a fitted
 * picture of the source. The dialog loads a MergeModel, radio buttons change its rule, and the
 * preview passes left clicks to PickAt, which turns them into a source pixel and stores its colour
 * as the key. Painting and picking share the same fit, so a click lands on the pixel drawn there.
 * Nothing is saved until accept.
 */
#include "app/dialogs/merge_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/dialogs/dialog_common.h"

namespace dialogs {

MergePreview::MergePreview(MergeDialog* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setObjectName(QStringLiteral("mergePreview"));
    setMinimumSize(220, 180);
}

// Worked out anew on each call from the current widget size, so a resize needs no stored state to
// be refreshed.
PreviewFit MergePreview::Fit() const {
    const QImage& img = owner_->sourceImage();
    return FitPreview(width(), height(), img.width(), img.height());
}

void MergePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    // With a 1-pixel pen drawRect reaches one pixel past the given width and height, so the
    // rectangle is shrunk by one to keep the right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const PreviewFit f = Fit();
    // The grey frame is already drawn by now; a fit with no area just leaves it empty.
    if (f.width <= 0 || f.height <= 0) return;
    const QRect area(f.x, f.y, f.width, f.height);
    p.fillRect(area, Qt::white);
    p.setClipRect(area);
    p.drawImage(area, owner_->sourceImage());  // plain stretch, no smoothing
    // The outline below lies outside the picture area and would be cut away with the clip still
    // on.
    p.setClipping(false);
    p.setPen(QPen(QColor(0xC8, 0xC3, 0x00), 1));  // COLORREF 0x00C3C8
    // Without this the grey brush set above would fill the rectangle and cover the picture.
    p.setBrush(Qt::NoBrush);
    // Puts the outline just outside the picture: for an area starting at x = 10 and 100 wide, the
    // vertical lines fall on columns 9 and 110.
    p.drawRect(area.adjusted(-1, -1, 0, 0));
}

void MergePreview::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pt = e->position().toPoint();
    owner_->PickAt(pt.x(), pt.y());
}

// record_ is a reference, so the caller's record must outlive the dialog. The QImage is made once
// here and used for drawing, while picking reads the record itself.
MergeDialog::MergeDialog(const image::ImageRecord& source, QWidget* parent)
    : QDialog(parent), record_(source), source_(RecordToImage(source)), model_(MergeModel::Load()) {
    setWindowTitle(QStringLiteral("画像合成の指定"));
    auto* top = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    body->addWidget(new MergePreview(this, this), 1);
    auto* side = new QVBoxLayout;
    auto* modes = new QGroupBox(this);
    auto* ml = new QVBoxLayout(modes);
    auto* group = new QButtonGroup(this);
    const char* const names[5] = {"COPY", "OR", "AND", "XOR", "透過画像"};
    const char* const objects[5] = {"copy", "or", "and", "xor", "transparent"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(names[i]), modes);
        b->setObjectName(QString::fromLatin1(objects[i]));
        // The button id is the loop index, the same number that Choice() is compared with and
        // Choose() receives.
        group->addButton(b, i);
        ml->addWidget(b);
        if (i == model_.Choice()) b->setChecked(true);
    }
    // idClicked fires on user clicks and not on setChecked, so showing the loaded choice does not
    // call Choose().
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { model_.Choose(id); });
    side->addWidget(modes);
    auto* keyGrid = new QGridLayout;
    red_ = new QLabel(this);
    green_ = new QLabel(this);
    blue_ = new QLabel(this);
    red_->setObjectName(QStringLiteral("keyRed"));
    green_->setObjectName(QStringLiteral("keyGreen"));
    blue_->setObjectName(QStringLiteral("keyBlue"));
    keyGrid->addWidget(new QLabel(QStringLiteral("RED"), this), 0, 0);
    keyGrid->addWidget(red_, 0, 1);
    keyGrid->addWidget(new QLabel(QStringLiteral("GREEN"), this), 1, 0);
    keyGrid->addWidget(green_, 1, 1);
    keyGrid->addWidget(new QLabel(QStringLiteral("BLUE"), this), 2, 0);
    keyGrid->addWidget(blue_, 2, 1);
    sample_ = new QLabel(this);
    sample_->setObjectName(QStringLiteral("keySample"));
    sample_->setFixedSize(48, 24);
    sample_->setFrameStyle(QFrame::Box | QFrame::Plain);
    // Needed for the palette's Window colour, set in ShowKey, to be painted as the label's
    // background.
    sample_->setAutoFillBackground(true);
    keyGrid->addWidget(sample_, 3, 0, 1, 2);
    side->addLayout(keyGrid);
    side->addStretch();
    body->addLayout(side);
    top->addLayout(body);
    AddOkCancel(this, top);
    // Must come after the four labels exist, as it writes to all of them.
    ShowKey();
}

void MergeDialog::ShowKey() {
    red_->setText(QString::number(GetR(model_.key)));
    green_->setText(QString::number(GetG(model_.key)));
    blue_->setText(QString::number(GetB(model_.key)));
    QPalette pal = sample_->palette();
    pal.setColor(QPalette::Window, QColor(GetR(model_.key), GetG(model_.key), GetB(model_.key)));
    sample_->setPalette(pal);
}

// Clicks count only while model_.transparent is set. A click that maps to no source pixel leaves
// the key as it was.
void MergeDialog::PickAt(int fx, int fy) {
    if (!model_.transparent) return;
    auto* preview = findChild<MergePreview*>(QStringLiteral("mergePreview"));
    if (!preview) return;
    int sx = 0, sy = 0;
    if (!PickSourcePixel(preview->Fit(), record_.width, record_.height, fx, fy, sx, sy)) return;
    // Reads the stored record rather than the stretched preview, so scaling cannot alter the
    // picked colour.
    model_.key = RecordPixel(record_, sx, sy);
    ShowKey();
}

// Saves before the base class closes the dialog; closing it by reject does not pass through here,
// so the changes are dropped.
void MergeDialog::accept() {
    model_.Save();
    QDialog::accept();
}

}  // namespace dialogs
