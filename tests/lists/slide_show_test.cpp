// The slide show's course on a clock the test turns by hand, its layout and
// destination rectangles, and its settings.
#include "lists/slide_show.h"

#include "platform/profile.h"
#include "tests/support/test_env.h"

namespace {

using lists::SlideShow;
using Kind = SlideShow::Kind;

// Fields not set here keep the defaults of SlideSettings. The interval is in seconds while the
// show's clock runs in milliseconds, so Timer(3, ...) draws 3000 apart.
lists::SlideSettings Timer(int interval, bool endless) {
    lists::SlideSettings s;
    s.timer = true;
    s.interval = interval;
    s.endless = endless;
    return s;
}

// The interval stays at its default because a manual show ignores it: only Start and clicks move
// it on.
lists::SlideSettings Manual() {
    lists::SlideSettings s;
    s.timer = false;
    return s;
}

// Runs the 10 ms timer from `from` to `to` and records (time, step) of
// everything that happened.
struct Event {
    std::int64_t at;
    Kind kind;
    int index;
    // Lets a whole vector be compared at once, so a surplus, missing or late event fails the test
    // as surely as a wrong index.
    bool operator==(const Event&) const = default;
};
std::vector<Event> RunTimer(SlideShow& show, std::int64_t from, std::int64_t to) {
    std::vector<Event> out;
    // Both ends are ticked, and the recorded time is that of the tick. Expected times therefore
    // lie on the 10 ms grid that begins at `from`.
    for (std::int64_t t = from; t <= to; t += 10) {
        const SlideShow::Step s = show.Tick(t);
        if (s.kind != Kind::None) out.push_back({t, s.kind, s.index});
    }
    return out;
}

TEST(SlideShowCourse, TimerTwoPicturesNotEndless) {
    SlideShow show(Timer(1, false), 2, [](int) { return true; });
    // A timed show draws nothing in Start; picture 0 comes with the first tick. Each interval
    // counts from the tick that drew: 5010 + 1000 = 6010, and the last picture keeps its full
    // second before End at 7010.
    EXPECT_EQ(show.Start(5000).kind, Kind::None);
    EXPECT_EQ(show.Upcoming(), 0);
    const auto events = RunTimer(show, 5010, 9000);
    EXPECT_EQ(events, (std::vector<Event>{
                          {5010, Kind::Draw, 0}, {6010, Kind::Draw, 1}, {7010, Kind::End, -1}}));
}

TEST(SlideShowCourse, TimerIntervalsAndEndless) {
    // Entry 1 is missing. Skipping it costs no interval, so 2 follows 0 after 3 s rather than 6 s,
    // and the endless show wraps from 2 to 0.
    SlideShow show(Timer(3, true), 3, [](int k) { return k != 1; });
    show.Start(0);
    const auto events = RunTimer(show, 10, 12100);
    EXPECT_EQ(events, (std::vector<Event>{{10, Kind::Draw, 0},
                                          {3010, Kind::Draw, 2},
                                          {6010, Kind::Draw, 0},
                                          {9010, Kind::Draw, 2},
                                          {12010, Kind::Draw, 0}}));
    // Picture 0 was drawn at 12010, and Upcoming already passes over the missing 1.
    EXPECT_EQ(show.Upcoming(), 2);
    // A left click ends a timed show; a right click does not.
    EXPECT_EQ(show.Click(false, false).kind, Kind::None);
    EXPECT_EQ(show.Click(true, false).kind, Kind::End);
    // The next picture would have been due at 15010, but an ended show stays silent.
    EXPECT_EQ(show.Tick(20000).kind, Kind::None);
}

TEST(SlideShowCourse, LastPictureHoldsAndTakesNoClick) {
    SlideShow show(Timer(600, false), 1, [](int) { return true; });
    show.Start(0);
    EXPECT_EQ(show.Tick(10).kind, Kind::Draw);
    EXPECT_TRUE(show.Holding());
    EXPECT_EQ(show.Upcoming(), -1);
    // Unlike the click in the endless show above, a left click is ignored while the last picture
    // holds.
    EXPECT_EQ(show.Click(true, false).kind, Kind::None);
    // Drawn at 10, the picture holds for 600 * 1000 ms, so 600009 is one millisecond short.
    EXPECT_EQ(show.Tick(600009).kind, Kind::None);
    EXPECT_EQ(show.Tick(600010).kind, Kind::End);
}

TEST(SlideShowCourse, TimerOverMissingEntriesOnlyEnds) {
    SlideShow show(Timer(1, false), 3, [](int) { return false; });
    show.Start(0);
    // With nothing to draw, the end still waits one interval from the first tick: 10 + 1000. Later
    // ticks up to 3000 must not report it again.
    EXPECT_EQ(RunTimer(show, 10, 3000), (std::vector<Event>{{1010, Kind::End, -1}}));
}

TEST(SlideShowCourse, ManualClicks) {
    SlideShow show(Manual(), 3, [](int) { return true; });
    // Without a timer there is no tick to wait for, so Start itself returns the first picture.
    const SlideShow::Step first = show.Start(0);
    EXPECT_EQ(first.kind, Kind::Draw);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(show.Click(true, true).kind, Kind::None);  // Ctrl on the first: nothing
    EXPECT_EQ(show.Tick(100000).kind, Kind::None);       // no timer in manual mode
    EXPECT_EQ(show.Upcoming(), 1);
    EXPECT_EQ(show.Click(true, false).index, 1);
    EXPECT_EQ(show.Click(true, false).index, 2);
    // Ctrl with the left button steps back, and the next plain click goes forward from there.
    EXPECT_EQ(show.Click(true, true).index, 1);
    EXPECT_EQ(show.Click(true, false).index, 2);
    EXPECT_EQ(show.Upcoming(), -1);
    EXPECT_EQ(show.Click(true, false).kind, Kind::End);

    SlideShow right(Manual(), 3, [](int) { return true; });
    right.Start(0);
    // The right button ends a manual show, though a timed one ignores it.
    EXPECT_EQ(right.Click(false, false).kind, Kind::End);
}

TEST(SlideShowCourse, ManualSkipsMissingBothWays) {
    SlideShow show(Manual(), 5, [](int k) { return k == 1 || k == 3; });
    EXPECT_EQ(show.Start(0).index, 1);
    EXPECT_EQ(show.Click(true, false).index, 3);
    EXPECT_EQ(show.Click(true, true).index, 1);
    // Only the missing 0 lies before 1, so the step back does nothing and the position stays at 1;
    // the next click shows that by reaching 3.
    EXPECT_EQ(show.Click(true, true).kind, Kind::None);
    EXPECT_EQ(show.Click(true, false).index, 3);
    EXPECT_EQ(show.Click(true, false).kind, Kind::End);  // only missing ones follow
}

TEST(SlideShowLayout, SquareAndDestinations) {
    const lists::SlideLayout l = lists::MakeSlideLayout(1024, 768);
    // The square's side is 768 - 2 * 15 = 738, centred across the width at (1024 - 738) / 2 = 143.
    EXPECT_EQ(l.m, 15);
    EXPECT_EQ((lists::Rect{l.L, l.T, l.R - l.L, l.B - l.T}), (lists::Rect{143, 15, 738, 738}));
    // With `own` set, a picture keeps its size if it fits the whole window and is otherwise shrunk
    // by the tighter side: 1600x1500 in 800x600 gives factors 0.5 and 0.4, hence 640x600. Without
    // it the picture is scaled to fill the square, even upwards: 300x200 becomes 738x492. A zero
    // width gives an empty rectangle.
    struct Case {
        int W, H, w, h;
        bool own;
        lists::Rect want;
    } cases[] = {
        {800, 600, 2000, 1000, true, {0, 100, 800, 400}},
        {1024, 768, 300, 200, true, {362, 284, 300, 200}},
        {1024, 768, 300, 200, false, {143, 138, 738, 492}},
        {1024, 768, 200, 300, false, {266, 15, 492, 738}},
        {800, 600, 700, 1200, true, {225, 0, 350, 600}},   // too tall only
        {800, 600, 1600, 1500, true, {80, 0, 640, 600}},   // both: the height decides
        {800, 600, 3200, 1200, true, {0, 150, 800, 300}},  // both: the width decides
        {1024, 768, 1024, 768, true, {0, 0, 1024, 768}},
        {1024, 768, 0, 5, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lists::SlideDestination(lists::MakeSlideLayout(c.W, c.H), c.w, c.h, c.own),
                  c.want)
            << c.W << "x" << c.H << " " << c.w << "x" << c.h << " own " << c.own;
}

TEST(SlideShowLayout, Caption) {
    // The folder is dropped, ASCII letters go to upper case and two blanks are appended; other
    // characters pass unchanged.
    EXPECT_EQ(lists::SlideCaption("/pics/Trip_2024.jpeg"), "TRIP_2024.JPEG  ");
    EXPECT_EQ(lists::SlideCaption("/pics/写真a.bmp"), "写真A.BMP  ");
}

class SlideSettingsTest : public testenv::MirellTest {};

TEST_F(SlideSettingsTest, DefaultsAndRoundTrip) {
    lists::SlideSettings s = lists::ReadSlideSettings(7);
    EXPECT_FALSE(s.endless);
    EXPECT_TRUE(s.fileDisp);
    EXPECT_FALSE(s.ownSize);
    // The argument is the interval used when none is stored.
    EXPECT_EQ(s.interval, 7);
    EXPECT_TRUE(s.timer);
    EXPECT_EQ(s.bcolor, 0u);
    s.endless = true;
    s.interval = 600;
    s.timer = false;
    s.bcolor = 0x00FF8000;
    lists::WriteSlideSettings(s);
    // Colours are stored as decimal text: 0x00FF8000 is 16744448.
    EXPECT_EQ(platform::ProfileGetString("SLIDSHOW", "bcolor", ""), "16744448");
    EXPECT_EQ(platform::ProfileGetString("SLIDSHOW", "AutoDisp", ""), "0");
    const lists::SlideSettings back = lists::ReadSlideSettings(7);
    EXPECT_TRUE(back.endless);
    EXPECT_EQ(back.interval, 600);
    EXPECT_FALSE(back.timer);
    EXPECT_EQ(back.bcolor, 0x00FF8000u);
    platform::ProfileWriteInt("SLIDSHOW", "DispTime", 0);
    // A stored 0 is raised to 1 on reading, so a hand-edited profile can't give a zero interval;
    // the upper bound is 600.
    EXPECT_EQ(lists::ReadSlideSettings(7).interval, 1);
    EXPECT_EQ(lists::ClampSlideInterval(601), 600);
}

}  // namespace
