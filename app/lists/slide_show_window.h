// The slide show: settings dialog 171 ("スライドショー設定") and the show
// itself, a borderless window over the whole screen the list window is on.
//
// A picture is decoded and scaled to its destination before its turn comes:
// while one picture shows, a worker thread prepares the next, so that the
// change does not wait for a large file's decode. JPEG files are decoded at
// the smallest DCT scale that still covers the destination, since the show
// never displays more pixels than that. The worker shows no message itself;
// the reader's messages are shown when the picture's turn comes.
#pragma once

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "lists/slide_show.h"
#include "platform/message.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace app {

// One picture made ready for the screen.
struct SlidePicture {
    bool ok = false;
    lists::Rect dest;
    QImage image;          // dest.w × dest.h
    int decodedWidth = 0;  // the size the reader produced
    int decodedHeight = 0;
    std::vector<platform::Message> messages;  // the reader's, shown on the UI thread
    std::vector<std::uint8_t> icc;            // the picture's profile; empty: sRGB
};
// Loads and scales one picture for a show of this layout; any thread.
SlidePicture PrepareSlide(const std::string& path, const lists::SlideLayout& layout, bool ownSize);

class CSlideShowWindow : public QDialog {
    Q_OBJECT
  public:
    // `screen`: the geometry covered (the list window's screen).
    CSlideShowWindow(QWidget* parent, const lists::SlideSettings& s,
                     std::vector<std::string> entries, const QRect& screen);
    ~CSlideShowWindow() override;

    // Milliseconds of a steady clock; tests turn their own.
    std::function<std::int64_t()> clock;

    // Starts the course (exec() does it when shown).
    void Begin();
    void Tick();  // the 10 ms timer
    void Click(bool left, bool ctrl);

    const QImage& Frame() const { return frame_; }
    int Shown() const { return shown_; }
    int Pending() const { return pendingIndex_; }
    const SlidePicture& Last() const { return last_; }
    bool Ended() const { return ended_; }
    const lists::SlideLayout& Layout() const { return layout_; }

  protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

  private:
    void Apply(const lists::SlideShow::Step& step);
    void Draw(int index);
    void PrepareAhead();
    void End();

    lists::SlideSettings s_;
    std::vector<std::string> entries_;
    lists::SlideLayout layout_;
    lists::SlideShow show_;
    QImage frame_;
    QTimer timer_;
    QFont font_;
    SlidePicture last_;
    std::future<SlidePicture> pending_;
    int pendingIndex_ = -1;
    int shown_ = -1;
    bool begun_ = false;
    bool ended_ = false;
};

class CSlideShowDialog : public QDialog {
    Q_OBJECT
  public:
    CSlideShowDialog(QWidget* parent, int n, int listInterval);

    const lists::SlideSettings& Settings() const { return s_; }
    QCheckBox* Endless() const { return endless_; }
    QCheckBox* FileName() const { return fileDisp_; }
    QCheckBox* OwnSize() const { return ownSize_; }
    QRadioButton* TimerMode() const { return timer_; }
    QRadioButton* ManualMode() const { return manual_; }
    QSpinBox* Interval() const { return interval_; }
    QLabel* Sample() const { return sample_; }
    // Picks the background colour; tests answer in place of the colour dialog.
    std::function<bool(std::uint32_t& colorRef)> chooseColour;
    // Runs each show window before it starts; tests drive it from here.
    std::function<void(CSlideShowWindow&)> runShow;

    void StartShow();           // "ｽﾗｲﾄﾞｼｮｰ開始"
    void ChooseColour();        // "背景色の選択"
    void done(int r) override;  // "戻る" and closing write the keys

  private:
    void ModeChanged();
    void PaintSample();

    lists::SlideSettings s_;
    int n_;
    QCheckBox* endless_ = nullptr;
    QCheckBox* fileDisp_ = nullptr;
    QCheckBox* ownSize_ = nullptr;
    QRadioButton* timer_ = nullptr;
    QRadioButton* manual_ = nullptr;
    QSpinBox* interval_ = nullptr;
    QLabel* sample_ = nullptr;
};

}  // namespace app
