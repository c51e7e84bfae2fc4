/*
 * Builds the main window and carries out its commands, opens, stores and placement. A menu item,
 * button or key reaches one shared QAction per command number, whose trigger is checked against
 * the command table and then dispatched by the command's kind to an operation, dialog, tool, hook
 * or built-in case. Pixels and the undo backup live in the document, while region, zoom, tool and
 * undo flag live in the view, so the steps here must keep both in line. Some files are read in the
 * background: a timer polls the reader, commands on the old picture stay disabled meanwhile, and
 * finishing or cancelling ends the arrival in the view. Two further timers refresh the command
 * states and the clock.
 */
#include "app/main_window/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <ctime>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/logic/command_table.h"
#include "app/logic/intake.h"
#include "app/logic/store_logic.h"
#include "app/main_window/about_help.h"
#include "app/main_window/display_colour.h"
#include "app/main_window/extensions.h"
#include "app/main_window/file_dialogs.h"
#include "app/main_window/icons.h"
#include "app/main_window/image_info_window.h"
#include "app/main_window/ui_support.h"
#include "app/main_window/view.h"
#include "formats/background_read.h"
#include "formats/dispatch.h"
#include "formats/metadata/lossless_jpeg.h"
#include "image/document.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "printing/print_frame.h"
#include "processing/geometry.h"
#include "processing/operations.h"
#include "processing/registry.h"
#include "resources/commands.h"
#include "resources/menu.h"

using app::Q;
using app::S;

// ---------------------------------------------------------------- program-wide pieces

namespace {

// A status pane of a set width that still yields when the frame is narrower
// than all panes together (the frame follows the picture's size): fixed-width
// labels would be laid over one another there and their texts overprinted.
class StatusPaneLabel : public QLabel {
  public:
    explicit StatusPaneLabel(QWidget* parent) : QLabel(parent) {
        // Maximum makes the size hint an upper limit, and the zero minimum width below lets the
        // layout squeeze the pane under it.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    }
    int PaneWidth() const { return width_; }
    void SetPaneWidth(int w) { Set(width_, w); }
    // What the bar's room leaves this pane; -1: all of its width.
    void SetAllotted(int w) { Set(allotted_, w); }
    QSize sizeHint() const override {
        QSize s = QLabel::sizeHint();
        // Until a width is set, the label's own hint counts. After that a pane of 120 allotted 50
        // asks for 50, and one allotted -1 asks for the full 120.
        if (width_ >= 0) s.setWidth(allotted_ >= 0 ? std::min(width_, allotted_) : width_);
        return s;
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

  private:
    void Set(int& field, int w) {
        // An unchanged value must not ask for a new layout, because AllotPanes runs on each resize
        // of the bar and on each clock tick.
        if (w == field) return;
        field = w;
        updateGeometry();
    }
    int width_ = -1;
    int allotted_ = -1;
};

void SetPaneWidth(QLabel* pane, int w) {
    if (auto* p = dynamic_cast<StatusPaneLabel*>(pane)) p->SetPaneWidth(w);
}

// When the bar is too narrow the zoom, size and region keep their room and
// the date and clock give way first, in the panes' order from the left.
void AllotPanes(QStatusBar* sb, QLabel* const* panes) {
    const int gap = sb->layout() && sb->layout()->spacing() > 0 ? sb->layout()->spacing() : 6;
    int room = sb->contentsRect().width() - 6 * gap - (sb->isSizeGripEnabled() ? 16 : 0);
    // Pane 0 is left out, as it takes whatever remains. With a room of 200 and widths 60, 90, 120,
    // 100 and 50 the panes get 60, 90, 50, 0 and 0. A room below zero gives every pane 0.
    for (int i = 1; i < 6; ++i) {
        auto* p = dynamic_cast<StatusPaneLabel*>(panes[i]);
        if (!p) continue;
        // A pane without a set width reports -1; raising it to 0 keeps the clamp's upper bound
        // from falling below its lower one.
        const int w = std::max(p->PaneWidth(), 0);
        const int give = std::clamp(room, 0, w);
        p->SetAllotted(give == w ? -1 : give);
        room -= give;
    }
}

class PaneAllotter : public QObject {
  public:
    // The status bar is the parent and so deletes this object. The pane array is not copied, so it
    // has to stay in place as long as the bar can be resized.
    PaneAllotter(QStatusBar* sb, QLabel* const* panes) : QObject(sb), sb_(sb), panes_(panes) {
        sb->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) AllotPanes(sb_, panes_);
        // False passes the event on, so the bar still does its own resize handling.
        return false;
    }

  private:
    QStatusBar* sb_;
    QLabel* const* panes_;
};

}  // namespace

namespace app {

QString& StatusBuffer(int pane) {
    static QString buffers[4];
    // Numbers out of range are pulled to the nearest buffer: -2 gives buffer 0 and 7 gives buffer
    // 3. The reference lets callers write the text that ShowStatusPane later puts into the label.
    return buffers[pane < 0 ? 0 : pane > 3 ? 3 : pane];
}

namespace {
std::function<PageSize()>& PageProvider() {
    static std::function<PageSize()> f;
    return f;
}
std::function<void()>& PageRefresher() {
    static std::function<void()> f;
    return f;
}
}  // namespace

void SetPrinterPageSizeProvider(std::function<PageSize()> p) { PageProvider() = std::move(p); }
PageSize PrinterPageSize() {
    // A provider that has been set replaces the printing module's answer; an empty function falls
    // through to it. CommandEnabled asks here on each refresh, so a provider should answer
    // quickly.
    if (PageProvider()) return PageProvider()();
    const printing::PageSize p = printing::PrinterPageSize();
    return {p.width, p.height};
}
void SetPrinterPageSizeRefresher(std::function<void()> r) { PageRefresher() = std::move(r); }
void RefreshPrinterPageSize() {
    if (PageRefresher())
        PageRefresher()();
    else
        printing::RefreshPrinterPageSize();
}

bool ClipboardHasPicture() {
    const QClipboard* c = QGuiApplication::clipboard();
    const QMimeData* m = c ? c->mimeData() : nullptr;
    // A missing clipboard or missing data counts as no picture. Raw BMP data is accepted even
    // where Qt reports no image.
    return m && (m->hasImage() || m->hasFormat(QStringLiteral("image/bmp")));
}

}  // namespace app

namespace {

// Commands whose menu item or button carries a check mark.
bool HasMark(int id) {
    using namespace cmd;
    // A command listed here also needs its mark worked out in CommandEnabled; otherwise
    // UpdateCommandUI clears the check at its next pass.
    switch (id) {
        case kRectangleTool:
        case kMagnifyTool:
        case kTextTool:
        case kGrid1:
        case kGrid2:
        case kGrid4:
        case kGrid6:
        case kGrid8:
        case kGrid16:
        case kGrid32:
        case kHidePicture:
        case kToolBar:
        case kMaskToolBar:
        case kRegionToolBar:
        case kStatusBar:
        case kShowImageList:
        case kCursorInfo:
        case kSmoothDisplay:
        case kColourDisplay:
        case kSoftProof:
            return true;
        default:
            return false;
    }
}

int GridOf(int id) {
    using namespace cmd;
    // The result is the grid step itself. 0 means that the command is no grid command, and both
    // CommandEnabled and RunCommand test for it.
    switch (id) {
        case kGrid1:
            return 1;
        case kGrid2:
            return 2;
        case kGrid4:
            return 4;
        case kGrid6:
            return 6;
        case kGrid8:
            return 8;
        case kGrid16:
            return 16;
        case kGrid32:
            return 32;
        default:
            return 0;
    }
}

QString TimeText(const char* format) {
    char buf[128];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // strftime returns 0 when the text does not fit, and the buffer's content is then undefined,
    // so it must not be converted.
    if (std::strftime(buf, sizeof buf, format, &tm) == 0) return {};
    return QString::fromLocal8Bit(buf);
}

QRect ScreenRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

}  // namespace

// ---------------------------------------------------------------- construction

CMainFrame::CMainFrame(CMirellDoc& doc, QWidget* parent) : QMainWindow(parent), doc_(doc) {
    setWindowTitle(QString::fromUtf8(res::kCaptionEmpty));
    setWindowIcon(app::ProgramIcon());
    view_ = new CMirellView(doc_, this, this);
    setCentralWidget(view_);
    view_->setFocus();  // arrow keys and tools go to the view
    // The order matters: menus and bars fetch their actions with at(), which throws for a missing
    // number. The first UpdateCommandUI comes last because it reads the view and the bars.
    BuildActions();
    BuildMenus();
    BuildToolBars();
    BuildStatusBar();
    setAcceptDrops(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    // Idle-time enabling of the buttons, and the clock.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this] { UpdateCommandUI(); });
    // View and document send no signal here when their state changes, so buttons follow by
    // polling, at most about a quarter of a second late. OnCommand checks again for that reason.
    idle->start(250);
    auto* clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, [this] { UpdateDateAndClock(); });
    clock->start(1000);
    UpdateDateAndClock();
    UpdateCommandUI();
}

CMainFrame::~CMainFrame() {
    // This must run here, while the view still exists: the child widgets are deleted only later,
    // by the base class, and cancelling calls into the view.
    CancelPendingOpen();
    SavePlacement();
}

void CMainFrame::BuildActions() {
    auto make = [this](int id) {
        // A command found in both a menu and a bar keeps its first action, so text, check mark and
        // enabling are shared by both places.
        if (actions_.count(id)) return;
        auto* a = new QAction(this);
        a->setData(id);
        a->setStatusTip(Q(res::CommandPrompt(id)));
        const std::string tip = res::CommandToolTip(id);
        if (!tip.empty()) a->setToolTip(Q(tip));
        a->setCheckable(HasMark(id));
        a->setIcon(app::CommandIcon(id));
        a->setIconVisibleInMenu(false);
        // Only triggered is connected. setChecked in UpdateCommandUI emits toggled instead, so
        // refreshing a mark does not run the command.
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        actions_[id] = a;
        order_.push_back(id);
        addAction(a);  // keys work whether or not its bar is shown
    };
    // The menu goes first so that its texts win; a button's command gets its tooltip as text only
    // when it has no menu item.
    for (const auto& e : res::MainMenu())
        if (e.kind == res::MenuKind::Item) {
            make(e.id);
            actions_[e.id]->setText(QString::fromUtf8(e.text));
        }
    for (const auto& bar : res::ToolBars())
        for (int id : bar.buttons)
            if (id) {
                make(id);
                if (actions_[id]->text().isEmpty())
                    actions_[id]->setText(Q(res::CommandToolTip(id)));
            }
    for (const auto& k : res::Accelerators()) {
        // at() throws for a number without an action, so a command with a key must appear in the
        // menu or on a bar.
        QAction* a = actions_.at(k.id);
        a->setShortcut(QKeySequence(QString::fromLatin1(k.keys)));
        a->setShortcutContext(Qt::WindowShortcut);
    }
}

void CMainFrame::BuildMenus() {
    // The menu table is flat, and the stack holds the popups still open. Popup, Item, Popup, Item,
    // End, End gives a menu with one item and a submenu with one item. Items and separators need
    // an open popup, since back() on an empty stack is undefined.
    std::vector<QMenu*> stack;
    for (const auto& e : res::MainMenu()) {
        switch (e.kind) {
            case res::MenuKind::Popup: {
                QMenu* m = stack.empty() ? menuBar()->addMenu(QString::fromUtf8(e.text))
                                         : stack.back()->addMenu(QString::fromUtf8(e.text));
                // Enabling is evaluated as the menu opens.
                connect(m, &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });
                stack.push_back(m);
                break;
            }
            case res::MenuKind::Item:
                stack.back()->addAction(actions_.at(e.id));
                break;
            case res::MenuKind::Separator:
                stack.back()->addSeparator();
                break;
            case res::MenuKind::End:
                stack.pop_back();
                break;
        }
    }
}

void CMainFrame::BuildToolBars() {
    for (const auto& def : res::ToolBars()) {
        auto* bar = new QToolBar(this);
        bar->setObjectName(QStringLiteral("ToolBar%1").arg(def.resource));
        const char* title = def.resource == res::kMainBar   ? "ﾂｰﾙ ﾊﾞｰ"
                            : def.resource == res::kMaskBar ? "ﾏｽｸﾂｰﾙﾊﾞｰ"
                                                            : "領域指定ﾂｰﾙﾊﾞｰ";
        bar->setWindowTitle(QString::fromUtf8(title));
        bar->setIconSize(QSize(def.buttonWidth, def.buttonHeight));
        bar->setMovable(true);
        bar->setFloatable(true);
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        for (int id : def.buttons) {
            if (id == 0)
                bar->addSeparator();
            else
                bar->addAction(actions_.at(id));
        }
        if (def.resource == res::kMaskBar) {
            addToolBar(Qt::LeftToolBarArea, bar);
        } else {
            // The break starts a new row, so the region bar stands below the bars added to the top
            // area before it.
            if (def.resource == res::kRegionBar) addToolBarBreak(Qt::TopToolBarArea);
            addToolBar(Qt::TopToolBarArea, bar);
        }
        // Keyed by resource number; CommandEnabled, RunCommand and the clock tick use at() on this
        // map and need all three bars in it.
        bars_[def.resource] = bar;
    }
}

void CMainFrame::BuildStatusBar() {
    QStatusBar* sb = statusBar();
    const QFontMetrics fm(sb->font());
    // Pane 0 holds messages, 1 to 3 zoom, size and region, 4 the date and 5 the clock. The first
    // four show the text of StatusBuffer, the last two are written by UpdateDateAndClock.
    for (int i = 0; i < 6; ++i) {
        panes_[i] = new StatusPaneLabel(sb);
        panes_[i]->setFrameShape(QFrame::Panel);
        panes_[i]->setFrameShadow(QFrame::Sunken);
        panes_[i]->setContentsMargins(3, 0, 3, 0);
    }
    panes_[0]->setText(QString::fromUtf8(res::kReady));
    // Pane 0 takes what is left and gives way first when the frame is narrow.
    panes_[0]->setMinimumWidth(0);
    panes_[0]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    sb->addWidget(panes_[0], 1);
    // The sample texts give the widths; with four-digit sizes the real text
    // is wider than its sample, so the wider of the two is taken and a
    // picture's size and region are never cut off.
    const QString samples[3][2] = {
        {QStringLiteral("X.XX倍"), QStringLiteral("10.00倍")},
        {QStringLiteral("XXXX*XXXX"), QStringLiteral("9999 X 9999")},
        {QStringLiteral("(XXXX,XXXX)-(XXXXX)"), QStringLiteral("(9999,9999)-(9999,9999)")}};
    for (int i = 1; i <= 3; ++i) {
        const int w = std::max(fm.horizontalAdvance(samples[i - 1][0]),
                               fm.horizontalAdvance(samples[i - 1][1]));
        // The 10 extra pixels leave room for the 3-pixel margins on either side and the frame.
        SetPaneWidth(panes_[i], w + 10);
        sb->addPermanentWidget(panes_[i]);
    }
    panes_[4]->setObjectName(QStringLiteral("%1").arg(cmd::kPaneDate));
    panes_[5]->setObjectName(QStringLiteral("%1").arg(cmd::kPaneTime));
    sb->addPermanentWidget(panes_[4]);
    sb->addPermanentWidget(panes_[5]);
    // Not stored, because the status bar owns it as its parent.
    new PaneAllotter(sb, panes_);
}

// ---------------------------------------------------------------- command table

QAction* CMainFrame::Action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

std::vector<int> CMainFrame::CommandIds() const { return order_; }

bool CMainFrame::CommandEnabled(int id, bool* checked) const {
    using namespace cmd;
    using app::Kind;
    using app::Rule;
    // The mark is cleared before any return, so an unknown command reports false for both answers.
    // Callers that need no mark pass null.
    if (checked) *checked = false;
    const app::CommandSpec* spec = app::FindCommand(id);
    if (!spec) return false;
    const CMirellView& v = *view_;
    // While a picture arrives, nothing may work on the one it replaces.
    const bool a = v.HasPicture() && v.regionTools.free && !v.Arriving();
    bool on = false;
    // The rule gives the base answer, and the two switches after it can only narrow it. A command
    // the rule refuses is therefore not enabled further down.
    switch (spec->rule) {
        case Rule::A:
            on = a;
            break;
        case Rule::F:
            on = v.regionTools.free;
            break;
        case Rule::P: {
            const app::PageSize page = app::PrinterPageSize();
            // A page without width or height turns these commands off.
            on = a && page.width != 0 && page.height != 0;
            break;
        }
        case Rule::N:
            // The list must hold more than one file, or there would be no neighbour to go to.
            on = a && !doc_.fromClipboard && doc_.folderList.size() > 1;
            break;
        case Rule::R:
            on = a && !doc_.fromClipboard;
            break;
        case Rule::Always:
            on = true;
            break;
    }
    // The piece that carries the command must be there.
    const bool opThere =
        spec->op == processing::OpId::None || processing::FindOperation(spec->op) != nullptr;
    switch (spec->kind) {
        case Kind::Builtin:
            break;
        case Kind::Frame:
        case Kind::Rotate90:
        case Kind::FrameRegion:
            on = on && opThere;
            break;
        case Kind::Dialog:
            on = on && opThere && app::HasDialog(id);
            break;
        case Kind::ToggleTool:
        case Kind::OneShot:
        case Kind::OneShotNoPrev:
            on = on && opThere && app::HasTool(id);
            break;
        case Kind::Hook:
            on = on && app::RegisteredConditionHolds(id, *this, v);
            break;
    }
    switch (id) {
        case kUndo:
            on = on && v.undoAvailable;
            break;
        case kStoreRegion:
            on = on && v.regionTools.regionSet;
            break;
        case kRestoreRegion:
            on = on && v.regionTools.HasStoredRegion();
            break;
        case kPasteFromClipboard:
        case kMergeClipboard:
            // The arrival is tested again because the rules F and Always do not include it.
            on = on && !v.Arriving() && app::ClipboardHasPicture();
            break;
        case kShowImageList:
            on = on && v.imageListWindow;
            break;
        case kActualSize:
            on = on && v.zoom != 1.0;
            break;
        case kSoftProof:
            on = on && app::DisplayColour::Instance().Enabled() &&
                 app::DisplayColour::Instance().SoftProofAvailable();
            break;
        default:
            break;
    }
    // Marks are worked out only for enabled commands; a disabled one shows no check even if its
    // state is on.
    if (checked && on) {
        bool mark = false;
        switch (id) {
            case kRectangleTool:
            case kMagnifyTool:
            case kTextTool:
                mark = v.regionTools.tool == id;
                break;
            case kHidePicture:
                mark = v.pictureHidden;
                break;
            case kSmoothDisplay:
                mark = v.SmoothDisplay();
                break;
            case kColourDisplay:
                mark = app::DisplayColour::Instance().Enabled();
                break;
            case kSoftProof:
                mark = app::DisplayColour::Instance().SoftProof();
                break;
            case kToolBar:
            case kMaskToolBar:
            case kRegionToolBar: {
                const int bar = id == kToolBar       ? res::kMainBar
                                : id == kMaskToolBar ? res::kMaskBar
                                                     : res::kRegionBar;
                // isHidden looks at the bar's own flag. isVisible would also be false while the
                // frame itself is not yet shown, and the mark would be wrong then.
                mark = !bars_.at(bar)->isHidden();
                break;
            }
            case kStatusBar:
                mark = !statusBar()->isHidden();
                break;
            case kShowImageList:
                mark = v.imageListShown;
                break;
            case kCursorInfo:
                mark = v.CursorInfoShown();
                break;
            default:
                // The test against 0 comes first, or a command that is no grid command would be
                // marked whenever the region's grid is 0.
                mark = GridOf(id) != 0 && v.regionTools.region.grid == GridOf(id);
                break;
        }
        *checked = mark;
    }
    return on;
}

void CMainFrame::UpdateCommandUI() {
    for (const auto& [id, a] : actions_) {
        bool checked = false;
        const bool on = CommandEnabled(id, &checked);
        if (a->isEnabled() != on) a->setEnabled(on);
        if (a->isCheckable() && a->isChecked() != checked) a->setChecked(checked);
    }
}

void CMainFrame::OnCommand(int id) {
    // A key may arrive between two idle updates: the rule decides now.
    if (CommandEnabled(id)) RunCommand(id);
    // Needed even when the command was refused or changed nothing: Qt flips a checkable action on
    // the click, and this sets the mark back to the real state.
    UpdateCommandUI();
}

namespace {

void RunThroughFrame(CMainFrame& f, CMirellView& v, const app::CommandSpec& spec) {
    const processing::OperationInfo* op = processing::FindOperation(spec.op);
    if (!op) return;
    CMirellDoc& doc = f.Document();
    const int grid = v.regionTools.region.grid;
    // Without a chosen region the operation works on the whole picture.
    if (!v.regionTools.regionSet) v.SetRegionWhole();
    const processing::FrameHooks hooks = v.Hooks();
    // The operation works on a copy. This lets a FrameRegion command drop the view's region before
    // the run and still process the old one; for Frame commands the copy is written back
    // afterwards.
    processing::ProcessingRegion region = v.regionTools.region;
    if (spec.kind == app::Kind::FrameRegion) {
        // The operation takes the region; the view gives it up.
        v.SetRegionWhole();
        v.regionTools.regionSet = false;
    }
    processing::OpContext ctx{doc, region, hooks, v.undoAvailable, {}};
    const formats::Turn turn =
        processing::WholePictureTurn(spec.op, region, doc.image.width, doc.image.height);
    // The answer must describe the pixels before the operation changes them, so it is taken here
    // and handed to NoteTurned after the run.
    const bool clean =
        turn != formats::Turn::None && formats::PixelsAsRecorded(doc.metadata, doc.image);
    // Mosaic and invert-glass take the view's grid step.
    bool ok;
    if (spec.op == processing::OpId::Mosaic)
        ok = processing::ops::Mosaic().Run(ctx, {grid});
    else if (spec.op == processing::OpId::InvertGlass)
        ok = processing::ops::InvertGlass().Run(ctx, {grid});
    else
        ok = op->run(ctx);
    // The message depends on the error text alone, not on the result of the run.
    if (!ctx.error.empty()) platform::AppMessage(ctx.error);
    if (ok && turn != formats::Turn::None)
        formats::NoteTurned(doc.metadata, clean, doc.image, turn);
    if (spec.kind == app::Kind::Frame) v.regionTools.region = region;
    // A quarter turn swaps the sides, 640 × 480 becoming 480 × 640, so the view must take up the
    // new size. The fresh backup already holds the turned picture, which leaves nothing to undo.
    if (spec.kind == app::Kind::Rotate90 && ok) {
        v.PictureSizeChanged();
        doc.TakeBackup();
        v.undoAvailable = false;
    }
    v.viewport()->update();
}

void Undo(CMainFrame& f, CMirellView& v) {
    CMirellDoc& doc = f.Document();
    app::WaitCursor wait;
    // A changed size means the backup has other dimensions than the picture, so all of it is
    // restored; corners are inclusive, and 640 × 480 gives (0,0)-(639,479). With the size
    // unchanged only the current region is brought back.
    if (doc.sizeChanged) {
        doc.Restore(0, 0, doc.savedWidth - 1, doc.savedHeight - 1);
        v.zoom = 1.0;
        doc.sizeChanged = false;
        if (v.HasPicture()) v.PictureSizeChanged();
    } else {
        const processing::ProcessingRegion& r = v.regionTools.region;
        doc.Restore(r.left, r.top, r.right, r.bottom);
        processing::MaskAndRedisplay(doc, r, v.Hooks());
    }
    doc.wholeImage = false;
    // There is one level of undo and no redo: the command stays off until another step sets the
    // flag again.
    v.undoAvailable = false;
    v.viewport()->update();
}

}  // namespace

void CMainFrame::RunCommand(int id) {
    using namespace cmd;
    using app::Kind;
    const app::CommandSpec* spec = app::FindCommand(id);
    if (!spec) return;
    CMirellView& v = *view_;
    // The pre-step runs before any dispatch. Ask can stop the command, Stamp cannot. Enabling is
    // not tested here, so callers go through OnCommand or check for themselves.
    if (spec->pre == app::Pre::Ask && !v.PreStepAsk()) return;
    if (spec->pre == app::Pre::Stamp) v.PreStepStamp();
    switch (spec->kind) {
        case Kind::Frame:
        case Kind::Rotate90:
        case Kind::FrameRegion:
            RunThroughFrame(*this, v, *spec);
            return;
        case Kind::Dialog: {
            // The curve dialog previews from a backup taken before it opens.
            if (id == kLookup) doc_.TakeBackup();
            const processing::OperationInfo* op = processing::FindOperation(spec->op);
            // A false result leaves the undo flag and the unsaved mark as they were.
            if (app::RunDialog(id, *this, v, op)) {
                v.undoAvailable = true;
                doc_.modified = true;
            }
            v.viewport()->update();
            return;
        }
        case Kind::ToggleTool:
            // Choosing the active tool again switches it off; 0 stands for no tool.
            v.SetTool(v.regionTools.tool == id ? 0 : id);
            return;
        case Kind::OneShot: {
            // Read before SetTool replaces it.
            const int before = v.regionTools.tool;
            if (v.SetTool(id)) {
                v.regionTools.previousTool = before;
                // Clearing free disables the commands under every rule but Always until the tool
                // sets it again. It is cleared only if the tool really started, or nothing would
                // be left to end the wait.
                v.regionTools.free = false;
            }
            return;
        }
        case Kind::OneShotNoPrev:
            if (v.SetTool(id)) v.regionTools.free = false;
            return;
        case Kind::Hook:
            app::RunRegisteredCommand(id, *this, v);
            return;
        // Built-in commands alone leave this switch by break and go on to the cases below; the
        // other kinds have returned.
        case Kind::Builtin:
            break;
    }
    if (const int g = GridOf(id)) {
        v.regionTools.region.grid = g;
        return;
    }
    switch (id) {
        case kOpen:
            OnFileOpen();
            break;
        case kSaveAs:
            OnSaveAs();
            break;
        case kExit:
            // close() leads to closeEvent, so the question about unsaved changes is asked on this
            // way out too.
            close();
            break;
        case kUndo:
            Undo(*this, v);
            break;
        case kHidePicture:
            v.ToggleHidePicture();
            break;
        case kToolBar:
        case kMaskToolBar:
        case kRegionToolBar: {
            QToolBar* bar = bars_.at(id == kToolBar       ? res::kMainBar
                                     : id == kMaskToolBar ? res::kMaskBar
                                                          : res::kRegionBar);
            // Passing isHidden() toggles the bar and agrees with the mark in CommandEnabled.
            bar->setVisible(bar->isHidden());
            break;
        }
        case kStatusBar:
            statusBar()->setVisible(statusBar()->isHidden());
            break;
        case kShowImageList:
            v.ToggleImageList();
            break;
        case kCursorInfo:
            v.ToggleCursorInfo();
            break;
        case kActualSize:
            v.ActualSize();
            break;
        case kFitWindow:
            v.FitToWindow();
            break;
        case kImageInfo:
            app::RunImageInfo(this, doc_);
            break;
        case kSmoothDisplay:
            v.ToggleSmoothDisplay();
            break;
        case kColourDisplay:
        case kSoftProof: {
            auto& colour = app::DisplayColour::Instance();
            if (id == kColourDisplay)
                colour.SetEnabled(!colour.Enabled());
            else
                colour.SetSoftProof(!colour.SoftProof());
            v.RefreshColour();
            break;
        }
        case kHelp:
            app::ShowHelp(this);
            break;
        case kAbout:
            app::RunAboutBox(this);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- open and store

bool CMainFrame::OpenDocumentFile(const QString& path) {
    // Asked before the running read is cancelled, so a refusal keeps both the current picture and
    // the one still arriving.
    if (!SaveModified()) return false;
    // A picture still arriving is given up for the one asked for now.
    CancelPendingOpen();
    // Kept absolute: opening changes the current directory.
    const std::string abs = platform::AbsolutePath(S(path));
    if (formats::BackgroundRead::Handles(abs)) {
        auto read = std::make_unique<formats::BackgroundRead>();
        bool started;
        {
            app::WaitCursor wait;
            started = read->Start(abs, true, backgroundPixels_, backgroundHold_);
        }
        // Header refused or no memory: as any failed open.
        if (!started) return false;
        pending_ = std::move(read);
        pendingPath_ = abs;
        // A read that is already over needs neither arrival display nor timer and is completed on
        // the spot.
        if (!pending_->Running()) return CompletePendingOpen();
        formats::BackgroundRead* r = pending_.get();
        // The callback holds a bare pointer to the reader owned by pending_, so it may be called
        // only while that reader lives. Finishing and cancelling both end the arrival.
        view_->BeginArrival(
            r->Picture(), [r] { return r->RowsReady(); }, abs);
        if (r->ShowsPreview()) view_->SetStatusText(0, QString::fromUtf8(res::kRawPreviewShown));
        // The timer is made once and reused by later opens; it is stopped whenever no read is
        // pending.
        if (!pendingTimer_) {
            pendingTimer_ = new QTimer(this);
            pendingTimer_->setInterval(10);
            connect(pendingTimer_, &QTimer::timeout, this, [this] {
                if (!pending_) return;
                if (pending_->Finished())
                    CompletePendingOpen();
                else
                    view_->RowsArrived();
            });
        }
        pendingTimer_->start();
        UpdateCommandUI();
        // True means only that the read has started. Whether the picture arrives is known in
        // CompletePendingOpen, which the timer calls later.
        return true;
    }
    bool ok;
    {
        app::WaitCursor wait;
        ok = formats::OpenDocument(doc_, abs);
    }
    // A failed read left the picture, its region, zoom and undo as they were.
    if (!ok) return false;
    return AfterOpen();
}

bool CMainFrame::AfterOpen() {
    // A one-shot tool waiting for the old picture (a drop arrives at any
    // time) is given up, or every command would stay disabled.
    if (!view_->regionTools.free) {
        view_->SetTool(0);
        view_->regionTools.free = true;
    }
    view_->InitialUpdate();
    view_->FirstDisplay();
    UpdateCommandUI();
#if defined(__GLIBC__)
    // The previous picture's blocks and the reader's working memory go back
    // to the system now, not at some later allocation.
    malloc_trim(0);
#endif
    return true;
}

bool CMainFrame::CompletePendingOpen() {
    if (!pending_) return false;
    if (pendingTimer_) pendingTimer_->stop();
    // The reader is moved out first, so that a timer tick or a second call during Finish finds
    // nothing pending and does not complete the same read twice.
    std::unique_ptr<formats::BackgroundRead> read = std::move(pending_);
    image::ImageRecord fresh;
    formats::FileResult r;
    {
        app::WaitCursor wait;
        // Joins the worker and shows what the reader had to say.
        r = read->Finish(fresh);
    }
    // The metadata belongs to the reader and must be moved out before the reader is destroyed
    // below.
    image::Metadata md = std::move(read->Metadata());
    const bool raw = formats::FormatOfPath(pendingPath_) == "RAW";
    read.reset();
    if (raw) view_->SetStatusText(0, QString::fromUtf8(res::kReady));
    // The new picture was read into a local record, so on failure the document still holds the old
    // one.
    if (r != formats::FileResult::Ok) {
        view_->EndArrival(false);
        UpdateCommandUI();
        return false;
    }
    // The arrival has to end before AfterOpen refreshes the commands, as they stay disabled while
    // the view reports one.
    view_->EndArrival(true);
    formats::AdoptOpenedPicture(doc_, pendingPath_, fresh, &md);
    const bool opened = AfterOpen();
    if (raw) view_->SetStatusText(0, QString::fromUtf8(res::kRawDeveloped));
    return opened;
}

void CMainFrame::CancelPendingOpen() {
    if (!pending_) return;
    // Timer, reader and view are ended in this order, so no tick can ask a destroyed reader for
    // rows.
    if (pendingTimer_) pendingTimer_->stop();
    pending_.reset();  // stops the worker between two bands and frees its rows
    view_->EndArrival(false);
    UpdateCommandUI();
}

int CMainFrame::OpenRowsReady() const { return pending_ ? pending_->RowsReady() : 0; }

bool CMainFrame::WaitForOpen() {
    // False also when the read has been completed before. The wait blocks this thread without
    // running its event loop, so the timer cannot complete the read in between and the call below
    // does it.
    if (!pending_) return false;
    while (pending_ && !pending_->Finished()) QThread::msleep(1);
    return CompletePendingOpen();
}

void CMainFrame::SetBackgroundOpen(long long fromPixels, std::function<void(int)> hold) {
    // Both values are handed to a reader as it starts, so they take effect with the next open and
    // not with one already running.
    backgroundPixels_ = fromPixels;
    backgroundHold_ = std::move(hold);
}

void CMainFrame::OnFileOpen() {
    const QString path = app::RunOpenDialog(this);
    if (path.isEmpty()) return;
    OpenDocumentFile(path);
    doc_.fromClipboard = false;
}

bool CMainFrame::OnSaveAs() {
    bool written = false;
    return StorePicture(written);
}

bool CMainFrame::SaveModified() {
    // True means that the caller may replace or close the picture. An unchanged or absent picture,
    // or the question switched off in the settings, gives true without asking.
    if (!doc_.modified || !doc_.HasImage()) return true;
    if (!platform::ReadSetting(platform::setting::kAskUnsaved)) return true;
    switch (platform::ShowMessage("画像は変更されています。保存しますか？", platform::kAppTitle,
                                  platform::MsgButtons::SaveDiscardCancel,
                                  platform::MsgIcon::Question)) {
        case platform::MsgResult::Yes: {
            // Only a picture actually written may be given up.
            bool written = false;
            StorePicture(written);
            // StorePicture's own result would not do here, since it is true for every outcome but
            // Refused once the dialog is accepted.
            return written;
        }
        case platform::MsgResult::No:
            return true;
        // Cancel ends here, and false stops the open or close that asked.
        default:
            return false;
    }
}

bool CMainFrame::StorePicture(bool& written) {
    // Two answers are given: `written` is true only when the file was stored, while the return
    // value says that the dialog was accepted with a path and the store was not refused.
    written = false;
    const std::string dir = platform::ReadSetting(platform::setting::kImageSaveDir);
    const std::string ext = platform::ReadSetting(platform::setting::kImageSaveExt);
    const int quality = platform::ReadSetting(platform::setting::kJpegQuality);
    const bool interlace = platform::ReadSetting(platform::setting::kGifInterlace);
    app::CSpecialFileDialog d(this, quality, interlace);
    d.setWindowTitle(QStringLiteral("画像ﾌｧｲﾙの格納"));
    d.setNameFilters(app::StoreFilters());
    // The index counts from 1, and 0 means that no filter fits the saved extension: 2 selects the
    // second filter, at [1]. With 0 the dialog keeps its own choice.
    if (const int f = app::StoreFilterIndex(ext)) d.selectNameFilter(app::StoreFilters()[f - 1]);
    // A saved folder that no longer exists is passed over, and the dialog starts where it would by
    // itself.
    if (platform::IsDirectory(dir)) d.setDirectory(Q(dir));
    app::SuffixFollowsFilter(d);
    d.selectFile(Q(app::DefaultStoreName(doc_, ext)));
    if (app::ExecFileDialog(d) != QDialog::Accepted) return false;
    const QString path = app::ChosenSavePath(d);
    if (path.isEmpty()) return false;
    app::WaitCursor wait;
    const app::StoreResult r = app::StoreAfterDialog(doc_, S(path), d.Quality(), d.Interlace());
    if (r == app::StoreResult::Written) {
        written = true;
        // Cleared only after a real write; any other result keeps the question about unsaved
        // changes alive.
        doc_.modified = false;
    }
    return r != app::StoreResult::Refused;
}

// ---------------------------------------------------------------- status bar

void CMainFrame::ShowStatusPane(int pane) {
    // Panes 4 and 5 are refused because the clock tick writes them directly and they have no
    // buffer.
    if (pane < 0 || pane > 3 || !panes_[pane]) return;
    const QString& t = app::StatusBuffer(pane);
    if (panes_[pane]->text() != t) {
        panes_[pane]->setText(t);
    }
}

QLabel* CMainFrame::StatusPane(int i) const { return i >= 0 && i < 6 ? panes_[i] : nullptr; }
QToolBar* CMainFrame::ToolBar(int res) const {
    auto it = bars_.find(res);
    return it == bars_.end() ? nullptr : it->second;
}

int CMainFrame::NarrowestWidth() const {
    // The menu bar's hint is its width with every menu on one line.
    const int menu = menuBar()->sizeHint().width();
    QStatusBar* sb = statusBar();
    // Gap and size grip are counted as in AllotPanes. The two must stay in step, or a frame of
    // this width would still cut panes short.
    const int gap = sb->layout() && sb->layout()->spacing() > 0 ? sb->layout()->spacing() : 6;
    // Every pane with its text: "ﾚﾃﾞｨ", zoom, size, region, date and clock.
    int panes = 6 * gap + (sb->isSizeGripEnabled() ? 16 : 0) +
                panes_[0]->fontMetrics().horizontalAdvance(QString::fromUtf8(res::kReady)) + 24;
    for (int i = 1; i <= 5; ++i)
        if (auto* p = dynamic_cast<StatusPaneLabel*>(panes_[i]))
            panes += std::max(p->PaneWidth(), 0);
    // The wider of the two decides: a menu of 420 and panes of 510 give 510, or 420 while the
    // status bar is hidden.
    return std::max(menu, sb->isVisible() ? panes : 0);
}

void CMainFrame::SetCaption(const QString& c) {
    if (windowTitle() != c) setWindowTitle(c);
}

void CMainFrame::UpdateDateAndClock() {
    // Weekday from the user's locale, two-digit year, month without a
    // leading zero, two-digit day.
    panes_[4]->setText(TimeText("%A, %y %-m %d, "));
    panes_[5]->setText(TimeText("%X"));
    for (int i = 4; i <= 5; ++i)
        SetPaneWidth(panes_[i], panes_[i]->fontMetrics().horizontalAdvance(panes_[i]->text()) + 10);
    // The new texts may be wider or narrower than the last ones without any resize of the bar, so
    // the room is shared out again here.
    AllotPanes(statusBar(), panes_);
    // Before the frame is shown its position and those of the bars are not settled, so nothing is
    // stored.
    if (!isVisible()) return;
    // The rectangles of the frame and the two smaller bars, for whoever
    // wants them; only written when they moved.
    const QRect rects[3] = {frameGeometry(), ScreenRect(bars_.at(res::kMaskBar)),
                            ScreenRect(bars_.at(res::kRegionBar))};
    // The rectangles are joined into one text, such as "10,20,800,600;" for the first, and
    // compared with the last one. This runs each second, and the comparison spares the settings a
    // write when nothing moved.
    QString keys;
    for (const QRect& r : rects)
        keys += QStringLiteral("%1,%2,%3,%4;").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    if (keys == lastKeys_) return;
    lastKeys_ = keys;
    // Index 0 is the frame, 1 the mask bar and 2 the region bar. These values are kept apart from
    // the placement that ApplySavedPlacement reads.
    for (int i = 0; i < 3; ++i) {
        platform::WriteSetting(platform::setting::kBarPosX, rects[i].x(), i);
        platform::WriteSetting(platform::setting::kBarPosY, rects[i].y(), i);
        platform::WriteSetting(platform::setting::kBarWidth, rects[i].width(), i);
        platform::WriteSetting(platform::setting::kBarHeight, rects[i].height(), i);
    }
}

// ---------------------------------------------------------------- placement

void CMainFrame::ApplySavedPlacement() {
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen a size of 1024 × 768 is assumed, so the rectangle can still be worked out.
    const QSize screen = s ? s->size() : QSize(1024, 768);
    const app::FrameRect r = app::FrameCreationRect(
        platform::ReadSetting(platform::setting::kWindowPosX),
        platform::ReadSetting(platform::setting::kWindowPosY),
        platform::ReadSetting(platform::setting::kWindowWidth),
        platform::ReadSetting(platform::setting::kWindowHeight), screen.width(), screen.height());
    resize(r.width, r.height);
    move(r.x, r.y);
}

void CMainFrame::SavePlacement() {
    // Both closeEvent and the destructor call this; the first call stores the placement and later
    // ones do nothing.
    if (placementSaved_) return;
    placementSaved_ = true;
    // The position includes the window's border and the size does not, which matches what move()
    // and resize() expect when the placement is applied again.
    const QPoint at = frameGeometry().topLeft();
    platform::WriteSetting(platform::setting::kWindowPosX, at.x());
    platform::WriteSetting(platform::setting::kWindowPosY, at.y());
    platform::WriteSetting(platform::setting::kWindowWidth, width());
    platform::WriteSetting(platform::setting::kWindowHeight, height());
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    // On a refusal the ignored event keeps the window open, and a picture still arriving goes on
    // arriving, because the cancel comes only after this test.
    if (!SaveModified()) {
        e->ignore();
        return;
    }
    CancelPendingOpen();
    SavePlacement();
    QMainWindow::closeEvent(e);
}

// ---------------------------------------------------------------- drop

void CMainFrame::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* e) {
    // Qt also asks during the move, so the condition must be the same as on entering.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* e) {
    // URLs that are not local files are left out; a drop may therefore hand on an empty list.
    std::vector<std::string> paths;
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile()) paths.push_back(S(u.toLocalFile()).substr(0, 770));
    e->acceptProposedAction();
    DropPaths(paths);
}

void CMainFrame::DropPaths(const std::vector<std::string>& paths) {
    app::IntakeCounter counter;
    for (const auto& p : paths) app::IntakePath(p, counter);
    // The count is passed on even when nothing was taken in. Only the first path is opened,
    // however many were dropped, and OpenDocumentFile may still be stopped by the question about
    // unsaved changes.
    app::CompleteIntake(counter.count);
    if (counter.count > 0) OpenDocumentFile(Q(app::FirstIntakePath()));
}
