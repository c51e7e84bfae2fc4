#include "app/lists/progress_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <thread>

#include "platform/message.h"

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
    status_->setMinimumWidth(kStatusWidth);
    status_->setMaximumWidth(kStatusWidth);
    cancel_ = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    v->addWidget(bar_);
    v->addWidget(percent_);
    v->addWidget(status_);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(cancel_);
    h->addStretch();
    v->addLayout(h);
    connect(cancel_, &QPushButton::clicked, this, [this] { RequestCancel(); });
}

CProgressWnd::~CProgressWnd() { DestroyWindow(); }

namespace {
// The window whose disabling keeps every window of the program still: the
// outermost one that `w` belongs to.
QWidget* Outermost(QWidget* w) {
    while (w && w->parentWidget()) w = w->parentWidget()->window();
    return w;
}
}  // namespace

bool CProgressWnd::Create(QWidget* owner) {
    QWidget* top = owner ? owner->window() : nullptr;
    if (!top) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->inherits("QMainWindow")) top = w;
    }
    owner_ = top;
    cancelRequested_ = false;
    stop_ = false;
    // A child window of its owner: the window manager keeps it above that
    // window and raises the two together.
    if (top && parentWidget() != top) setParent(top, windowFlags());
    QWidget* outer = Outermost(top);
    if (outer && outer->isEnabled()) {
        outer->setEnabled(false);
        disabled_ = outer;
        ownerDisabled_ = true;
    }
    // Disabling reached this child window too; it alone is given back.
    setEnabled(true);
    bar_->setRange(lower_, upper_);
    bar_->setValue(lower_);
    pos_ = lower_;
    if (top)
        move(top->geometry().center() - QPoint(sizeHint().width() / 2, sizeHint().height() / 2));
    show();
    if (!isVisible()) {
        if (ownerDisabled_ && disabled_) disabled_->setEnabled(true);
        ownerDisabled_ = false;
        return false;
    }
    raise();
    activateWindow();
    cancel_->setFocus();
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

void CProgressWnd::SetStatus(const QString& text) {
    statusText_ = text;
    status_->setText(ElideStatus(text, status_->fontMetrics(), kStatusWidth));
    status_->setToolTip(text);
}

QString ElideStatus(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    // Qt elides between grapheme clusters: a character (and a surrogate
    // pair, a combining mark with its base) is never cut in two.
    return metrics.elidedText(text, Qt::ElideMiddle, width);
}

bool CProgressWnd::CheckCancel() {
    // Events run first so that a click still in the queue counts now. Reading clears the request,
    // so the caller must act on true at once.
    PumpMessages();
    const bool was = cancelRequested_;
    cancelRequested_ = false;
    return was;
}

void CProgressWnd::DestroyWindow() {
    if (ownerDisabled_ && disabled_) disabled_->setEnabled(true);
    ownerDisabled_ = false;
    hide();
    // The owner comes back to the front with the input focus.
    if (owner_ && owner_->isVisible()) owner_->activateWindow();
}

QString CProgressWnd::PercentText() const { return percent_->text(); }
QString CProgressWnd::StatusText() const { return statusText_; }
QString CProgressWnd::ShownStatusText() const { return status_->text(); }

void CProgressWnd::RequestCancel() {
    cancelRequested_ = true;
    stop_ = true;
}

void CProgressWnd::reject() { RequestCancel(); }

void CProgressWnd::closeEvent(QCloseEvent* e) {
    // Only the caller ends the window; closing it asks to cancel.
    RequestCancel();
    e->ignore();
}

namespace {

// Shows a worker's messages on the thread that started it, the worker
// waiting for the answer.
class ForwardingSink : public platform::MessageSink {
  public:
    ForwardingSink(QObject* home, platform::MessageSink* target) : home_(home), target_(target) {}
    platform::MsgResult Show(const platform::Message& m) override {
        platform::MsgResult r = platform::MsgResult::Cancel;
        QMetaObject::invokeMethod(
            home_, [&] { r = target_->Show(m); }, Qt::BlockingQueuedConnection);
        return r;
    }

  private:
    QObject* home_;
    platform::MessageSink* target_;
};

}  // namespace

void CProgressWnd::RunWork(const std::function<void()>& work) {
    ForwardingSink forward(this, platform::CurrentMessageSink());
    QEventLoop loop;
    std::thread worker([&] {
        {
            const platform::ThreadMessageSink to(&forward);
            work();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    // What the worker handed over last reaches the window before it goes.
    QCoreApplication::sendPostedEvents(this);
}

void CProgressWnd::PumpMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {
bool OnWindowThread(const QObject& o) { return QThread::currentThread() == o.thread(); }
}  // namespace

bool ProgressReporter::Cancelled() {
    if (OnWindowThread(w_)) return w_.CheckCancel();
    return w_.StopRequested();
}

void ProgressReporter::Status(const std::string& text) {
    const QString t = QString::fromStdString(text);
    auto show = [w = &w_, m = QPointer<QLabel>(mirror_), t] {
        w->SetStatus(t);
        if (m) m->setText(ElideStatus(t, m->fontMetrics(), std::max(m->width(), 100)));
    };
    if (OnWindowThread(w_))
        show();
    else
        QMetaObject::invokeMethod(&w_, show, Qt::QueuedConnection);
}

void ProgressReporter::Position(int done) {
    auto move = [w = &w_, done] {
        w->SetPos(done);
        if (AfterPosition()) AfterPosition()(*w, done);
    };
    // The worker waits until the window has taken the position, so that a
    // cancel pressed by then is seen before the next file begins.
    if (OnWindowThread(w_))
        move();
    else
        QMetaObject::invokeMethod(&w_, move, Qt::BlockingQueuedConnection);
}

std::function<void(CProgressWnd&, int)>& ProgressReporter::AfterPosition() {
    static std::function<void(CProgressWnd&, int)> hook;
    return hook;
}

}  // namespace app
