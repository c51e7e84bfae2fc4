/*
 * Shows the document's picture in a scroll area and turns mouse, wheel and key input into tool
 * calls, zoom steps and scrolling. Sizes, scroll positions and client points are kept in device
 * pixels, and conversion from Qt's logical units happens at the edges. Painting places the
 * picture, stores its origin in the document's image, and draws from an averaged, converted or
 * sampled cache; the mapping of mouse points relies on the origin that the last paint stored. A
 * new picture is laid out by a queued FirstDisplay after its first paint. While a picture is still
 * being read, `arrival_` takes over painting and holds back the tools and the zoom until
 * EndArrival.
 */
#include "app/main_window/view.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "app/main_window/cursor_info.h"
#include "app/main_window/display_colour.h"
#include "app/main_window/qt_display.h"
#include "app/main_window/ui_support.h"
#include "app/main_window/view_host.h"
#include "image/document.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "resources/commands.h"
#include "resources/menu.h"

using app::PicturePoint;
using app::Scaled;

namespace {

// A static inside the function exists from its first use, so the factory can be set before this
// file's own globals are initialised.
ImageListFactory& ListFactory() {
    static ImageListFactory f;
    return f;
}

// A stored grid step that is not in the list falls back to 1; a setting of 3, for example, gives
// 1.
int ValidGrid(int g) {
    for (int v : {1, 2, 4, 6, 8, 16, 32})
        if (g == v) return g;
    return 1;
}

// The fixed size serves when there is no screen at all, so callers need not handle an empty size.
QSize ScreenSize(const QWidget* w) {
    const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(1024, 768);
}

}  // namespace

void SetImageListFactory(ImageListFactory f) { ListFactory() = std::move(f); }

namespace {
// The view that last ran InitialUpdate. Its destructor clears the pointer, unless another view has
// taken the place by then.
CMirellView* g_listTarget = nullptr;
}

CMirellView* CMirellView::ListTarget() { return g_listTarget; }

// Forwards two kinds of message to the host: a chosen file, unless its path is empty, and the two
// image list commands. Anything else is dropped.
void CMirellView::ListWindowMessage(int message, int command, const QString& path) {
    if (message == cmd::kListOpenChosen) {
        if (host_ && !path.isEmpty()) host_->OpenDocumentFile(path);
    } else if (message == cmd::kListCommand) {
        if ((command == cmd::kShowImageList || command == cmd::kImageList) && host_)
            host_->OnCommand(command);
    }
}

CMirellView::CMirellView(CMirellDoc& doc, app::ViewHost* host, QWidget* parent)
    : QAbstractScrollArea(parent), doc_(doc), host_(host) {
    setFrameShape(QFrame::NoFrame);
    // With tracking on, moves arrive without a button held, which the tool cursors and the cursor
    // information need.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // Qt no longer clears the viewport before a paint, so paintEvent must fill the whole of it
    // first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    regionTools.region.grid = ValidGrid(platform::ReadSetting(platform::setting::kCursorStep));
    smooth_ = platform::ReadSetting(platform::setting::kSmoothDisplay);
    UpdateScrollBars();
    // The view is the receiver, so the connection ends with it and a later monitor change cannot
    // reach a destroyed view.
    connect(&app::DisplayColour::Instance().Notifier(), &app::MonitorNotifier::monitorsChanged,
            this, &CMirellView::RefreshColour);
}

CMirellView::~CMirellView() {
    if (g_listTarget == this) g_listTarget = nullptr;
    delete imageListWindow.data();
    if (cursorInfo_) {
        // The position has to be saved while the window still exists.
        cursorInfo_->SavePosition();
        delete cursorInfo_;
        cursorInfo_ = nullptr;
    }
    // The grid step and the cursor window's state are stored here, at the end; the smooth display
    // setting is stored at its toggle.
    platform::WriteSetting(platform::setting::kCursorStep, regionTools.region.grid);
    platform::WriteSetting(platform::setting::kCursorInfo, cursorInfoShown_);
    platform::WriteSetting(platform::setting::kDropFiles, 1);
}

bool CMirellView::HasPicture() const { return !doc_.image.Empty(); }

// ---------------------------------------------------------------- mapping

double CMirellView::DeviceScale() const {
    // Other methods divide by this scale, so a ratio that is not positive is replaced by 1.
    const double r = viewport()->devicePixelRatioF();
    return r > 0 ? r : 1.0;
}

// Fractions are cut off: 801 logical pixels at a scale of 1.25 make 1001.25, taken as 1001.
QSize CMirellView::DeviceSize(QSize logical) const {
    const double r = DeviceScale();
    return r == 1 ? logical : QSize(int(logical.width() * r), int(logical.height() * r));
}

QSize CMirellView::ClientSize() const { return DeviceSize(viewport()->size()); }

// floor, not a plain cast: a point at −0.4 must become −1, outside the picture, where a cast would
// give 0, its first column.
QPoint CMirellView::ClientPoint(QPointF logical) const {
    const double r = DeviceScale();
    return QPoint(int(std::floor(logical.x() * r)), int(std::floor(logical.y() * r)));
}

// The origins are those PaintPicture stored last, so after a change of zoom or size the mapping is
// up to date once the view has painted.
app::ViewMapping CMirellView::Mapping() const {
    const QPoint s = ScrollPosition();
    return {s.x(), s.y(), zoom, doc_.image.originX, doc_.image.originY};
}

PicturePoint CMirellView::ClientToPicture(QPoint c) const {
    return app::ClientToPicture(Mapping(), c.x(), c.y());
}

QPoint CMirellView::PictureToClient(int column, int row) const {
    PicturePoint p = app::PictureToClient(Mapping(), column, row);
    return {p.x, p.y};
}

bool CMirellView::InsidePicture(PicturePoint p) const {
    return p.x >= 0 && p.y >= 0 && p.x < doc_.image.width && p.y < doc_.image.height;
}

QPoint CMirellView::ScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// Takes device pixels. A size of 0 leaves no range to scroll, which removes the bars.
void CMirellView::SetScrollSize(int w, int h) {
    scrollSize_ = QSize(std::max(w, 0), std::max(h, 0));
    UpdateScrollBars();
}

void CMirellView::UpdateScrollBars() {
    // Decide the bars from the area they would leave, not from the viewport
    // as the bars now shown have cut it: otherwise bars that are no longer
    // needed (back at actual size in a window fitted to the picture) keep
    // the viewport small enough to need themselves.
    const QSize full = DeviceSize(maximumViewportSize());
    QScrollBar* bars[2] = {horizontalScrollBar(), verticalScrollBar()};
    const int total[2] = {scrollSize_.width(), scrollSize_.height()};
    // The thickness of the bars in device pixels: the height of the horizontal one, then the width
    // of the vertical one.
    const int extent[2] = {DeviceSize(QSize(0, bars[0]->sizeHint().height())).height(),
                           DeviceSize(QSize(bars[1]->sizeHint().width(), 0)).width()};
    bool need[2] = {total[0] > full.width(), total[1] > full.height()};
    // One bar takes room from the other direction and may call for the second. For 810 × 590 in an
    // area of 800 × 600 with bars of 15, the width needs a bar; that leaves 585 rows for 590, so
    // the vertical bar is needed too.
    if (need[0] && !need[1]) need[1] = total[1] > full.height() - extent[0];
    if (need[1] && !need[0]) need[0] = total[0] > full.width() - extent[1];
    const int page[2] = {full.width() - (need[1] ? extent[1] : 0),
                         full.height() - (need[0] ? extent[0] : 0)};
    for (int i = 0; i < 2; ++i) {
        // Page one tenth of the size, line one tenth of a page.
        const int pg = std::max(total[i] / 10, 1);
        // The range is what does not fit beside the bars: in the example above 810 − 785 = 25
        // across and 590 − 585 = 5 down. A range of 0 hides the bar.
        bars[i]->setRange(0, std::max(total[i] - page[i], 0));
        bars[i]->setPageStep(pg);
        bars[i]->setSingleStep(std::max(pg / 10, 1));
    }
}

// The ranges come first because setValue clamps to the current range; with an old, shorter range
// the position would be cut off.
void CMirellView::ScrollTo(int x, int y) {
    UpdateScrollBars();
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

void CMirellView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollBars();
}

// Nothing is shifted on the screen. Painting reads the scroll bars, so a repaint is enough to show
// the new position.
void CMirellView::scrollContentsBy(int, int) { viewport()->update(); }

// ---------------------------------------------------------------- zoom

namespace {
// Centres picture point `p` at the new zoom, except at actual size, which goes to the top left.
// The scroll size is set before the position, since the position is clamped to it.
void AfterZoom(CMirellView& v, PicturePoint p) {
    const auto& im = v.Document().image;
    v.SetScrollSize(Scaled(v.zoom, im.width), Scaled(v.zoom, im.height));
    if (v.zoom == 1.0) {
        v.ScrollTo(0, 0);
    } else {
        const QSize c = v.ClientSize();
        // With p.x = 300, zoom 2 and a client width of 400 the position is 600 − 200 = 400, which
        // puts the point in the middle. Points near an edge are clamped by the bars.
        v.ScrollTo(int(p.x * v.zoom) - c.width() / 2, int(p.y * v.zoom) - c.height() / 2);
    }
    v.viewport()->update();
}
}  // namespace

void CMirellView::ZoomInAt(PicturePoint p) {
    const double z = app::ZoomInStep(zoom);
    // No further step in this direction: leave the scroll position alone instead of centring the
    // picture anew.
    if (z == zoom) return;
    zoom = z;
    AfterZoom(*this, p);
}

void CMirellView::ZoomOutAt(PicturePoint p) {
    const double z = app::ZoomOutStep(zoom);
    if (z == zoom) return;
    zoom = z;
    AfterZoom(*this, p);
}

// Changes the zoom by one step and keeps the picture point under `client` where it is, as far as
// the scroll range allows.
void CMirellView::ZoomStepAround(bool in, QPoint client) {
    if (!HasPicture()) return;
    const double z = in ? app::ZoomInStep(zoom) : app::ZoomOutStep(zoom);
    if (z == zoom) return;
    // The picture point, with its fraction, under the pointer before.
    const QPoint s = ScrollPosition();
    // Must be worked out before the zoom and the scroll size change, because the new range may
    // clamp the old scroll position. At zoom 1, scroll 50 and client 100 the point is 150.
    const double px = (client.x() + s.x() - doc_.image.originX) / zoom;
    const double py = (client.y() + s.y() - doc_.image.originY) / zoom;
    zoom = z;
    const int pw = Scaled(z, doc_.image.width), ph = Scaled(z, doc_.image.height);
    SetScrollSize(pw, ph);
    // Where paint will place the picture at the new zoom (centred when smaller).
    const QSize c = ClientSize();
    // The image's origin still belongs to the old zoom until the next paint, so the coming one is
    // worked out here.
    const int ox = pw < c.width() ? (c.width() - pw) / 2 : 0;
    const int oy = ph < c.height() ? (c.height() - ph) / 2 : 0;
    // Continuing the example at zoom 2: 150 × 2 − 100 = 200, so picture column 150 is again at
    // client column 100.
    ScrollTo(int(std::lround(px * z)) + ox - client.x(),
             int(std::lround(py * z)) + oy - client.y());
    viewport()->update();
}

// Sets no scroll position: the bars keep theirs, clamped to the new range.
void CMirellView::ActualSize() {
    zoom = 1.0;
    SetScrollSize(doc_.image.width, doc_.image.height);
    viewport()->update();
}

void CMirellView::FitToWindow() {
    if (!HasPicture()) return;
    // The area without scroll bars: a fitted picture needs none.
    const QSize area = DeviceSize(maximumViewportSize());
    // The zoom is a step of the view's own scale, so the picture may end up smaller than the area;
    // painting centres it.
    zoom = app::FitZoom(doc_.image.width, doc_.image.height, area.width(), area.height());
    SetScrollSize(Scaled(zoom, doc_.image.width), Scaled(zoom, doc_.image.height));
    ScrollTo(0, 0);
    viewport()->update();
}

// Resizes the top-level window until the viewport holds w × h device pixels, as far as the screen
// allows. The scroll size is 0 when a resize was tried, so the caller must set the real one
// afterwards.
void CMirellView::FitWindowToPicture(int w, int h) {
    QWidget* frame = window();
    // A maximized or full-screen window keeps its size, and so does a view that has no host or is
    // a window itself.
    if (!host_ || frame == this || frame->isMaximized() || frame->isFullScreen()) {
        viewport()->update();
        return;
    }
    // Takes the scroll bars away, so that the viewport is measured without them.
    SetScrollSize(0, 0);
    // The window stays inside the screen's free area (a larger picture gets
    // scroll bars) and never narrower than its menu bar on one line.
    QSize most(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (QScreen* screen = frame->screen()) {
        const QRect avail = screen->availableGeometry();
        // The frame that the window manager adds around the window; it has to fit into the free
        // area as well.
        const QSize border = frame->frameGeometry().size() - frame->size();
        most = (avail.size() - border).expandedTo(QSize(1, 1));
    }
    // Capped by the screen, so a very wide menu bar cannot push the window past the free area.
    const int least = std::min(host_->NarrowestWidth(), most.width());
    // Twice: once for borders, menu and bars, once more for whatever the
    // layout decided on the way (a wrapped tool bar, scroll bars).
    for (int pass = 0; pass < 3; ++pass) {
        // Pending layout work is done first; otherwise the viewport's size would be that of an
        // earlier layout and the difference below would be wrong.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (frame->layout()) frame->layout()->activate();
        // The picture's device pixels in the window's own (logical) units.
        const double scale = DeviceScale();
        // Rounded up so that the last pixel has room, less a tiny amount: 1000 / 1.25 must stay
        // 800 even if the division comes out a hair above it. 1001 / 1.25 is 800.8 and takes 801.
        const QSize diff =
            QSize(int(std::ceil(w / scale - 1e-9)), int(std::ceil(h / scale - 1e-9))) -
            viewport()->size();
        // What the viewport lacks is added to the window. For a picture of 800 × 500 in a viewport
        // of 600 × 400, a window of 620 × 480 grows to 820 × 580.
        QSize want = (frame->size() + diff).boundedTo(most);
        want.setWidth(std::max(want.width(), least));
        // Ends the loop as soon as the layout has settled, or when a limit holds the window at
        // this size.
        if (want == frame->size()) break;
        frame->resize(want);
    }
    // A window that now reaches past the free area moves back into it.
    if (QScreen* screen = frame->screen()) {
        const QRect avail = screen->availableGeometry();
        QRect outer = frame->frameGeometry();
        if (!avail.contains(outer)) {
            // Right and bottom come first, left and top last: where the window is larger than the
            // area, the top left corner wins and the title bar stays within reach.
            outer.moveRight(std::min(outer.right(), avail.right()));
            outer.moveBottom(std::min(outer.bottom(), avail.bottom()));
            outer.moveLeft(std::max(outer.left(), avail.left()));
            outer.moveTop(std::max(outer.top(), avail.top()));
            if (outer.topLeft() != frame->frameGeometry().topLeft()) frame->move(outer.topLeft());
        }
    }
    viewport()->update();
}

// ---------------------------------------------------------------- document events

void CMirellView::SetRegionWhole() {
    regionTools.region.SetWhole(doc_.image.width, doc_.image.height);
}

void CMirellView::FirstDisplay() {
    // Cleared before the early return, so that a later paint can queue the call again.
    firstDisplayQueued_ = false;
    if (!HasPicture()) return;
    // A new picture starts at actual size, without region, mask or undo from the last one.
    zoom = 1.0;
    regionTools.regionSet = false;
    regionTools.region.mask = false;
    undoAvailable = false;
    doc_.sizeChanged = false;
    doc_.wholeImage = false;
    if (image::BuildDisplay(doc_.image)) {
        image::RefreshDisplay(doc_.image);
        displayFailedFor_ = nullptr;
    } else if (displayFailedFor_ != doc_.image.pixels) {
        // Too large for a screen image: say so once, and do not retry at
        // every paint (each try would lay the window out again).
        displayFailedFor_ = doc_.image.pixels;
        platform::AppMessage("メモリが確保できません。");
    }
    // The window is resized before the scroll size is set, since the resize sets it to 0.
    FitWindowToPicture(doc_.image.width, doc_.image.height);
    SetRegionWhole();
    SetScrollSize(doc_.image.width, doc_.image.height);
    // Measured after the window was fitted, so the test below compares the picture with the
    // largest area it could get.
    const QSize area = DeviceSize(maximumViewportSize());
    if (platform::ReadSetting(platform::setting::kOpenFitted) &&
        (doc_.image.width > area.width() || doc_.image.height > area.height())) {
        // Larger than the window can grow: the whole picture at the step
        // that fits, in a window drawn in around it.
        FitToWindow();
        FitWindowToPicture(Scaled(zoom, doc_.image.width), Scaled(zoom, doc_.image.height));
        // Needed again, because FitWindowToPicture may have set the scroll size from FitToWindow
        // back to 0.
        SetScrollSize(Scaled(zoom, doc_.image.width), Scaled(zoom, doc_.image.height));
    }
    // The caches built for the last picture are dropped here, which also frees the memory of the
    // reduced and converted parts.
    sampledKey_ = {};
    reduced_.Clear();
    converted_.Clear();
    RefreshColour();
    WriteCaption();
    viewport()->update();
    if (host_) host_->UpdateCommandUI();
}

void CMirellView::WriteCaption() {
    if (!host_) return;
    if (!HasPicture()) {
        host_->SetCaption(QString::fromUtf8(res::kCaptionEmpty));
        return;
    }
    // A document whose path has no file name shows the name of the file loaded last.
    std::string path = doc_.pathName;
    if (platform::SplitPath(path).name().empty()) path = doc_.lastLoadedPath;
    const auto pp = platform::SplitPath(path);
    host_->SetCaption(QStringLiteral("[%1%2] ").arg(app::Q(pp.stem), app::Q(pp.ext)) +
                      QString::fromUtf8(res::kCaptionEmpty));
}

void CMirellView::InitialUpdate() {
    // A provisional size; FirstDisplay sets the real one once there is a picture.
    SetScrollSize(100, 100);
    g_listTarget = this;
    // The cursor window is made at the first call only; what follows the block runs at each call.
    if (!initialised_) {
        initialised_ = true;
        cursorInfoShown_ = platform::ReadSetting(platform::setting::kCursorInfo);
        cursorInfo_ = new CursorInfoWindow(this);
        const QSize scr = ScreenSize(this);
        // The viewport's bottom right corner on the screen, which the placement takes together
        // with the stored position, the screen and the window's size.
        const QPoint br =
            viewport()->mapToGlobal(QPoint(viewport()->width(), viewport()->height()));
        const QSize sz = cursorInfo_->frameGeometry().size();
        const PicturePoint at = app::CursorInfoPlacement(
            platform::ReadSetting(platform::setting::kCursorInfoPosX),
            platform::ReadSetting(platform::setting::kCursorInfoPosY), scr.width(), scr.height(),
            br.x(), br.y(), sz.width(), sz.height());
        cursorInfo_->move(at.x, at.y);
        cursorInfo_->setVisible(cursorInfoShown_);
    }
    // Read before the next line overwrites it with 1. The old value moves to the second setting,
    // and from 2 up the image list opens.
    const int a = platform::ReadSetting(platform::setting::kDropFiles);
    platform::WriteSetting(platform::setting::kDropFiles, 1);
    platform::WriteSetting(platform::setting::kListFiles, a);
    if (a >= 2) ShowImageList();
}

void CMirellView::PictureSizeChanged() {
    if (image::BuildDisplay(doc_.image)) image::RefreshDisplay(doc_.image);
    // A region of the old size could reach outside the new picture, so it is unset here and made
    // to span the whole picture below.
    regionTools.regionSet = false;
    FitWindowToPicture(doc_.image.width, doc_.image.height);
    SetRegionWhole();
    // Scaled, so the whole picture stays reachable at any zoom.
    SetScrollSize(Scaled(zoom, doc_.image.width), Scaled(zoom, doc_.image.height));
    viewport()->update();
}

// The hooks hold `this`, so they must not outlive the view. Each waitCursor(true) needs a matching
// false, since the cursors stack.
processing::FrameHooks CMirellView::Hooks() {
    processing::FrameHooks h;
    h.waitCursor = [](bool on) {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
    // The rectangle is ignored and the whole viewport repainted.
    h.invalidate = [this](int, int, int, int, bool) { viewport()->update(); };
    return h;
}

// ---------------------------------------------------------------- tools

app::ViewTool* CMirellView::CurrentTool() {
    // Tools are made at first use and kept with the view, so a tool keeps its state while another
    // is selected. An id that MakeTool does not know gives null and stores nothing.
    const int tool = regionTools.tool;
    if (tool == 0) return BaseTool();
    auto it = tools_.find(tool);
    if (it != tools_.end()) return it->second.get();
    auto made = app::MakeTool(tool);
    if (!made) return nullptr;
    return (tools_[tool] = std::move(made)).get();
}

// The tool with id 0. Its overlay is painted, and it is offered keys, even while another tool is
// selected.
app::ViewTool* CMirellView::BaseTool() {
    auto it = tools_.find(0);
    if (it != tools_.end()) return it->second.get();
    auto made = app::MakeTool(0);
    if (!made) return nullptr;
    return (tools_[0] = std::move(made)).get();
}

// Switches to tool `id`, where 0 means the base tool, which is neither activated nor deactivated.
// False when the new tool refuses; the old one then stays selected and was not deactivated.
bool CMirellView::SetTool(int id) {
    int& tool = regionTools.tool;
    if (id == tool) return true;
    const int old = tool;
    // Fetched while `tool` still holds the old id, because CurrentTool goes by that variable.
    app::ViewTool* before = tool ? CurrentTool() : nullptr;
    // Set before Activate, so a tool that asks the view for the current tool while starting finds
    // itself.
    tool = id;
    app::ViewTool* now = id ? CurrentTool() : nullptr;
    if (now && !now->Activate(*this)) {
        tool = old;
        return false;
    }
    if (before) before->Deactivate(*this);
    viewport()->update();
    return true;
}

// True means the caller may go on: there was no pending text, or the user agreed and it is now
// part of the picture. On false the text is still pending.
bool CMirellView::PreStepAsk() {
    if (regionTools.tool != cmd::kTextTool || !regionTools.text.pending) return true;
    if (!platform::AskYesNo(
            "入力している文字は画像に書き込まれます\n復帰はできなくなります\nよろしいですか？"))
        return false;
    PreStepStamp();
    return true;
}

void CMirellView::PreStepStamp() {
    if (regionTools.tool != cmd::kTextTool || !regionTools.text.pending) return;
    // The tools' host writes the text into the picture.
    regionTools.StampPendingText();
    undoAvailable = true;
    doc_.modified = true;
    viewport()->update();
}

// ---------------------------------------------------------------- status

void CMirellView::SetStatusText(int pane, const QString& text) {
    if (pane < 0 || pane > 3) return;
    // The text goes into the shared buffer first, because the host is told only the pane's number.
    app::StatusBuffer(pane) = text;
    if (host_) host_->ShowStatusPane(pane);
}

void CMirellView::UpdateStatusPanes() {
    const processing::ProcessingRegion& region = regionTools.region;
    SetStatusText(1, QString::asprintf("%.2f", zoom) + QStringLiteral("倍"));
    SetStatusText(2, QString::asprintf("%4d X %4d", doc_.image.width, doc_.image.height));
    SetStatusText(3, QString::asprintf("(%4d,%4d)-(%4d,%4d)", region.left, region.top, region.right,
                                       region.bottom));
}

// ---------------------------------------------------------------- side windows

void CMirellView::ToggleCursorInfo() {
    cursorInfoShown_ = !cursorInfoShown_;
    if (cursorInfo_) cursorInfo_->setVisible(cursorInfoShown_);
}

void CMirellView::UpdateCursorInfo(PicturePoint p) {
    if (!cursorInfo_ || !cursorInfoShown_ || !HasPicture()) return;
    // Outside the picture the nearest edge pixel is shown. In a picture 100 wide, column 130 reads
    // column 99. The test for a picture above keeps the upper limit from falling below 0.
    const int x = std::clamp(p.x, 0, doc_.image.width - 1);
    const int y = std::clamp(p.y, 0, doc_.image.height - 1);
    const ColorRef c = doc_.ReadPixel(x, y);
    cursorInfo_->SetInfo(x, y, GetR(c), GetG(c), GetB(c));
}

void CMirellView::ShowImageList() {
    // The window comes from the factory set by SetImageListFactory. Without one, or when it
    // returns null, nothing is shown.
    if (!imageListWindow && ListFactory()) imageListWindow = ListFactory()(*this);
    if (!imageListWindow) return;
    imageListWindow->show();
    // Made or loaded anew, the list comes to the front of a large main
    // window, which the closing list folder dialog has just activated.
    imageListWindow->raise();
    imageListWindow->activateWindow();
    imageListShown = true;
    // Called by name, so the view needs no knowledge of the window's class; that class must offer
    // LoadList as a slot or invokable method.
    QMetaObject::invokeMethod(imageListWindow.data(), "LoadList");
}

void CMirellView::ToggleImageList() {
    if (!imageListWindow) return;
    imageListShown = !imageListShown;
    imageListWindow->setVisible(imageListShown);
}

// Hiding the picture hides the image list too; showing the picture again does not bring the list
// back.
void CMirellView::ToggleHidePicture() {
    pictureHidden = !pictureHidden;
    if (pictureHidden && imageListShown && imageListWindow) {
        imageListWindow->hide();
        imageListShown = false;
    }
    viewport()->update();
}

void CMirellView::ToggleSmoothDisplay() {
    smooth_ = !smooth_;
    platform::WriteSetting(platform::setting::kSmoothDisplay, smooth_);
    // Frees the averaged image, which is not used while smoothing is off and is built again when
    // it is on.
    reduced_.Clear();
    viewport()->update();
}

void CMirellView::SetDisplayTransform(app::DisplayTransform transform) {
    // Compares the shared pointers: the same transform object causes no new conversion.
    if (transform == transform_) return;
    transform_ = std::move(transform);
    // The number is part of the cache keys, so the sampled and the reduced image are rebuilt at
    // the next paint. The converted part is cleared by hand, since without a transform it would
    // not be asked for again and would keep its memory.
    ++transformGeneration_;
    converted_.Clear();
    viewport()->update();
}

void CMirellView::RefreshColour() {
    if (!HasPicture()) return;
    // Null until the window has a native handle. The connection is then left to a later call, and
    // the flag keeps it from being made twice.
    QWindow* w = window()->windowHandle();
    if (w && !screenWatched_) {
        // Another monitor may have another profile: read once per screen.
        screenWatched_ = true;
        connect(w, &QWindow::screenChanged, this, [this] { RefreshColour(); });
    }
    auto& colour = app::DisplayColour::Instance();
    SetDisplayTransform(colour.For(doc_.metadata.icc, screen(), doc_.lastLoadedPath));
}

// ---------------------------------------------------------------- painting

void CMirellView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    // Drawn in device pixels: one picture pixel at 1.00倍 is one pixel of
    // the screen, never a block of them on a scaled screen.
    const double scale = DeviceScale();
    if (scale != 1) p.scale(1 / scale, 1 / scale);
    p.fillRect(QRect(QPoint(0, 0), ClientSize()), palette().color(QPalette::Base));
    // Tested before the document, which may still hold the previous picture while the next one is
    // being read.
    if (arrival_) {
        PaintArrival(p);
        return;
    }
    if (!HasPicture()) {
        WriteCaption();
        return;
    }
    if (!doc_.image.display) {
        // Just loaded: lay out first, draw on the repaint that follows.
        if (!firstDisplayQueued_ && displayFailedFor_ != doc_.image.pixels) {
            // Laying out resizes the window, which does not belong inside a paint, so it is
            // queued. The flag keeps further paints from queuing it again before it has run.
            firstDisplayQueued_ = true;
            QMetaObject::invokeMethod(
                this, [this] { FirstDisplay(); }, Qt::QueuedConnection);
        }
        return;
    }
    PaintPicture(p);
}

void CMirellView::PaintSampled(QPainter& p, const std::uint8_t* pixels, int width, int height,
                               int bufWidth, int bufHeight, unsigned generation, int rowsReady,
                               int originX, int originY) {
    const QSize client = ClientSize();
    const QPoint s = ScrollPosition();
    // An arriving picture is shown at actual size, whatever zoom the previous picture had.
    const double z = arrival_ ? 1.0 : zoom;
    // Where the picture lies in the window: with origin 0 and scroll 50 it starts at −50, and the
    // intersection below keeps what can be seen.
    const QRect onScreen(originX - s.x(), originY - s.y(), Scaled(z, width), Scaled(z, height));
    const QRect area = onScreen & QRect(QPoint(0, 0), client);
    if (area.isEmpty()) return;
    const QSize screen = ScreenSize(this);
    // Everything the sampled image depends on. The count of ready rows is included, so rows that
    // have just arrived cause a new sampling although the address is the same.
    const SampleKey key{
        pixels,    generation, rowsReady,           z, s, QPoint(originX, originY), area, bufWidth,
        bufHeight, screen,     transformGeneration_};
    if (!(key == sampledKey_) || sampled_.size() != area.size()) {
        // Scrolled, zoomed, resized or changed: sample anew what the window
        // shows. Every other repaint only copies.
        if (sampled_.size() != area.size()) sampled_ = QImage(area.size(), QImage::Format_RGB32);
        // Rows that are not ready are left untouched by the sampling, so without this fill they
        // would show old contents.
        sampled_.fill(palette().color(QPalette::Base));
        auto tiles = app::VisibleTiles({width, height, z, screen.width(), screen.height(), s.x(),
                                        s.y(), client.width(), client.height(), originX, originY});
        // A picture still arriving keeps the colours of its file until it is
        // the document's, whose profile the conversion is made for.
        const formats::ColourTransform* t = arrival_ ? nullptr : transform_.get();
        // The picture pixels under the window, with 2 spare on each side against rounding. At zoom
        // 2, scroll 101 and 400 columns from the left edge, this starts at 50 − 2 = 48 and spans
        // 204.
        const QRect seen(int(std::floor((area.left() + s.x() - originX) / z)) - 2,
                         int(std::floor((area.top() + s.y() - originY) / z)) - 2,
                         int(std::ceil(area.width() / z)) + 4,
                         int(std::ceil(area.height() / z)) + 4);
        const app::StoredRows rows{pixels, width, height, bufWidth, bufHeight, generation};
        // The margin is about half a window, in picture pixels: 800 columns at zoom 2 give 200. z
        // ≥ 1 is tested first, so the divisor is not 0. The picture must be complete, because the
        // key of the converted part knows nothing of ready rows.
        if (t && z >= 1 && rowsReady >= height &&
            converted_.Cover(rows, seen, client / (2 * int(z)), *t, transformGeneration_)) {
            // From actual size up each picture pixel is a block of screen
            // pixels: the part around the window is converted once and
            // scrolling samples the converted rows.
            const QRect part = converted_.Part();
            // The tiles count from the picture's corner, the converted rows from the part's:
            // source column 60 becomes 12 when the part starts at 48.
            for (app::Tile& tile : tiles) {
                tile.srcX -= part.left();
                tile.srcY -= part.top();
            }
            app::SampleTiles(sampled_, area.topLeft(), converted_.Pixels(), part.width(),
                             part.height(), tiles, part.height());
        } else {
            app::SampleTiles(sampled_, area.topLeft(), pixels, bufWidth, bufHeight, tiles,
                             rowsReady);
            // Converts the window-sized result instead of the picture, which below actual size, or
            // when the part could not be made, is the smaller job.
            if (t) app::ConvertImage(*t, sampled_);
        }
        // Stored last, once the image matches it.
        sampledKey_ = key;
    }
    p.drawImage(area.topLeft(), sampled_);
}

// Draws the averaged picture when the zoom is exactly 1/n. False means that nothing was drawn and
// the caller should sample instead.
bool CMirellView::PaintReduced(QPainter& p, const app::StoredRows& rows, int originX, int originY) {
    const int n = int(std::lround(1 / zoom));
    // Zoom 0.5 gives n = 2 and passes. Zoom 0.75 gives n = 1, and 0.4 gives n = 3 with 3 × 0.4 =
    // 1.2, so both are refused. The tolerance allows for fractions such as 1/3 that have no exact
    // binary form.
    if (n < 2 || std::abs(n * zoom - 1) > 1e-9) return false;
    const QSize client = ClientSize();
    const QPoint s = ScrollPosition();
    const int rw = Scaled(zoom, rows.width), rh = Scaled(zoom, rows.height);
    // The window in reduced pixels (the picture's top-left at 0, 0).
    const QRect visible = QRect(s.x() - originX, s.y() - originY, client.width(), client.height()) &
                          QRect(0, 0, rw, rh);
    // Nothing to draw counts as done; false would send the caller on to sample for nothing.
    if (visible.isEmpty()) return true;
    // Half a window around it, so scrolling mostly copies.
    if (!reduced_.Cover(rows, n, rw, rh, visible, client / 2, transform_.get(),
                        transformGeneration_))
        return false;
    // The reduced position moves by the origin and the scroll position into the window, and by the
    // built part's offset into the cached image. At scroll 50 and origin 0, reduced column 50
    // lands at client column 0.
    p.drawImage(visible.topLeft() + QPoint(originX, originY) - s, reduced_.Image(),
                visible.translated(-reduced_.Offset()));
    return true;
}

void CMirellView::PaintPicture(QPainter& p) {
    auto& im = doc_.image;
    const QSize client = ClientSize();
    const int pw = Scaled(zoom, im.width), ph = Scaled(zoom, im.height);
    // Stored in the image because the mouse mapping and the zoom around the pointer read it from
    // there.
    im.originX = app::CentreOrigin(client.width(), pw);
    im.originY = app::CentreOrigin(client.height(), ph);
    const QPoint s = ScrollPosition();
    if (im.originX || im.originY) {
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(palette().color(QPalette::Base));
        // The outline lies just outside the picture. For a width of 100 at origin 10 it runs from
        // column 9 to column 110, while the picture covers 10 to 109.
        p.drawRect(QRect(im.originX - 1 - s.x(), im.originY - 1 - s.y(), pw + 1, ph + 1));
    }
    // DisplayOf wraps the pixels anew if their block was replaced, so it must come before the
    // rows' address and generation are read.
    const app::QtDisplaySurface* surface = app::DisplayOf(im);
    if (!pictureHidden && surface) {
        const app::StoredRows rows{
            surface->Rows().constBits(), im.width, im.height, im.bufWidth, im.bufHeight,
            surface->Generation()};
        // Averaging is tried first where smoothing applies; when it declines, the plain sampling
        // draws the picture.
        if (!(smooth_ && zoom < 1 && PaintReduced(p, rows, im.originX, im.originY)))
            PaintSampled(p, rows.pixels, im.width, im.height, im.bufWidth, im.bufHeight,
                         rows.generation, im.height, im.originX, im.originY);
    }
    // Overlays come after the picture, the base tool's below the selected tool's.
    if (app::ViewTool* base = BaseTool()) base->PaintOverlay(*this, p);
    if (regionTools.tool)
        if (app::ViewTool* t = CurrentTool()) t->PaintOverlay(*this, p);
    UpdateStatusPanes();
}

// ---------------------------------------------------------------- a picture arriving

void CMirellView::BeginArrival(const formats::ArrivingPicture& picture, std::function<int()> rows,
                               const std::string& path) {
    // A second call during an arrival must not replace the saved state with that of the unfinished
    // picture.
    if (!arrival_) {
        // What a failed read must give back.
        before_.scrollSize = scrollSize_;
        before_.scroll = ScrollPosition();
        before_.frameSize = window()->size();
    }
    arrival_ = std::make_unique<Arrival>(Arrival{picture, std::move(rows), 0, 0, 0});
    viewport()->setCursor(Qt::WaitCursor);
    // Without rows there is nothing to show before the end, so the window keeps its size until
    // then.
    if (picture.rows) {
        FitWindowToPicture(picture.width, picture.height);
        SetScrollSize(picture.width, picture.height);
        ScrollTo(0, 0);
    }
    if (host_) {
        const auto pp = platform::SplitPath(path);
        host_->SetCaption(QStringLiteral("[%1%2] ").arg(app::Q(pp.stem), app::Q(pp.ext)) +
                          QString::fromUtf8(res::kCaptionEmpty));
    }
    viewport()->update();
}

void CMirellView::RowsArrived() {
    if (!arrival_ || !arrival_->picture.rows) return;
    // The count is asked for once, so the band that is repainted and the stored value agree.
    const int now = arrival_->rows();
    if (now <= arrival_->shown) return;
    // Only the band that came in since the last look.
    const QPoint s = ScrollPosition();
    const double scale = DeviceScale();
    // With origin 0, 100 rows shown, scroll 40 and scale 1, the band starts at 60; at 150 rows it
    // is 50 high, plus 1 for a row that is cut by the rounding.
    const int top = int((arrival_->originY + arrival_->shown - s.y()) / scale);
    viewport()->update(
        QRect(0, top, viewport()->width(), int(std::ceil((now - arrival_->shown) / scale)) + 1));
    arrival_->shown = now;
}

void CMirellView::EndArrival(bool opened) {
    // Does nothing without an arrival, so a second call cannot restore an old window size.
    if (!arrival_) return;
    // Goes first, so that the repaint requested below draws the document again.
    arrival_.reset();
    // Arriving pictures are sampled under generation 0, and a later block may lie at the same
    // address, so an old key could pass for a match.
    sampledKey_ = {};
    viewport()->setCursor(Qt::ArrowCursor);
    if (!opened) {
        // As a failed open: the window, scroll bars and caption of the
        // picture that stays.
        QWidget* frame = window();
        // The order matters: the window's size decides the scroll range, the scroll size sets it,
        // and the position is clamped to it.
        if (host_ && frame != this && !frame->isMaximized() && !frame->isFullScreen())
            frame->resize(before_.frameSize);
        SetScrollSize(before_.scrollSize.width(), before_.scrollSize.height());
        ScrollTo(before_.scroll.x(), before_.scroll.y());
        WriteCaption();
    }
    viewport()->update();
}

void CMirellView::PaintArrival(QPainter& p) {
    Arrival& a = *arrival_;
    const formats::ArrivingPicture& pic = a.picture;
    if (!pic.rows) return;  // turned at the end: nothing to show before
    const QSize client = ClientSize();
    a.originX = app::CentreOrigin(client.width(), pic.width);
    a.originY = app::CentreOrigin(client.height(), pic.height);
    const QPoint s = ScrollPosition();
    if (a.originX || a.originY) {
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(palette().color(QPalette::Base));
        p.drawRect(
            QRect(a.originX - 1 - s.x(), a.originY - 1 - s.y(), pic.width + 1, pic.height + 1));
    }
    // Read once: rows past this count may be being written.
    const int ready = std::min(a.rows(), pic.height);
    // Rows painted here count as shown, so RowsArrived does not repaint them. The maximum keeps
    // the count from going back.
    a.shown = std::max(a.shown, ready);
    if (!pictureHidden && ready > 0)
        PaintSampled(p, pic.rows, pic.width, pic.height, pic.bufWidth, pic.bufHeight, 0, ready,
                     a.originX, a.originY);
}

// Draws what the window shows into an image of device pixels, so the painter needs no scaling. It
// does not lay out a new picture: one without a display surface gives the plain background.
// Painting the picture also updates its origin and the status panes, as on the screen.
QImage CMirellView::Render() {
    QImage out(ClientSize(), QImage::Format_RGB32);
    QPainter p(&out);
    p.fillRect(out.rect(), palette().color(QPalette::Base));
    if (arrival_)
        PaintArrival(p);
    else if (HasPicture() && doc_.image.display)
        PaintPicture(p);
    return out;
}

// ---------------------------------------------------------------- input

void CMirellView::mousePressEvent(QMouseEvent* e) {
    if (!HasPicture() || arrival_) return;
    // The filter sees a right click before the tools do and can keep it from them by returning
    // true.
    if (e->button() == Qt::RightButton && rightButtonFilter && rightButtonFilter(e)) return;
    const PicturePoint pt = ClientToPicture(ClientPoint(e->position()));
    if (app::ViewTool* t = CurrentTool()) t->MousePress(*this, e, pt);
}

void CMirellView::mouseMoveEvent(QMouseEvent* e) {
    if (!HasPicture() || arrival_) return;
    const PicturePoint pt = ClientToPicture(ClientPoint(e->position()));
    app::ViewTool* t = CurrentTool();
    // Outside the picture, or without a tool, the arrow is shown.
    viewport()->setCursor(t && InsidePicture(pt) ? t->Cursor(*this, pt) : QCursor(Qt::ArrowCursor));
    UpdateCursorInfo(pt);
    if (t) t->MouseMove(*this, e, pt);
}

void CMirellView::mouseReleaseEvent(QMouseEvent* e) {
    if (!HasPicture() || arrival_) return;
    const PicturePoint pt = ClientToPicture(ClientPoint(e->position()));
    if (app::ViewTool* t = CurrentTool()) t->MouseRelease(*this, e, pt);
}

void CMirellView::keyPressEvent(QKeyEvent* e) {
    if (arrival_) {
        // Scrolling only: the tools and the zoom wait for the whole picture.
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    // Keys go to the selected tool first, then to the base tool, then to the zoom, and what is
    // left scrolls. A tool that returns true ends the chain.
    app::ViewTool* t = regionTools.tool ? CurrentTool() : nullptr;
    if (t && t->KeyPress(*this, e)) return;
    if (app::ViewTool* b = BaseTool(); b && b->KeyPress(*this, e)) return;
    const bool in = e->key() == Qt::Key_Plus, out = e->key() == Qt::Key_Minus;
    if ((in || out) && !(e->modifiers() & Qt::AltModifier) && HasPicture()) {
        // Around the point under the pointer, or the middle of the view.
        QPoint at = ClientPoint(viewport()->mapFromGlobal(QCursor::pos()));
        const QRect all(QPoint(0, 0), ClientSize());
        // The pointer may be outside the view when a key is pressed, and such a point is no
        // sensible centre.
        if (!all.contains(at)) at = all.center();
        ZoomStepAround(in, at);
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void CMirellView::wheelEvent(QWheelEvent* e) {
    if (!(e->modifiers() & Qt::ControlModifier) || !HasPicture() || arrival_) {
        // A part of a notch collected for zooming is dropped, so it does not add to a later zoom.
        wheelZoom_ = 0;
        QAbstractScrollArea::wheelEvent(e);
        return;
    }
    // Accepted even when a held button stops the zoom, so the event does not go on to a parent
    // widget.
    e->accept();
    if (e->buttons() != Qt::NoButton) return;  // not in the middle of a drag
    // One step per notch (120); fine-grained wheels add up to one.
    wheelZoom_ += e->angleDelta().y();
    const QPoint at = ClientPoint(e->position());
    // Three moves of 50 add up to 150: one step is taken and 30 stays for the next event. Turning
    // back first uses up what was left over.
    for (; wheelZoom_ >= 120; wheelZoom_ -= 120) ZoomStepAround(true, at);
    for (; wheelZoom_ <= -120; wheelZoom_ += 120) ZoomStepAround(false, at);
}
