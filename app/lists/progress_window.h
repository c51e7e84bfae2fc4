// The progress window of work over many files: a bar, a percentage, one line
// of status and a cancel button. The work runs on the user-interface thread;
// every progress call first lets the waiting events through, so the window
// repaints and the cancel button can be pressed between files. While it is
// up its owner (the main window unless another is given) is disabled, which
// keeps the user from starting other commands.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>

#include "lists/batch_convert.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace app {

// Percentage text for position p of the range, "42%". 100 % stays, anything
// above wraps as the bar does; an empty range reads 0%.
QString ProgressPercentText(int p, int lower, int upper);

class CProgressWnd : public QDialog {
    Q_OBJECT
  public:
    // Caption string number; the default (106) names no string, so the
    // caption is empty.
    explicit CProgressWnd(unsigned captionId = 0);
    ~CProgressWnd() override;

    // Disables the owner's top-level window and shows this one. False (the
    // owner enabled again) when there is no window to show.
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
    // Enables the owner again and closes the window.
    void DestroyWindow();

    int Pos() const { return pos_; }
    QString PercentText() const;
    QString StatusText() const;
    QPushButton* CancelButton() const { return cancel_; }

  protected:
    void reject() override;  // Esc and the cancel button: only a request
    void closeEvent(QCloseEvent*) override;

  private:
    static void PumpMessages();
    int MoveTo(int pos);

    unsigned captionId_ = 106;
    bool cancelRequested_ = false;
    int lower_ = 0, upper_ = 100, step_ = 10, pos_ = 0;
    bool ownerDisabled_ = false;
    QPointer<QWidget> owner_;
    QProgressBar* bar_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// A batch run's progress on a progress window: cancel checks, status texts
// (also shown on `mirror`, the dialog's own label, when given) and positions.
class ProgressReporter : public lists::BatchProgress {
  public:
    ProgressReporter(CProgressWnd& w, QLabel* mirror = nullptr) : w_(w), mirror_(mirror) {}
    bool Cancelled() override { return w_.CheckCancel(); }
    void Status(const std::string& text) override;
    void Position(int done) override;
    // Called after every position, with the window (tests press its cancel).
    static std::function<void(CProgressWnd&, int done)>& AfterPosition();

  private:
    CProgressWnd& w_;
    QLabel* mirror_;
};

}  // namespace app
