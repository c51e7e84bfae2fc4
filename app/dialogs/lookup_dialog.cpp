/*
 * Shows a curve for each colour channel and lets the user drag its control points. The panels keep
 * no curve data: they turn mouse positions into input and output values, hand them to the dialog,
 * and paint from its editor. A drag runs as Press, DragTo and Release; each passes the step to the
 * model first and then asks for a repaint.
 */
#include "app/dialogs/lookup_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/dialogs/dialog_common.h"

namespace dialogs {

namespace {
const char* const kHeads[3] = {"RED", "GREEN", "BLUE"};
// Indexed by channel like kHeads, so both must stay in the order red, green, blue.
const Qt::GlobalColor kPens[3] = {Qt::red, Qt::green, Qt::blue};
}  // namespace

CurvePanel::CurvePanel(LookupDialog* owner, int channel, QWidget* parent)
    : QWidget(parent), owner_(owner), channel_(channel) {
    // Without tracking, Qt sends move events only while a button is held, and the value label
    // would not follow a free pointer.
    setMouseTracking(true);
    setFixedSize(200, 200);
    setObjectName(QStringLiteral("panel%1").arg(channel));
}

void CurvePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const dialogs::CurveGeometry g = Geometry();
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(QRectF(10, 10, width() - 20, height() - 20));
    const processing::ChannelTable& t = owner_->editor().Table(channel_);
    QPolygonF line;
    line.reserve(256);
    // One point per table entry, so the line shows the table itself and not just straight lines
    // between control points.
    for (int i = 0; i < 256; ++i) line << QPointF(g.XOf(i), g.YOf(t[i]));
    p.setPen(QPen(kPens[channel_], 1));
    p.drawPolyline(line);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // Coordinates are cut to whole pixels before the small square is placed: a point at 57.8 gets
    // one from 56 to 58.
    for (const dialogs::ControlPoint& cp : owner_->editor().Points(channel_))
        p.drawRect(QRectF(int(g.XOf(cp.input)) - 1, int(g.YOf(cp.output)) - 1, 2, 2));
}

void CurvePanel::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint pt = e->position().toPoint();
    int input = 0, output = 0;
    Geometry().ToValues(pt.x(), pt.y(), input, output);
    owner_->Press(channel_, input, output);
}

void CurvePanel::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    int input = 0, output = 0;
    Geometry().ToValues(pt.x(), pt.y(), input, output);
    owner_->Hover(channel_, input, output);
    // Only the output goes on, so sideways movement during a drag changes the label but is not
    // passed to the drag.
    if (e->buttons() & Qt::LeftButton) owner_->DragTo(output);
}

void CurvePanel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) owner_->Release();
}

LookupDialog::LookupDialog(PreviewTarget target, QWidget* parent)
    : PreviewDialog(std::move(target), parent) {
    Start(&model_, model_.Open());
    setWindowTitle(QStringLiteral("ﾙｯｸｱｯﾌﾟﾃｰﾌﾞﾙ調整"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int ch = 0; ch < 3; ++ch) {
        auto* head = new QLabel(QString::fromLatin1(kHeads[ch]), this);
        head->setAlignment(Qt::AlignCenter);
        labels_[ch] =
            new QLabel(QString::fromStdString(dialogs::LookupDialogModel::Label(0, 0)), this);
        labels_[ch]->setObjectName(QStringLiteral("label%1").arg(ch));
        panels_[ch] = new CurvePanel(this, ch, this);
        grid->addWidget(head, 0, ch);
        grid->addWidget(labels_[ch], 1, ch);
        grid->addWidget(panels_[ch], 2, ch);
    }
    top->addLayout(grid);
    auto* options = new QHBoxLayout;
    options->addWidget(MakePreviewBox());
    auto* lock = new QCheckBox(QStringLiteral("RGB固定"), this);
    lock->setObjectName(QStringLiteral("lock"));
    // Set before toggled is connected, so the model is not told; the box and the editor's own
    // starting value have to agree.
    lock->setChecked(true);
    connect(lock, &QCheckBox::toggled, this, [this](bool on) { model_.editor.rgbLock = on; });
    options->addWidget(lock);
    auto* type1 = new QRadioButton(QStringLiteral("ﾗｲﾝﾀｲﾌﾟ１"), this);
    auto* type2 = new QRadioButton(QStringLiteral("ﾗｲﾝﾀｲﾌﾟ２"), this);
    type1->setObjectName(QStringLiteral("type1"));
    type2->setObjectName(QStringLiteral("type2"));
    type1->setChecked(true);
    auto* group = new QButtonGroup(this);
    // The ids are stored unchanged as lineType, so they must stay the numbers the editor uses.
    group->addButton(type1, 1);
    group->addButton(type2, 2);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { model_.editor.lineType = id; });
    options->addWidget(type1);
    options->addWidget(type2);
    options->addStretch();
    top->addLayout(options);
    AddOkCancel(this, top);
}

void LookupDialog::Hover(int ch, int input, int output) {
    labels_[ch]->setText(QString::fromStdString(dialogs::LookupDialogModel::Label(input, output)));
}

void LookupDialog::Press(int ch, int input, int output) {
    model_.ButtonDown(ch, input, output);
    panels_[ch]->update();
}

void LookupDialog::DragTo(int output) {
    // The panel reports moves with the left button held even when the press took hold of no point;
    // those end here.
    if (!model_.editor.Dragging()) return;
    model_.Drag(output);  // previews the changed channels when the box is ticked
    // All the panels are repainted because a drag can change more than one channel.
    for (CurvePanel* p : panels_) p->update();
}

void LookupDialog::Release() {
    model_.ButtonUp();
    for (CurvePanel* p : panels_) p->update();
}

}  // namespace dialogs
