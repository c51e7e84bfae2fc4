// The style-specified pages on the raster page: the layouts' edge cases read
// from what was drawn where, and every combination of the style fields on
// A4 both ways and on a postcard, each kept inside the page with its parts
// apart and the month shown, its era and its schedule as they were.
#include "printing/calendar/style_page.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/document.h"
#include "platform/sjis.h"
#include "printing/calendar/calendar_date.h"
#include "printing/qt/font_map.h"
#include "printing/qt/raster_device.h"
#include "tests/printing/printing_test_util.h"
#include "tests/support/test_env.h"

using namespace printing;

namespace {

// A raster page that remembers every text with its place, colour,
// alignment and font height.
class Recorder : public RasterDevice {
  public:
    using RasterDevice::RasterDevice;
    struct Text {
        int x, y;
        std::string text;
        Colour colour;
        unsigned align;
        int height;
    };
    std::vector<Text> texts;
    void SelectFont(const LOGFONTA& f) override {
        height_ = f.lfHeight;
        RasterDevice::SelectFont(f);
    }
    Colour SetTextColor(Colour c) override {
        colour_ = c;
        return RasterDevice::SetTextColor(c);
    }
    unsigned SetTextAlign(unsigned a) override {
        align_ = a;
        return RasterDevice::SetTextAlign(a);
    }
    bool TextOut(int x, int y, const std::string& t) override {
        texts.push_back({x, y, t, colour_, align_, height_});
        return RasterDevice::TextOut(x, y, t);
    }
    // A line drawn into a box is recorded at the reference point TextOut
    // would have had: the box's centre or left, its bottom or top.
    int DrawText(const std::string& t, Rect& r, unsigned format) override {
        if (!(format & DT_CALCRECT)) {
            const bool centre = format & DT_CENTER, bottom = format & DT_BOTTOM;
            texts.push_back(
                {centre ? (r.left + r.right) / 2 : r.left, bottom ? r.bottom : r.top, t, colour_,
                 (centre ? TA_CENTER : TA_LEFT) | (bottom ? TA_BOTTOM : TA_TOP), height_});
        }
        return RasterDevice::DrawText(t, r, format);
    }
    // Texts not drawn in white (the halos), in order.
    std::vector<Text> Shown() const {
        std::vector<Text> out;
        for (const Text& t : texts)
            if (t.colour != 0xFFFFFF) out.push_back(t);
        return out;
    }

  private:
    int height_ = 0;
    Colour colour_ = 0;
    unsigned align_ = 0;
};

// Half-open rectangles of page pixels.
bool Meet(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
Rect Union(const Rect& a, const Rect& b) {
    if (a.Width() <= 0 || a.Height() <= 0) return b;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}
std::string RectText(const Rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// Everything drawn lands `kMargin` pixels in from the top-left corner of a
// larger raster page, so that drawing beyond the page shows as ink in the
// margin. With `parts` set, the ink of every text and of every line (with
// its pen's width) is added to the part being drawn, the last one listed. A
// text's ink is the tight box of its glyphs within its cell: the layout
// places cells edge to edge, and an antialiased outline that overshoots its
// cell by a pixel is the font's, not the layout's. White texts are the
// halos that keep a text readable over the picture: they spread a few pixels
// past their text by design and leave no ink on paper, so they are left out.
constexpr int kMargin = 120;
class Shifted : public RasterDevice {
  public:
    Shifted(int w, int h) : RasterDevice(w + 2 * kMargin, h + 2 * kMargin), w_(w), h_(h) {}
    const StyleParts* parts = nullptr;
    std::vector<Rect> reach;  // per part, in page pixels
    unsigned SetTextAlign(unsigned a) override {
        align_ = a;
        return RasterDevice::SetTextAlign(a);
    }
    Pen SelectPen(const Pen& p) override {
        penWidth_ = std::max(1, p.width);
        return RasterDevice::SelectPen(p);
    }
    int HorzRes() const override { return w_; }
    int VertRes() const override { return h_; }
    int StretchDIBits(int x, int y, int w, int h, int xs, int ys, int ws, int hs,
                      const std::uint8_t* bits, std::size_t n,
                      const image::BitmapInfoHeader& hd) override {
        return RasterDevice::StretchDIBits(x + kMargin, y + kMargin, w, h, xs, ys, ws, hs, bits, n,
                                           hd);
    }
    Colour SetTextColor(Colour c) override {
        colour_ = c & 0xFFFFFF;
        return RasterDevice::SetTextColor(c);
    }
    bool TextOut(int x, int y, const std::string& t) override {
        if (parts && colour_ != 0xFFFFFF) {
            // Placed as the painter device places it: the cell by the
            // alignment, the glyphs on the cell's baseline.
            const QFontMetrics fm(font_, const_cast<QImage*>(&Image()));
            const QString s = QString::fromUtf8(t);
            const int w = fm.horizontalAdvance(s);
            double left = x, top = y;
            if ((align_ & TA_CENTER) == TA_CENTER)
                left -= w / 2.0;
            else if (align_ & TA_RIGHT)
                left -= w;
            if (align_ & TA_BOTTOM) top -= fm.height();
            const QRect g = fm.tightBoundingRect(s);
            const int cl = int(std::floor(left)), ct = int(top);
            const int gl = cl + g.left(), gt = ct + fm.ascent() + g.top();
            const Rect ink{std::max(gl, cl), std::max(gt, ct), std::min(gl + g.width() + 1, cl + w),
                           std::min(gt + g.height(), ct + fm.height())};
            if (!g.isEmpty() && ink.Width() > 0 && ink.Height() > 0) Reach(ink);
        }
        return RasterDevice::TextOut(x + kMargin, y + kMargin, t);
    }
    // A height of 0 would ask for the device's default size, not a small one.
    void SelectFont(const LOGFONTA& f) override {
        if (f.lfHeight == 0) ++zeroHeights;
        if (parts) font_ = MakeQFont(f, &Image());
        RasterDevice::SelectFont(f);
    }
    int zeroHeights = 0;
    int DrawText(const std::string& t, Rect& r, unsigned f) override {
        Rect s{r.left + kMargin, r.top + kMargin, r.right + kMargin, r.bottom + kMargin};
        return RasterDevice::DrawText(t, s, f);
    }
    void MoveTo(int x, int y) override {
        at_ = {x, y};
        RasterDevice::MoveTo(x + kMargin, y + kMargin);
    }
    void LineTo(int x, int y) override {
        // A wide pen with round caps reaches half its width past the ends.
        const int half = penWidth_ / 2;
        Reach(Rect{std::min(at_.cx, x) - half, std::min(at_.cy, y) - half,
                   std::max(at_.cx, x) + half + 1, std::max(at_.cy, y) + half + 1});
        at_ = {x, y};
        RasterDevice::LineTo(x + kMargin, y + kMargin);
    }
    void Rectangle(int l, int t, int r, int b) override {
        RasterDevice::Rectangle(l + kMargin, t + kMargin, r + kMargin, b + kMargin);
    }
    void Ellipse(int l, int t, int r, int b) override {
        RasterDevice::Ellipse(l + kMargin, t + kMargin, r + kMargin, b + kMargin);
    }
    void RoundRect(int l, int t, int r, int b, int w, int h) override {
        RasterDevice::RoundRect(l + kMargin, t + kMargin, r + kMargin, b + kMargin, w, h);
    }
    // Pixels of ink outside the page.
    int InkOutside() const {
        if (std::getenv("MIRELL_INK_DEBUG")) {
            const QImage& img = Pages().empty() ? Image() : Pages().back();
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const bool inside =
                        x >= kMargin && x < kMargin + w_ && y >= kMargin && y < kMargin + h_;
                    if (!inside && (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                        std::fprintf(stderr, "ink at %d,%d\n", x - kMargin, y - kMargin);
                }
        }
        const QImage& img = Pages().empty() ? Image() : Pages().back();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const bool inside =
                    x >= kMargin && x < kMargin + w_ && y >= kMargin && y < kMargin + h_;
                if (!inside && (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
            }
        return n;
    }

  private:
    void Reach(const Rect& r) {
        if (!parts || parts->empty()) return;
        reach.resize(parts->size());
        reach.back() = Union(reach.back(), r);
    }
    int w_, h_;
    unsigned align_ = 0;
    Colour colour_ = 0;
    QFont font_;
    int penWidth_ = 1;
    Size at_;
};

// What must stay apart on a style page: the calendar's parts from each
// other, and from the picture unless the months are meant to be over it.
// Empty when nothing meets; else one line per meeting pair.
std::string Overlaps(const StyleParts& parts, const std::vector<Rect>& reach, bool overPicture) {
    auto name = [&](std::size_t i) {
        static const char* kNames[] = {"picture",   "title",   "month", "strip",
                                       "neighbour", "heading", "days"};
        return std::string(kNames[int(parts[i].kind)]) +
               (parts[i].month ? " " + std::to_string(parts[i].month) : "");
    };
    auto inkOf = [&](std::size_t i) { return i < reach.size() ? reach[i] : Rect{}; };
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            const bool pi = parts[i].kind == StylePart::Kind::Picture;
            const bool pj = parts[j].kind == StylePart::Kind::Picture;
            if (pi && pj) continue;
            if ((pi || pj) && overPicture) continue;
            // The picture is what was printed; a part is what it drew.
            const Rect a = pi ? parts[i].area : inkOf(i), b = pj ? parts[j].area : inkOf(j);
            if (a.Width() > 0 && a.Height() > 0 && b.Width() > 0 && b.Height() > 0 && Meet(a, b))
                out += name(i) + " " + RectText(a) + " meets " + name(j) + " " + RectText(b) + "\n";
        }
    return out;
}

class StylePages : public testenv::MirellTest {
  protected:
    void SetUp() override {
        MirellTest::SetUp();
        printtest::EnsureQtApp();
        state.settings.kind = 5;
        Show(2026, 12);
        testenv::MakeImage(picture, 300, 200, [](int x, int) {
            return x < 150 ? MakeRgb(255, 0, 0) : MakeRgb(0, 0, 255);
        });
        in.picture = &picture;
    }
    void TearDown() override {
        image::ClearImage(picture);
        MirellTest::TearDown();
    }
    void Show(int year, int month) {
        state.settings.year = year;
        state.settings.month = month;
        state.UpdateEra();
    }
    // Month numbers drawn in the title font at `height`, left to right then
    // top to bottom as drawn.
    static std::vector<std::string> MonthNumbers(const Recorder& d, int height) {
        std::vector<std::string> out;
        for (const auto& t : d.Shown())
            if (t.height == height && t.text.find_first_not_of("0123456789") == std::string::npos)
                out.push_back(t.text);
        return out;
    }
    static void Note(ScheduleEntry& e, const char* utf8) {
        platform::PutSjisField(e.note, sizeof e.note, utf8);
        e.hasText = 1;
    }

    CalendarState state;
    image::ImageRecord picture;
    CalendarPageInput in;
};

// An A4 page at 100 dpi: 827 × 1169.
TEST_F(StylePages, TwelveMonthsBelowThePictureOnAPortraitPage) {
    state.settings.monthsPerPage = 3;
    const StyleAreas a = StyleLayout(state.settings, 827, 1169);
    // g = 2 × (int)(827 / 6 × 0.6) = 2 × 82; the block spans the width.
    EXPECT_EQ(a.block, (Rect{0, 1005, 827, 1169}));
    EXPECT_EQ(a.image, (Rect{0, 0, 827, 1005}));
    Recorder d(827, 1169);
    ASSERT_TRUE(StylePage(d, 827, 1169, state, in));
    // Title band of 164 × 0.2 = 32, left-aligned at the block's corner.
    const auto shown = d.Shown();
    auto title = std::find_if(shown.begin(), shown.end(),
                              [](const auto& t) { return t.text == "     2026年　カレンダー"; });
    ASSERT_NE(title, shown.end());
    EXPECT_EQ(title->x, 0);
    EXPECT_EQ(title->y, 1005);
    EXPECT_EQ(title->height, 32);
    // Two rows of 66: the month numbers in a font of (int)(66 / 13 × 7 × 0.7) = 24.
    EXPECT_EQ(MonthNumbers(d, 24), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8",
                                                             "9", "10", "11", "12"}));
    for (const auto& t : shown)
        if (t.height == 24 && t.text == "1") EXPECT_EQ(t.y, 1037);
    for (const auto& t : shown)
        if (t.height == 24 && t.text == "7") EXPECT_EQ(t.y, 1103);
    EXPECT_EQ(state.settings.month, 12);
}

TEST_F(StylePages, SixMonthsFollowTheHalfOfTheYearShown) {
    state.settings.monthsPerPage = 2;
    for (auto [month, first] :
         {std::pair{7, 7}, std::pair{6, 1}, std::pair{12, 7}, std::pair{1, 1}}) {
        Show(2027, month);
        Recorder d(827, 1169);
        ASSERT_TRUE(StylePage(d, 827, 1169, state, in));
        // Block 827 wide, g = (int)(137 × 0.6) = 82; numbers (int)(66 / 13 × 7 × 0.7) ...
        // the block's rows are 82 − 16 = 66 high: font (int)(5 × 7 × 0.7) = 24.
        std::vector<std::string> want;
        for (int m = first; m < first + 6; ++m) want.push_back(std::to_string(m));
        EXPECT_EQ(MonthNumbers(d, 24), want) << month;
        EXPECT_EQ(state.settings.month, month);
    }
}

TEST_F(StylePages, TwoMonthsInDecemberCarryTheirOwnNotesAndHolidays) {
    state.settings.monthsPerPage = 1;
    MonthSchedule january;
    Note(january.days[19].thisMonth, "新年会");
    ASSERT_TRUE(SaveMonthSchedule(january, 2027, 1));
    Note(state.schedule.days[24].thisMonth, "聖夜");
    const MonthSchedule before = state.schedule;
    Recorder d(827, 1169);
    ASSERT_TRUE(StylePage(d, 827, 1169, state, in));
    const auto shown = d.Shown();
    auto find = [&](const std::string& s, bool right) {
        return std::find_if(shown.begin(), shown.end(),
                            [&](const auto& t) { return t.text == s && (t.x > 827 / 2) == right; });
    };
    EXPECT_NE(find("聖夜", false), shown.end());
    EXPECT_NE(find("新年会", true), shown.end());
    EXPECT_EQ(find("新年会", false), shown.end());
    EXPECT_NE(find("2026年", false), shown.end());
    EXPECT_NE(find("2027年", true), shown.end());
    // 11 January 2027 (成人の日) red on the right, 11 December on the left not.
    auto jan11 = find("11", true), dec11 = find("11", false);
    ASSERT_NE(jan11, shown.end());
    ASSERT_NE(dec11, shown.end());
    EXPECT_EQ(jan11->colour, kCalendarRed);
    EXPECT_EQ(dec11->colour, 0u);
    EXPECT_EQ(state.settings.year, 2026);
    EXPECT_EQ(state.settings.month, 12);
    EXPECT_EQ(std::memcmp(&state.schedule, &before, sizeof before), 0);
    MonthSchedule saved;
    LoadMonthSchedule(saved, 2026, 12);
    EXPECT_EQ(saved.days[24].thisMonth.NoteUtf8(), "聖夜");
}

TEST_F(StylePages, DatesOverThePictureInTheBottomRightCorner) {
    state.settings.datesOverImage = 1;
    state.settings.datesOverImagePosition = 3;
    Recorder d(827, 1169);
    ASSERT_TRUE(StylePage(d, 827, 1169, state, in));
    // The 3:2 picture fills the width: 827 × 551 from y = 309; e = 551 / 30 = 18;
    // f = 791, block 395 × 256 at (414, 586) .. (809, 842); its grid from
    // m = 414 + 98 = 512, the number right-aligned at 512 − 297 / 20 = 498.
    const auto shown = d.Shown();
    auto number = std::find_if(shown.begin(), shown.end(), [](const auto& t) {
        return t.text == "12" && (t.align & TA_CENTER) == TA_RIGHT;
    });
    ASSERT_NE(number, shown.end());
    EXPECT_EQ(number->x, 498);
    EXPECT_EQ(number->y, 586);
    EXPECT_EQ(number->colour, 0x808080u);
    int right = 0, bottom = 0, left = 827;
    for (const auto& t : shown) {
        if (t.text == "12" && t.x == 498) continue;
        if (t.text.find("年") != std::string::npos) continue;
        left = std::min(left, t.x);
        right = std::max(right, t.x);
        bottom = std::max(bottom, t.y);
    }
    EXPECT_GE(left, 512);
    EXPECT_LE(right, 809);
    EXPECT_LE(bottom, 842);
    EXPECT_GT(right, 809 - 297 / 7);  // Saturday's column reaches the block's right
    // Halos in white before each text, none in the preview.
    EXPECT_GT(d.texts.size(), shown.size() * 10);
    state.preview = true;
    Recorder p(827, 1169);
    StylePage(p, 827, 1169, state, in);
    EXPECT_EQ(p.texts.size(), p.Shown().size());
    EXPECT_TRUE(p.Pages().empty());
}

TEST_F(StylePages, DeskCalendarForJanuaryShowsDecemberAndFebruary) {
    Show(2027, 1);
    state.settings.deskCalendar = 1;
    for (int style : {0, 1, 2}) {
        state.settings.deskCalendarStyle = style;
        Recorder d(1169, 827);
        ASSERT_TRUE(StylePage(d, 1169, 827, state, in));
        std::vector<std::string> grey;
        for (const auto& t : d.Shown())
            if (t.colour == 0xC0C0C0) grey.push_back(t.text);
        EXPECT_EQ(grey, (std::vector<std::string>{"12", "2"})) << style;
        EXPECT_EQ(state.settings.year, 2027);
        EXPECT_EQ(state.settings.month, 1);
        EXPECT_EQ(state.eraName, "令和");
    }
}

struct Page {
    const char* name;
    int w, h;
};

// Every combination the style dialog lets through, on every page: nothing
// leaves the page, and no part draws over another (nor over the picture,
// unless the months are meant to go over it).
TEST_F(StylePages, EveryCombinationStaysOnThePageAndRestoresTheMonth) {
    struct Fields {
        int months, over, position, oneRow, desk, style;
    };
    std::vector<Fields> all;
    for (int m = 0; m < 4; ++m)
        for (int over = 0; over < 2; ++over)
            for (int pos = 0; pos < (over ? 4 : 1); ++pos)
                for (int row = 0; row < (m <= 1 ? 2 : 1); ++row)
                    all.push_back({m, over, pos, row, 0, 0});
    for (int style = 0; style < 3; ++style) all.push_back({0, 0, 0, 0, 1, style});
    const Page pages[] = {{"A4 portrait", 827, 1169},
                          {"A4 landscape", 1169, 827},
                          {"postcard at 60 dpi", 236, 349},
                          {"tiny", 24, 31}};
    Show(2026, 12);
    Note(state.schedule.days[2].everyYear, "記念日");
    const MonthSchedule before = state.schedule;
    // Pictures: ordinary, extreme both ways, none.
    image::ImageRecord tall, wide;
    testenv::MakeImage(
        tall, 1, 400, [](int, int) { return MakeRgb(0, 128, 0); }, false);
    testenv::MakeImage(
        wide, 400, 1, [](int, int) { return MakeRgb(0, 128, 0); }, false);
    const image::ImageRecord* pictures[] = {&picture, &tall, &wide, nullptr};
    int checked = 0;
    for (const Page& pg : pages)
        for (const Fields& f : all)
            for (const image::ImageRecord* pic : pictures) {
                if (pic != &picture && pg.w < 100) continue;
                state.settings.monthsPerPage = f.months;
                state.settings.datesOverImage = f.over;
                state.settings.datesOverImagePosition = f.position;
                state.settings.datesInOneRow = f.oneRow;
                state.settings.deskCalendar = f.desk;
                state.settings.deskCalendarStyle = f.style;
                CalendarPageInput input;
                input.picture = pic;
                Shifted d(pg.w, pg.h);
                StyleParts parts;
                d.parts = &parts;
                ASSERT_TRUE(StylePage(d, pg.w, pg.h, state, input, &parts));
                const std::string what =
                    std::string(pg.name) + " months " + std::to_string(f.months) + " over " +
                    std::to_string(f.over) + "/" + std::to_string(f.position) + " row " +
                    std::to_string(f.oneRow) + " desk " + std::to_string(f.desk) + "/" +
                    std::to_string(f.style) + (pic ? " " + std::to_string(pic->width) : " none");
                EXPECT_EQ(d.InkOutside(), 0) << what;
                EXPECT_FALSE(parts.empty()) << what;
                // The desk calendar's 32 rows of days need a pixel each, and
                // pageW / 40 is its gap before the picture: on the tiny page
                // its 1-pixel texts can only lie over one another.
                if (!f.desk || pg.w >= 40)
                    EXPECT_EQ(Overlaps(parts, d.reach, f.over != 0), "") << what;
                EXPECT_EQ(d.zeroHeights, 0) << what;
                EXPECT_EQ(d.Pages().size(), 1u) << what;
                EXPECT_EQ(state.settings.year, 2026) << what;
                EXPECT_EQ(state.settings.month, 12) << what;
                EXPECT_EQ(state.eraName, "令和") << what;
                EXPECT_EQ(std::memcmp(&state.schedule, &before, sizeof before), 0) << what;
                ++checked;
            }
    EXPECT_GT(checked, 300);
    image::ClearImage(tall);
    image::ClearImage(wide);
}

struct EnablingCase {
    StyleFields in;
    bool desk, over, positions, oneRow, styles;
    int deskAfter;
    const char* why;
};

TEST(StyleDialogEnabling, FollowsTheRulesInOrder) {
    const EnablingCase cases[] = {
        {{0, 0, 0, 0, 0, 0}, true, true, false, true, false, 0, "one month, nothing set"},
        {{0, 1, 2, 0, 0, 0}, true, true, true, true, false, 0, "over the picture"},
        {{0, 0, 0, 1, 0, 0}, false, true, false, true, false, 0, "one row shuts out the desk"},
        {{0, 1, 0, 0, 1, 1}, true, false, false, false, true, 1, "desk shuts out the others"},
        {{1, 0, 0, 0, 0, 0}, false, true, false, true, false, 0, "two months"},
        {{2, 0, 0, 1, 0, 0}, false, true, false, false, false, 0, "six months: no single row"},
        {{3, 1, 3, 0, 1, 0}, false, true, true, false, false, 0, "a desk left over is cleared"},
    };
    for (EnablingCase c : cases) {
        const StyleEnabling e = StyleDialogEnabling(c.in);
        EXPECT_EQ(e.desk, c.desk) << c.why;
        EXPECT_EQ(e.overImage, c.over) << c.why;
        EXPECT_EQ(e.positions, c.positions) << c.why;
        EXPECT_EQ(e.oneRow, c.oneRow) << c.why;
        EXPECT_EQ(e.styles, c.styles) << c.why;
        EXPECT_EQ(c.in.deskCalendar, c.deskAfter) << c.why;
    }
}

TEST_F(StylePages, PreviewPageKeepsTheProportionCentred) {
    EXPECT_EQ(StylePreviewPage(200, 200, 4958, 7011), (Rect{29, 0, 170, 200}));
    EXPECT_EQ(StylePreviewPage(200, 200, 7011, 4958), (Rect{0, 29, 200, 170}));
    EXPECT_EQ(StylePreviewPage(200, 200, 0, 0), (Rect{}));
}

}  // namespace
