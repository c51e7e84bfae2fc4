/*
 * Plays a list of pictures full screen and offers the dialog that sets up such a show. The dialog
 * edits one settings object through its controls and hands it, with the entries read from the
 * list, to a show window. There each timer tick or click asks the course object for a step, and
 * one function turns that step into drawing, ending or nothing. Drawing composes the picture into
 * an off-screen frame, taking it from a background worker when that prepared the right one, and
 * the next is then started. The UI thread alone touches the window's members; the worker gets
 * copies.
 */
#include "app/lists/slide_show_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <chrono>

#include "app/main_window/display_colour.h"
#include "app/main_window/ui_support.h"
#include "formats/covering_load.h"
#include "formats/dispatch.h"
#include "formats/jpeg.h"
#include "image/image_record.h"
#include "lists/list_files.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/qt/font_families.h"

namespace app {

namespace {

// The low byte is red, then green, then blue: 0xFF8000 gives red 0, green 0x80, blue 0xFF.
QColor FromColorRef(std::uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// A steady clock does not jump when the system time is changed, so slide intervals stay true.
std::int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Nearest-pixel scaling of the record into dest (what a plain colour-on-
// colour stretch does), rows straight from the record's buffer.
QImage ScaleRecord(const image::ImageRecord& rec, int dw, int dh) {
    QImage out(dw, dh, QImage::Format_RGB32);
    // A size that cannot be allocated gives a null image, which the caller reads as a failed
    // picture.
    if (out.isNull()) return out;
    platform::MemLockGuard<std::uint8_t> px(rec.pixels);
    if (!px) return QImage();
    std::vector<int> cols(static_cast<std::size_t>(dw));
    // The source column of each output column is worked out once for all rows. With 100 source
    // pixels on 40, x = 39 gives 3900 / 40 = 97, so the result stays below the source width. The
    // product is taken in 64 bits so that it cannot overflow.
    for (int x = 0; x < dw; ++x) cols[std::size_t(x)] = int(std::int64_t(x) * rec.width / dw);
    for (int y = 0; y < dh; ++y) {
        const int sy = int(std::int64_t(y) * rec.height / dh);
        const std::uint8_t* src = px.get() + image::PixelOffset(rec, 0, sy);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < dw; ++x) {
            // Source pixels are three bytes with blue first, hence the reversed indices.
            const std::uint8_t* p = src + 3 * cols[std::size_t(x)];
            dst[x] = qRgb(p[2], p[1], p[0]);
        }
    }
    return out;
}

}  // namespace

// Touches no window state, so it can run on the worker or directly in Draw. A failed load still
// returns its messages, with ok left false.
SlidePicture PrepareSlide(const std::string& path, const lists::SlideLayout& layout, bool ownSize) {
    SlidePicture pic;
    platform::MessageCollector collect;
    // Declared after the collector it points to, so it is destroyed first.
    platform::ThreadMessageSink toCollect(&collect);
    image::ImageRecord rec;
    image::Metadata md;
    int fw = 0, fh = 0;
    bool loaded = false;
    int jw = 0, jh = 0;
    // The size is read before decoding because the loader needs the destination to choose how much
    // to decode. A JPEG whose size cannot be read takes the ordinary full load below.
    if (formats::FormatOfPath(path) == "JPEG" && formats::ReadJpegSize(path, jw, jh)) {
        const lists::Rect d = lists::SlideDestination(layout, jw, jh, ownSize);
        loaded = formats::LoadImageCovering(path, rec, d.w, d.h, &fw, &fh, &md);
    } else {
        loaded = formats::LoadImage(path, rec, false, nullptr, &md);
        fw = rec.width;
        fh = rec.height;
    }
    if (loaded) {
        // The destination is computed from fw and fh, not from the record, since a covering load
        // may hold fewer pixels than the file.
        pic.dest = lists::SlideDestination(layout, fw, fh, ownSize);
        pic.decodedWidth = rec.width;
        pic.decodedHeight = rec.height;
        // An empty destination leaves the image null, and ok then becomes false as for a failed
        // load.
        if (pic.dest.w > 0 && pic.dest.h > 0) pic.image = ScaleRecord(rec, pic.dest.w, pic.dest.h);
        pic.ok = !pic.image.isNull();
        pic.icc = std::move(md.icc);
    }
    image::ClearImage(rec);
    pic.messages = std::move(collect.messages);
    return pic;
}

// entries_ must stay declared before show_: members are initialised in that order, and show_ takes
// its count from entries_ and looks files up in it by index.
CSlideShowWindow::CSlideShowWindow(QWidget* parent, const lists::SlideSettings& s,
                                   std::vector<std::string> entries, const QRect& screen)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Window),
      s_(s),
      entries_(std::move(entries)),
      layout_(lists::MakeSlideLayout(screen.width(), screen.height())),
      show_(s_, int(entries_.size()),
            [this](int k) { return platform::FileExists(entries_[std::size_t(k)]); }) {
    // A replacement clock has to be set before the window is first shown, because Begin already
    // reads it.
    clock = SteadyMs;
    setGeometry(screen);
    setCursor(Qt::BlankCursor);
    setMouseTracking(true);
    // Filled at once, so a paint that comes before the first slide shows the background colour.
    frame_ = QImage(screen.size(), QImage::Format_RGB32);
    frame_.fill(FromColorRef(s_.bcolor));
    static const QString family =
        platform::qt::InstalledFamilyForFace("ＭＳ Ｐゴシック", 0x02 /* variable pitch */);
    font_ = QFont(family);
    // One thirtieth of the layout height, 36 pixels for 1080; the lower bound of 1 keeps the size
    // valid for Qt.
    font_.setPixelSize(std::max(layout_.H / 30, 1));
    font_.setWeight(QFont::Light);
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    // The slide in sight is shown again in the monitor's new colours; the
    // next ones are converted to them anyway.
    connect(&app::DisplayColour::Instance().Notifier(), &app::MonitorNotifier::monitorsChanged,
            this, [this] {
                // Draw fetches the picture anew, because last_.image is already converted to the
                // old colours and its profile has been cleared.
                if (shown_ >= 0 && !ended_ && last_.ok) Draw(shown_);
            });
}

CSlideShowWindow::~CSlideShowWindow() {
    timer_.stop();
    // A worker cannot be cancelled, so closing in the middle of a decode waits for it to finish.
    if (pending_.valid()) pending_.wait();
}

void CSlideShowWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!begun_) Begin();
}

// Runs once, however often the window is shown. In manual mode the timer is never started, so only
// input moves the show on.
void CSlideShowWindow::Begin() {
    if (begun_) return;
    begun_ = true;
    Apply(show_.Start(clock()));
    if (s_.timer) timer_.start();
    // After a first step that drew, the next picture is already pending and this call returns at
    // once.
    PrepareAhead();
}

// The course gets the time, not a count of ticks, so late or merged ticks do not stretch an
// interval.
void CSlideShowWindow::Tick() { Apply(show_.Tick(clock())); }

void CSlideShowWindow::Click(bool left, bool ctrl) { Apply(show_.Click(left, ctrl)); }

void CSlideShowWindow::Apply(const lists::SlideShow::Step& step) {
    switch (step.kind) {
        case lists::SlideShow::Kind::None:
            return;
        case lists::SlideShow::Kind::End:
            End();
            return;
        case lists::SlideShow::Kind::Draw:
            Draw(step.index);
            // Must follow Draw, which takes the finished picture out of pending_ before a new
            // worker is stored there.
            PrepareAhead();
            return;
    }
}

// A negative index means there is nothing to prepare, and an index already pending is not started
// twice. If the user turned back, the picture pending for the other direction is waited for and
// dropped.
void CSlideShowWindow::PrepareAhead() {
    const int next = show_.Upcoming();
    if (next < 0 || next == pendingIndex_) return;
    if (pending_.valid()) pending_.wait();  // one worker at a time
    pendingIndex_ = next;
    // std::async copies the path and layout, so the worker never reads the window's members. The
    // explicit async policy forces a thread; a deferred task would only decode when Draw asks for
    // it.
    pending_ = std::async(std::launch::async, PrepareSlide, entries_[std::size_t(next)], layout_,
                          s_.ownSize);
}

void CSlideShowWindow::Draw(int index) {
    if (index == pendingIndex_ && pending_.valid()) {
        // Blocks until the worker is done and leaves pending_ invalid; the index is reset with it
        // so that the same picture can be prepared again later.
        last_ = pending_.get();
        pendingIndex_ = -1;
    } else {
        // Reached on a jump to a picture that was not prepared; it decodes on the UI thread and
        // leaves the pending one alone.
        last_ = PrepareSlide(entries_[std::size_t(index)], layout_, s_.ownSize);
    }
    // Shown before frame_ is touched, so the previous slide is still the one in the frame.
    for (const platform::Message& m : last_.messages)
        platform::ShowMessage(m.text, m.caption, m.buttons, m.icon);
    // Set for a failed picture too, which is why the monitor handler also checks last_.ok.
    shown_ = index;
    if (last_.ok) {
        // Once per slide, to the colours of the monitor the show is on.
        const app::DisplayTransform t =
            app::DisplayColour::Instance().For(last_.icc, screen(), entries_[std::size_t(index)]);
        if (t) app::ConvertImage(*t, last_.image);
        last_.icc.clear();
    }
    QPainter p(&frame_);
    // Clears the previous slide and the margins; a failed picture leaves plain background, with
    // its caption if captions are on.
    p.fillRect(frame_.rect(), FromColorRef(s_.bcolor));
    if (last_.ok) p.drawImage(QPoint(last_.dest.x, last_.dest.y), last_.image);
    if (s_.fileDisp) {
        const QString text = Q(lists::SlideCaption(entries_[std::size_t(index)]));
        p.setFont(font_);
        // The text is aligned to the bottom right of a rectangle from the origin, so for 1920 ×
        // 1080 it ends at 1917, 1070.
        const int x = layout_.W - 3, y = layout_.H - 10;
        auto at = [&](int px, int py) {
            p.drawText(QRect(0, 0, px, py), Qt::AlignRight | Qt::AlignBottom, text);
        };
        p.setPen(Qt::white);
        // Eight white copies, each one pixel off, make an outline that keeps the grey text legible
        // on light and dark pictures.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy) at(x + dx, y + dy);
        p.setPen(QColor(0x64, 0x64, 0x64));
        at(x, y);
    }
    p.end();
    update();
}

void CSlideShowWindow::End() {
    // Keys and steps of the course can both lead here; only the first call closes the window.
    if (ended_) return;
    ended_ = true;
    timer_.stop();
    unsetCursor();
    accept();
}

// Copies the finished frame, so a repaint never decodes or scales.
void CSlideShowWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(QPoint(0, 0), frame_);
}

void CSlideShowWindow::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        Click(true, (e->modifiers() & Qt::ControlModifier) != 0);
    else if (e->button() == Qt::RightButton)
        Click(false, false);
}

void CSlideShowWindow::mouseMoveEvent(QMouseEvent*) {
    // The check keeps the pointer visible once End has restored it.
    if (!ended_) setCursor(Qt::BlankCursor);
}

// Escape is handled here in every case, since QDialog would otherwise reject and close the window
// even while the last picture holds.
void CSlideShowWindow::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // While the last picture holds, the show takes no input.
            if (!show_.Holding()) End();
            return;
        default:
            QDialog::keyPressEvent(e);
    }
}

CSlideShowDialog::CSlideShowDialog(QWidget* parent, int n, int listInterval)
    : QDialog(parent), s_(lists::ReadSlideSettings(listInterval)), n_(n) {
    setWindowTitle(QStringLiteral("スライドショー設定"));
    endless_ = new QCheckBox(QStringLiteral("エンドレス再生"), this);
    fileDisp_ = new QCheckBox(QStringLiteral("ファイル名表示"), this);
    ownSize_ = new QCheckBox(QStringLiteral("原画の大きさで表示"), this);
    timer_ = new QRadioButton(QStringLiteral("タイマー自動再生"), this);
    manual_ = new QRadioButton(QStringLiteral("手動再生"), this);
    interval_ = new QSpinBox(this);
    // Wider than the allowed range so that a typed 0 or 9999 can be
    // rewritten to the nearest allowed value.
    interval_->setRange(0, 99999);
    sample_ = new QLabel(this);
    sample_->setFixedSize(40, 20);
    sample_->setAutoFillBackground(true);
    auto* colour = new QPushButton(QStringLiteral("背景色の選択"), this);
    auto* start = new QPushButton(QStringLiteral("ｽﾗｲﾄﾞｼｮｰ開始"), this);
    auto* back = new QPushButton(QStringLiteral("戻る"), this);
    start->setDefault(true);

    auto* v = new QVBoxLayout(this);
    v->addWidget(endless_);
    v->addWidget(fileDisp_);
    v->addWidget(ownSize_);
    v->addWidget(timer_);
    v->addWidget(manual_);
    auto* iv = new QHBoxLayout;
    iv->addWidget(new QLabel(QStringLiteral("タイマー自動再生間隔"), this));
    iv->addWidget(interval_);
    iv->addWidget(new QLabel(QStringLiteral("秒間隔"), this));
    v->addLayout(iv);
    auto* cv = new QHBoxLayout;
    cv->addWidget(colour);
    cv->addWidget(sample_);
    cv->addStretch();
    v->addLayout(cv);
    auto* help = new QGroupBox(QStringLiteral("基本操作説明"), this);
    auto* hv = new QVBoxLayout(help);
    hv->addWidget(new QLabel(
        QStringLiteral("自動再生にした場合マウスの左ボタンか\nEnterｷｰで中止します。"), help));
    hv->addWidget(new QLabel(QStringLiteral("手動再生の場合ﾏｳｽの左ボタンで次の\n画像に進みます。ｺ"
                                            "ﾝﾄﾛｰﾙｷｰを押しながら\nﾏｳｽの左ﾎﾞﾀﾝで１枚前に戻ります。\n"
                                            "ﾏｳｽの右ﾎﾞﾀﾝかEnterｷｰで中止します。\nまた，ｴﾝﾄﾞﾚｽ再生"
                                            "は出来ません。"),
                             help));
    v->addWidget(help);
    auto* bv = new QHBoxLayout;
    bv->addStretch();
    bv->addWidget(start);
    bv->addWidget(back);
    v->addLayout(bv);

    // The controls are filled before the signals are connected, so loading the settings runs no
    // handler; the two calls below bring the dependent state up to date instead.
    endless_->setChecked(s_.endless);
    fileDisp_->setChecked(s_.fileDisp);
    ownSize_->setChecked(s_.ownSize);
    (s_.timer ? timer_ : manual_)->setChecked(true);
    interval_->setValue(s_.interval);
    ModeChanged();
    PaintSample();

    connect(endless_, &QCheckBox::toggled, this, [this](bool on) { s_.endless = on; });
    connect(fileDisp_, &QCheckBox::toggled, this, [this](bool on) { s_.fileDisp = on; });
    connect(ownSize_, &QCheckBox::toggled, this, [this](bool on) { s_.ownSize = on; });
    // One connection covers both modes, because sibling radio buttons exclude each other and
    // timer_ toggles with either choice.
    connect(timer_, &QRadioButton::toggled, this, [this] { ModeChanged(); });
    connect(interval_, &QSpinBox::valueChanged, this, [this](int sec) {
        const int kept = lists::ClampSlideInterval(sec);
        // Sets off this handler again with the allowed value, which then needs no correction.
        if (kept != sec) interval_->setValue(kept);  // the field is rewritten
        s_.interval = kept;
    });
    connect(colour, &QPushButton::clicked, this, [this] { ChooseColour(); });
    connect(start, &QPushButton::clicked, this, [this] { StartShow(); });
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

// Switching to manual only disables the two timer controls; their values stay in s_ for the next
// change back.
void CSlideShowDialog::ModeChanged() {
    s_.timer = timer_->isChecked();
    endless_->setEnabled(s_.timer);
    interval_->setEnabled(s_.timer);
}

void CSlideShowDialog::PaintSample() {
    QPalette pal = sample_->palette();
    pal.setColor(QPalette::Window, FromColorRef(s_.bcolor));
    sample_->setPalette(pal);
    sample_->update();
}

void CSlideShowDialog::ChooseColour() {
    std::uint32_t c = s_.bcolor;
    bool ok = false;
    if (chooseColour) {
        ok = chooseColour(c);
    } else {
        const QColor q = QColorDialog::getColor(FromColorRef(c), this);
        ok = q.isValid();
        // Packs red lowest, the inverse of FromColorRef: red 0x12, green 0x34, blue 0x56 become
        // 0x563412.
        if (ok)
            c = std::uint32_t(q.red()) | std::uint32_t(q.green()) << 8 |
                std::uint32_t(q.blue()) << 16;
    }
    if (!ok) return;
    s_.bcolor = c & 0xFFFFFFu;
    PaintSample();
}

void CSlideShowDialog::StartShow() {
    std::vector<std::string> entries;
    for (int k = 0; k < n_; ++k) entries.push_back(lists::GetListEntry(k));
    // The parent's screen is preferred, as the dialog may have been moved to another monitor.
    const QWidget* on = parentWidget() ? parentWidget() : this;
    const QScreen* screen = on->screen() ? on->screen() : QGuiApplication::primaryScreen();
    const QRect geometry = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // Lives on the stack for one run; leaving the function destroys it, which waits for a running
    // worker.
    CSlideShowWindow show(this, s_, std::move(entries), geometry);
    if (runShow) {
        runShow(show);
        return;
    }
    show.exec();
}

// Accept, reject and the close button all pass through here, so the settings are stored whatever
// the result; there is no way to leave and discard them.
void CSlideShowDialog::done(int r) {
    lists::WriteSlideSettings(s_);
    QDialog::done(r);
}

}  // namespace app
