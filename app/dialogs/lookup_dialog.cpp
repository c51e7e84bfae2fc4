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
const Qt::GlobalColor kPens[3] = {Qt::red, Qt::green, Qt::blue};
}  // namespace

CurvePanel::CurvePanel(LookupDialog* owner, int channel, QWidget* parent)
    : QWidget(parent), owner_(owner), channel_(channel) {
    setMouseTracking(true);
    setFixedSize(200, 200);
    setObjectName(QStringLiteral("panel%1").arg(channel));
}

void CurvePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const PanelGeometry g = Geometry();
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(QRectF(10, 10, width() - 20, height() - 20));
    const CurveTable& t = owner_->model().Table(channel_);
    QPolygonF line;
    line.reserve(256);
    for (int i = 0; i < 256; ++i) line << QPointF(g.XOf(i), g.YOf(t[i]));
    p.setPen(QPen(kPens[channel_], 1));
    p.drawPolyline(line);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    for (const CurvePoint& cp : owner_->model().Points(channel_))
        p.drawRect(QRectF(int(g.XOf(cp.input)) - 1, int(g.YOf(cp.output)) - 1, 2, 2));
}

void CurvePanel::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const PanelGeometry g = Geometry();
    const QPoint pt = e->position().toPoint();
    owner_->Press(channel_, g.InputAt(pt.x()), g.OutputAt(pt.y()));
}

void CurvePanel::mouseMoveEvent(QMouseEvent* e) {
    const PanelGeometry g = Geometry();
    const QPoint pt = e->position().toPoint();
    owner_->Hover(channel_, g.InputAt(pt.x()), g.OutputAt(pt.y()));
    if (e->buttons() & Qt::LeftButton) owner_->DragTo(g.OutputAt(pt.y()));
}

void CurvePanel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) owner_->Release();
}

LookupDialog::LookupDialog(PreviewTarget target, ToneOperations ops, QWidget* parent)
    : PreviewDialog(std::move(target), parent), ops_(std::move(ops)) {
    setWindowTitle(QStringLiteral("ﾙｯｸｱｯﾌﾟﾃｰﾌﾞﾙ調整"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int ch = 0; ch < 3; ++ch) {
        auto* head = new QLabel(QString::fromLatin1(kHeads[ch]), this);
        head->setAlignment(Qt::AlignCenter);
        labels_[ch] = new QLabel(QString::fromStdString(CurveModel::Label(0, 0)), this);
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
    lock->setChecked(true);
    connect(lock, &QCheckBox::toggled, this, [this](bool on) { model_.rgbLock = on; });
    options->addWidget(lock);
    auto* type1 = new QRadioButton(QStringLiteral("ﾗｲﾝﾀｲﾌﾟ１"), this);
    auto* type2 = new QRadioButton(QStringLiteral("ﾗｲﾝﾀｲﾌﾟ２"), this);
    type1->setObjectName(QStringLiteral("type1"));
    type2->setObjectName(QStringLiteral("type2"));
    type1->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(type1, 1);
    group->addButton(type2, 2);
    connect(group, &QButtonGroup::idClicked, this,
            [this](int id) { model_.lineType = id == 2 ? LineType::BSpline : LineType::Cubic; });
    options->addWidget(type1);
    options->addWidget(type2);
    options->addStretch();
    top->addLayout(options);
    AddOkCancel(this, top);
}

void LookupDialog::Hover(int ch, int input, int output) {
    labels_[ch]->setText(QString::fromStdString(CurveModel::Label(input, output)));
}

void LookupDialog::Press(int ch, int input, int output) {
    if (model_.Press(ch, input, output)) panels_[ch]->update();
}

void LookupDialog::DragTo(int output) {
    std::vector<int> changed = model_.Drag(output);
    if (changed.empty()) return;
    for (CurvePanel* p : panels_) p->update();
    if (PreviewOn()) ApplyChannels(changed);
}

void LookupDialog::Release() {
    model_.Release();
    for (CurvePanel* p : panels_) p->update();
}

void LookupDialog::ApplyChannels(const std::vector<int>& channels) {
    if (!ops_.lookup) return;
    auto op = ops_.lookup;
    std::vector<std::pair<int, CurveTable>> work;
    for (int ch : channels) work.emplace_back(ch + 1, model_.Table(ch));
    session().Apply([op, work](CMirellDoc& d, int l, int t, int r, int b) {
        for (const auto& [channel, table] : work) op(d, l, t, r, b, channel, table);
    });
}

void LookupDialog::ApplyCurrent() {
    ApplyChannels({CurveModel::kBlue, CurveModel::kRed, CurveModel::kGreen});
}

}  // namespace dialogs
