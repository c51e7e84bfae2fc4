// The progress window of work over many files: a bar, a percentage, one line
// of status and a cancel button. It belongs to the window that started the
// work: it stays above that window (transient for it) while the program's
// outermost window, and with it every other window, is disabled, which
// keeps the user from starting other commands. The work either runs on the
// user-interface thread, every progress call first letting the waiting
// events through, or (RunWork) on a worker thread while this thread keeps
// the window live, so that it repaints and the cancel button and Esc are
// noticed at once.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>

#include "lists/batch_convert.h"
#include "lists/continuous.h"

class QFontMetrics;
class QLabel;
class QProgressBar;
class QPushButton;

namespace app {

// Percentage text for position p of the range, "42%". 100 % stays, anything
// above wraps as the bar does; an empty range reads 0%.
QString ProgressPercentText(int p, int lower, int upper);
// `text` as it fits `width` pixels: whole, or its head and tail around
// "…", never cutting a character.
QString ElideStatus(const QString& text, const QFontMetrics& metrics, int width);

class CProgressWnd : public QDialog {
    Q_OBJECT
  public:
    // Caption string number; the default (106) names no string, so the
    // caption is empty.
    explicit CProgressWnd(unsigned captionId = 0);
    ~CProgressWnd() override;

    // Shows this window above `owner`'s window (the main window when none
    // is given), raised and active, and disables the program's outermost
    // window. False (everything enabled again) when there is no window to
    // show.
    bool Create(QWidget* owner = nullptr);
    void SetRange(int lower, int upper);
    int SetStep(int step);
    // The bar operations return the previous position in 16 bits.
    int SetPos(int pos);
    int OffsetPos(int delta);
    int StepIt();
    void SetStatus(const QString& text);
    // True once per press of the cancel button (or Esc) since the last check.
    bool CheckCancel();
    // Whether the cancel button (or Esc) was pressed since Create; sticky,
    // safe to read from any thread.
    bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }
    const std::atomic<bool>& StopFlag() const { return stop_; }

    // Runs `work` on a worker thread and returns once it has ended; this
    // thread meanwhile keeps the window live. The work's messages and
    // questions are shown by this thread's message sink, one at a time, the
    // worker waiting for each answer.
    void RunWork(const std::function<void()>& work);
    // Enables the owner again and closes the window.
    void DestroyWindow();

    int Pos() const { return pos_; }
    QString PercentText() const;
    // The whole status text, and the part of it the line shows.
    QString StatusText() const;
    QString ShownStatusText() const;
    static constexpr int kStatusWidth = 300;
    QPushButton* CancelButton() const { return cancel_; }

  protected:
    void reject() override;  // Esc and the cancel button: only a request
    void closeEvent(QCloseEvent*) override;

  private:
    static void PumpMessages();
    int MoveTo(int pos);
    void RequestCancel();

    unsigned captionId_ = 106;
    bool cancelRequested_ = false;
    std::atomic<bool> stop_{false};
    int lower_ = 0, upper_ = 100, step_ = 10, pos_ = 0;
    bool ownerDisabled_ = false;
    QPointer<QWidget> owner_;     // the window this one stays above
    QPointer<QWidget> disabled_;  // the outermost window, disabled by Create
    QProgressBar* bar_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* status_ = nullptr;
    QString statusText_;
    QPushButton* cancel_ = nullptr;
};

// A run's progress on a progress window: cancel checks, status texts (also
// shown on `mirror`, the dialog's own label, when given) and positions.
// Usable from the worker of RunWork: the texts and positions are handed to
// the window's thread, the cancel check reads the window's stop flag.
class ProgressReporter : public lists::BatchProgress, public lists::ContinuousProgress {
  public:
    ProgressReporter(CProgressWnd& w, QLabel* mirror = nullptr) : w_(w), mirror_(mirror) {}
    bool Cancelled() override;
    void Status(const std::string& text) override;
    void Position(int done) override;
    // Called after every position on the window's thread, with the window
    // (tests press its cancel).
    static std::function<void(CProgressWnd&, int done)>& AfterPosition();

  private:
    CProgressWnd& w_;
    QLabel* mirror_;
};

}  // namespace app
