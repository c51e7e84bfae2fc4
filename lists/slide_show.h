// The slide show without its windows: the SLIDSHOW settings, the layout of
// the show on a W × H screen, where each picture goes, and the course of
// the show in timer and manual mode driven by a clock the caller supplies.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "lists/catalogue.h"

namespace lists {

inline constexpr int kSlideIntervalMin = 1;
inline constexpr int kSlideIntervalMax = 600;

struct SlideSettings {
    bool endless = false;      // Endless
    bool fileDisp = true;      // FileDisp
    bool ownSize = false;      // DispSize
    int interval = 5;          // DispTime, seconds
    bool timer = true;         // AutoDisp
    std::uint32_t bcolor = 0;  // 0x00BBGGRR
};

// The six keys; `defaultInterval` (the list window's) when DispTime is unset.
SlideSettings ReadSlideSettings(int defaultInterval);
void WriteSlideSettings(const SlideSettings& s);
int ClampSlideInterval(int seconds);

struct SlideLayout {
    int W = 0, H = 0;
    int m = 0;                       // H / 50
    int L = 0, T = 0, R = 0, B = 0;  // the display square
};
SlideLayout MakeSlideLayout(int W, int H);

// Where a w × h picture is drawn: its own size centred (shrunk with one
// factor when it does not fit the screen) or scaled into the display square.
Rect SlideDestination(const SlideLayout& l, int w, int h, bool ownSize);

// The file name and extension with a–z in capitals, then two blanks.
std::string SlideCaption(const std::string& path);

// The course of one show over n entries. `exists` tells whether entry k's
// file is there; missing entries are skipped without a message.
class SlideShow {
  public:
    enum class Kind { None, Draw, End };
    struct Step {
        Kind kind = Kind::None;
        int index = -1;  // the entry to draw
    };

    SlideShow(const SlideSettings& s, int n, std::function<bool(int)> exists);

    // Manual mode: the first picture to draw. Timer mode: nothing yet; the
    // first tick draws at once.
    Step Start(std::int64_t nowMs);
    // The 10 ms timer (timer mode only).
    Step Tick(std::int64_t nowMs);
    // A left click (with Ctrl: back one in manual mode) or a right click.
    Step Click(bool left, bool ctrl);

    // The entry a change would draw next, for decoding it ahead of time;
    // −1 when none will follow.
    int Upcoming() const;
    int Current() const { return current_; }
    bool Holding() const { return holding_; }

  private:
    int FirstExistingFrom(int k) const;
    Step DrawNext(std::int64_t nowMs);

    SlideSettings s_;
    int n_;
    std::function<bool(int)> exists_;
    int index_ = 0;     // next to draw (timer mode)
    int current_ = -1;  // on the screen
    std::int64_t start_ = 0;
    bool firstTick_ = true;
    bool holding_ = false;  // the last picture's extra interval
    bool ended_ = false;
};

}  // namespace lists
