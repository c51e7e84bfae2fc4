/*
 * Keeps a long job on the user-interface thread responsive and cancellable. Create disables the
 * owner and shows the window; after that each position call lets waiting events run before it
 * moves the bar. Cancel, Esc and closing only set cancelRequested_, which the job must ask for
 * through CheckCancel and act on itself. DestroyWindow, called by the job or by the destructor,
 * gives the owner back.
 */
#include "app/lists/progress_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

QString ProgressPercentText(int p, int lower, int upper) {
    int percent = 0;
    if (upper != lower) {
        // In 64 bits because the product can pass the range of int: 30,000,000 of 40,000,000,
        // times 100, still gives 75.
        percent = int((static_cast<long long>(p) - lower) * 100 /
                      (static_cast<long long>(upper) - lower));
        // With a range of 0 to 8, position 9 gives 112 and reads 12%.
        if (percent != 100) percent %= 100;
    }
    return QString::asprintf("%d%c", percent, '%');
}

CProgressWnd::CProgressWnd(unsigned captionId) {
    if (captionId != 0) captionId_ = captionId;
    // Its own top-level window, so that disabling the owner leaves it usable.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    // No string of the caption number exists: the caption stays empty.
    setWindowTitle(QString());
    auto* v = new QVBoxLayout(this);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    percent_ = new QLabel(QStringLiteral(" 0 %"), this);
    percent_->setAlignment(Qt::AlignCenter);
    status_ = new QLabel(this);
    status_->setMinimumWidth(260);
    cancel_ = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    v->addWidget(bar_);
    v->addWidget(percent_);
    v->addWidget(status_);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(cancel_);
    h->addStretch();
    v->addLayout(h);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });
}

CProgressWnd::~CProgressWnd() { DestroyWindow(); }

bool CProgressWnd::Create(QWidget* owner) {
    QWidget* top = owner ? owner->window() : nullptr;
    if (!top) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->inherits("QMainWindow")) top = w;
    }
    owner_ = top;
    // An owner already disabled, for instance by an outer progress window, is not recorded, so
    // DestroyWindow will not enable it too early.
    if (top && top->isEnabled()) {
        top->setEnabled(false);
        ownerDisabled_ = true;
    }
    bar_->setRange(lower_, upper_);
    bar_->setValue(lower_);
    pos_ = lower_;
    if (top)
        move(top->geometry().center() - QPoint(sizeHint().width() / 2, sizeHint().height() / 2));
    show();
    if (!isVisible()) {
        if (ownerDisabled_ && owner_) owner_->setEnabled(true);
        ownerDisabled_ = false;
        return false;
    }
    PumpMessages();
    return true;
}

void CProgressWnd::SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    bar_->setRange(lower, upper);
}

int CProgressWnd::SetStep(int step) {
    const int old = step_;
    step_ = step;
    return old;
}

int CProgressWnd::MoveTo(int pos) {
    const int old = pos_;
    pos_ = pos;
    // The bar wraps at its end, as the percentage does.
    int shown = pos;
    // With a range of 0 to 8, position 9 shows at 1 and -1 at 7; the range is added before the
    // second remainder because a C++ remainder keeps the sign. upper_ itself is not wrapped, so a
    // finished job shows a full bar.
    if (upper_ > lower_ && (pos < lower_ || pos > upper_))
        shown =
            lower_ + ((pos - lower_) % (upper_ - lower_) + (upper_ - lower_)) % (upper_ - lower_);
    bar_->setValue(shown);
    const QString text = ProgressPercentText(pos, lower_, upper_);
    if (percent_->text() != text) percent_->setText(text);
    // A previous position of 70000 comes back as 4464; Pos() gives the full value.
    return old & 0xFFFF;
}

int CProgressWnd::SetPos(int pos) {
    PumpMessages();
    return MoveTo(pos);
}

int CProgressWnd::OffsetPos(int delta) {
    PumpMessages();
    return MoveTo(pos_ + delta);
}

int CProgressWnd::StepIt() {
    PumpMessages();
    return MoveTo(pos_ + step_);
}

void CProgressWnd::SetStatus(const QString& text) { status_->setText(text); }

bool CProgressWnd::CheckCancel() {
    // Events run first so that a click still in the queue counts now. Reading clears the request,
    // so the caller must act on true at once.
    PumpMessages();
    const bool was = cancelRequested_;
    cancelRequested_ = false;
    return was;
}

// A second call enables nothing, because ownerDisabled_ is cleared by the first. owner_ is null if
// the owner was deleted meanwhile.
void CProgressWnd::DestroyWindow() {
    if (ownerDisabled_ && owner_) owner_->setEnabled(true);
    ownerDisabled_ = false;
    hide();
}

QString CProgressWnd::PercentText() const { return percent_->text(); }
QString CProgressWnd::StatusText() const { return status_->text(); }

void CProgressWnd::reject() { cancelRequested_ = true; }

void CProgressWnd::closeEvent(QCloseEvent* e) {
    // Only the caller ends the window; closing it asks to cancel.
    cancelRequested_ = true;
    e->ignore();
}

void CProgressWnd::PumpMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ProgressReporter::Status(const std::string& text) {
    const QString t = QString::fromStdString(text);
    w_.SetStatus(t);
    if (mirror_) mirror_->setText(t);
}

void ProgressReporter::Position(int done) {
    w_.SetPos(done);
    // The hook runs after the move, so a cancel pressed in it is seen by the next Cancelled().
    if (AfterPosition()) AfterPosition()(w_, done);
}

std::function<void(CProgressWnd&, int)>& ProgressReporter::AfterPosition() {
    static std::function<void(CProgressWnd&, int)> hook;
    return hook;
}

}  // namespace app
