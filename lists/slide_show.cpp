/*
 * Works out where a slide show's pictures go and which entry comes next, leaving drawing and
 * waiting to the caller. SlideShow is a state machine: Start comes first, then s_.timer decides
 * whether Tick moves it on by the clock or Click by hand. Each returns a Step that names an entry
 * to draw, ends the show or is empty. index_ is where the timed show searches next, current_ the
 * entry last drawn. Once ended_ is set, Tick and Click return empty steps.
 */
#include "lists/slide_show.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/settings.h"

namespace lists {

// The build stops if the setting's range and the show's own limits drift apart.
static_assert(platform::setting::kSlideDispTime.min == kSlideIntervalMin &&
              platform::setting::kSlideDispTime.max == kSlideIntervalMax);

int ClampSlideInterval(int seconds) {
    return std::clamp(seconds, kSlideIntervalMin, kSlideIntervalMax);
}

SlideSettings ReadSlideSettings(int defaultInterval) {
    SlideSettings s;
    s.endless = platform::ReadSetting(platform::setting::kSlideEndless);
    s.fileDisp = platform::ReadSetting(platform::setting::kSlideFileDisp);
    s.ownSize = platform::ReadSetting(platform::setting::kSlideDispSize);
    // Clamped on both sides: the default before it is used, and whatever comes back.
    s.interval = ClampSlideInterval(platform::ReadSettingOr(platform::setting::kSlideDispTime,
                                                            ClampSlideInterval(defaultInterval)));
    s.timer = platform::ReadSetting(platform::setting::kSlideAutoDisp);
    s.bcolor =
        std::uint32_t(platform::ReadSetting(platform::setting::kSlideBackColour)) & 0xFFFFFFu;
    return s;
}

void WriteSlideSettings(const SlideSettings& s) {
    platform::WriteSetting(platform::setting::kSlideEndless, s.endless);
    platform::WriteSetting(platform::setting::kSlideFileDisp, s.fileDisp);
    platform::WriteSetting(platform::setting::kSlideDispSize, s.ownSize);
    platform::WriteSetting(platform::setting::kSlideDispTime, s.interval);
    platform::WriteSetting(platform::setting::kSlideAutoDisp, s.timer);
    platform::WriteSetting(platform::setting::kSlideBackColour, int(s.bcolor));
}

// The frame is a centred square with a margin of H / 50. For 1920 x 1080, m is 21, L 441, R 1479,
// T 21 and B 1059, so both sides are 1038.
SlideLayout MakeSlideLayout(int W, int H) {
    SlideLayout l;
    l.W = W;
    l.H = H;
    l.m = H / 50;
    l.L = (2 * l.m + W - H) / 2;
    l.T = l.m;
    l.R = H + l.L - 2 * l.m;
    l.B = H - l.m;
    return l;
}

Rect SlideDestination(const SlideLayout& l, int w, int h, bool ownSize) {
    if (w <= 0 || h <= 0) return {};
    // Scaled sides in 64 bits and exact: the truncation of the true quotient.
    auto scale = [](int side, int to, int from) {
        // The product is taken in 64 bits, as two int sides can overflow an int.
        return int(std::int64_t(side) * to / std::max(from, 1));
    };
    if (ownSize) {
        int dw = w, dh = h;
        if (w > l.W || h > l.H) {
            // On 1920 x 1080, a 4000 x 3000 picture made 1920 wide would be 1440 high, which is
            // too much; so its height becomes 1080 and its width 1440, placed at x = 240.
            const int wideH = scale(h, l.W, w);  // width made W
            const int tallW = scale(w, l.H, h);  // height made H
            if (w > l.W && (h <= l.H || wideH <= l.H)) {
                dw = l.W;
                dh = wideH;
            } else {
                dw = tallW;
                dh = l.H;
            }
        }
        return {(l.W - dw) / 2, (l.H - dh) / 2, dw, dh};
    }
    // Here small pictures are enlarged too: the longer side fills the frame. In a 1038 square, 800
    // x 600 becomes 1038 x 778.
    const int side = l.B - l.T, across = l.R - l.L;
    if (w < h) {
        const int dw = scale(w, side, h);
        return {l.L + (across - dw) / 2, l.T, dw, side};
    }
    const int dh = scale(h, across, w);
    return {l.L, l.T + (side - dh) / 2, across, dh};
}

// Only ASCII letters are raised; the bytes of multibyte UTF-8 characters lie outside a to z and
// pass unchanged.
std::string SlideCaption(const std::string& path) {
    std::string s = platform::SplitPath(path).name();
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s + "  ";
}

SlideShow::SlideShow(const SlideSettings& s, int n, std::function<bool(int)> exists)
    : s_(s), n_(std::max(n, 0)), exists_(std::move(exists)) {
    s_.interval = ClampSlideInterval(s_.interval);
}

// Returns n_ when no entry is left. Files are asked for at each search, so one deleted during the
// show is skipped.
int SlideShow::FirstExistingFrom(int k) const {
    while (k < n_ && !exists_(k)) ++k;
    return k;
}

SlideShow::Step SlideShow::Start(std::int64_t nowMs) {
    start_ = nowMs;
    firstTick_ = true;
    // A timed show draws nothing yet; its first Tick does so without waiting.
    if (s_.timer) return {};
    current_ = FirstExistingFrom(0);
    if (current_ >= n_) return {};
    return {Kind::Draw, current_};
}

SlideShow::Step SlideShow::DrawNext(std::int64_t nowMs) {
    Step step;
    const int k = FirstExistingFrom(index_);
    if (k < n_) {
        step = {Kind::Draw, k};
        current_ = k;
    }
    // With n_ = 3, drawing entry 2 makes index_ 3: an endless show wraps to 0, another starts its
    // hold.
    index_ = k + 1 > n_ ? n_ : k + 1;
    if (index_ >= n_) {
        if (s_.endless)
            index_ = 0;
        else
            holding_ = true;  // the last picture stays one more interval
    }
    // Counted from now, not from when the picture was due, so a late tick doesn't make the next
    // ones bunch up.
    start_ = nowMs;
    return step;
}

SlideShow::Step SlideShow::Tick(std::int64_t nowMs) {
    if (ended_ || !s_.timer) return {};
    const std::int64_t period = std::int64_t(s_.interval) * 1000;
    if (holding_) {
        // start_ was set as the hold began, so the last picture gets a full interval before End.
        if (nowMs - start_ < period) return {};
        ended_ = true;
        return {Kind::End, -1};
    }
    if (firstTick_) {
        firstTick_ = false;
        return DrawNext(nowMs);
    }
    if (nowMs - start_ < period) return {};
    return DrawNext(nowMs);
}

// In a timed show a left click ends it and other buttons do nothing. By hand, left goes forward,
// Ctrl and left go back, and another button ends the show.
SlideShow::Step SlideShow::Click(bool left, bool ctrl) {
    if (ended_) return {};
    if (s_.timer) {
        // While the last picture holds, the show takes no input.
        if (!left || holding_) return {};
        ended_ = true;
        return {Kind::End, -1};
    }
    if (!left) {
        ended_ = true;
        return {Kind::End, -1};
    }
    if (ctrl) {
        // Back over missing entries to the previous one there is.
        int k = std::min(current_, n_) - 1;
        while (k >= 0 && !exists_(k)) --k;
        // Already at the first existing entry: the picture stays and the show goes on.
        if (k < 0) return {};
        current_ = k;
        return {Kind::Draw, k};
    }
    const int next = current_ + 1 >= n_ ? n_ : FirstExistingFrom(current_ + 1);
    if (next >= n_) {
        ended_ = true;
        return {Kind::End, -1};
    }
    current_ = next;
    return {Kind::Draw, next};
}

// Foretells the entry the next Tick or plain left click would draw, without changing any state; -1
// when there is none.
int SlideShow::Upcoming() const {
    if (ended_ || holding_) return -1;
    if (!s_.timer) {
        const int k = current_ + 1 >= n_ ? n_ : FirstExistingFrom(current_ + 1);
        return k < n_ ? k : -1;
    }
    int k = FirstExistingFrom(index_);
    // An endless show looks again from the start, matching the wrap in DrawNext.
    if (k >= n_ && s_.endless) k = FirstExistingFrom(0);
    return k < n_ ? k : -1;
}

}  // namespace lists
