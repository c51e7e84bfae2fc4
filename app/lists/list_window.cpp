/*
 * Shows a picture list as numbered rows beside a painted sheet of thumbnails, and runs the
 * commands on its entries. LoadList fills entries_ and missing_, which share their index with the
 * list rows and the thumbnail cells; BuildCatalogue then draws the sheet into catalogue_, or
 * LoadList takes it from the stored file. Clicks and row changes settle on one current entry,
 * which the open, move, copy and delete commands take by index. Automatic display steps through
 * the entries on timer_, hiding the list meanwhile. Batch tools plug in as runners kept outside
 * the window, and RunAction passes files to them through a work file.
 */
#include "app/lists/list_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "app/lists/folder_dialog.h"
#include "app/lists/list_folder_dialog.h"
#include "app/lists/progress_window.h"
#include "app/logic/store_logic.h"
#include "app/main_window/display_colour.h"
#include "app/main_window/extensions.h"
#include "app/main_window/file_dialogs.h"
#include "app/main_window/ui_support.h"
#include "app/main_window/view.h"
#include "formats/dispatch.h"
#include "image/document.h"
#include "image/image_record.h"
#include "lists/batch_rename.h"
#include "lists/list_files.h"
#include "lists/list_folder.h"
#include "lists/qt/catalogue_image.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "platform/workdir.h"
#include "resources/commands.h"
#include "resources/menu.h"

namespace app {

// Draws nothing and keeps no state itself: painting and left clicks go to the owning window, which
// holds the catalogue, the layout and the scroll position.
class ListPictureArea : public QWidget {
  public:
    explicit ListPictureArea(CListWindow& w) : QWidget(&w), w_(w) {
        // Qt does not clear the background of a widget with this attribute, so PaintArea has to
        // cover the whole area itself, which its first fill does.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(399, 300);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        w_.PaintArea(p, size());
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) w_.ClickArea(e->position().toPoint(), false);
    }
    // Qt delivers an ordinary press before the double-click, so ClickArea runs twice: the first
    // call selects the entry, the second selects it again and opens it.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) w_.ClickArea(e->position().toPoint(), true);
    }

  private:
    CListWindow& w_;
};

namespace {

// A function-local static exists from its first use, so runners can be registered before any
// window is made. The array is indexed by the enum's value; a fifth ListAction needs a larger
// array here and in actionButtons_.
ListActionRunner& ActionRunner(ListAction a) {
    static ListActionRunner runners[4];
    return runners[int(a)];
}

QString Fmt(const char* fmt, const QString& a) { return QString::fromUtf8(fmt).arg(a); }

}  // namespace

CListWindow::CListWindow(CMirellView& view) : QDialog(&view), view_(view) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("画像ﾘｽﾄ"));
    setModal(false);

    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("選択画像一覧"), this));
    list_ = new QListWidget(this);
    list_->setMinimumWidth(180);
    left->addWidget(list_, 1);
    top->addLayout(left);

    auto* mid = new QVBoxLayout;
    auto* pic = new QHBoxLayout;
    area_ = new ListPictureArea(*this);
    // The rows in sight are converted anew at the next paint.
    connect(&DisplayColour::Instance().Notifier(), &MonitorNotifier::monitorsChanged, area_,
            [this] { area_->update(); });
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setRange(0, 0);
    scroll_->setSingleStep(1);
    scroll_->setPageStep(2);
    pic->addWidget(area_, 1);
    pic->addWidget(scroll_);
    mid->addLayout(pic, 1);
    label_ = new QLabel(this);
    label_->setMinimumWidth(300);
    mid->addWidget(label_);
    top->addLayout(mid, 1);

    auto* right = new QVBoxLayout;
    // Adds the buttons from top to bottom in the order of the calls. Those made with enabled false
    // wait for CatalogueChanged to turn them on.
    auto button = [&](const char* text, auto slot, bool enabled = true) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setEnabled(enabled);
        connect(b, &QPushButton::clicked, this, slot);
        right->addWidget(b);
        return b;
    };
    button("参照ｲﾒｰｼﾞを作成", [this] { BuildCatalogue(); });
    actionButtons_[int(ListAction::Convert)] = button(
        "ﾌｫｰﾏｯﾄ一括変換", [this] { RunAction(ListAction::Convert); }, false);
    actionButtons_[int(ListAction::Rename)] = button(
        "一括ﾘﾈｰﾑ", [this] { RunAction(ListAction::Rename); }, false);
    button("別のﾘｽﾄを作成",
           [this] { view_.ListWindowMessage(cmd::kListCommand, cmd::kImageList); });
    actionButtons_[int(ListAction::Print)] = button(
        "画像ﾘｽﾄの印刷", [this] { RunAction(ListAction::Print); }, false);
    storeButton_ = button(
        "画像ﾘｽﾄの格納", [this] { StoreCatalogue(); }, false);
    button("選択画像を表示", [this] { OpenEntry(Current()); });
    button("選択画像を移動", [this] { MoveEntry(Current()); });
    button("選択画像をｺﾋﾟｰ", [this] { CopyEntry(Current()); });
    button("選択画像を削除", [this] { DeleteEntry(Current()); });
    autoButton_ = button("自動連続表示", [this] { ToggleAutoDisplay(); });
    actionButtons_[int(ListAction::SlideShow)] = button(
        "スライドショー", [this] { RunAction(ListAction::SlideShow); }, false);
    button("このﾘｽﾄを非表示",
           [this] { view_.ListWindowMessage(cmd::kListCommand, cmd::kShowImageList); });
    hide_ = new QCheckBox(QStringLiteral("画像表示後非表示"), this);
    right->addWidget(hide_);
    auto* sec = new QHBoxLayout;
    seconds_ = new QSpinBox(this);
    seconds_->setRange(1, 600);
    sec->addWidget(seconds_);
    sec->addWidget(new QLabel(QStringLiteral("秒間隔"), this));
    right->addLayout(sec);
    right->addStretch();
    top->addLayout(right);

    // Both values are set before the connections that save them exist, so reading the settings
    // here does not write them back. The spin box range also bounds what was stored: 0 becomes 1,
    // and 1000 becomes 600.
    hide_->setChecked(lists::ReadHideFlag() == 1);
    seconds_->setValue(lists::ReadDispSecond());

    connect(list_, &QListWidget::currentRowChanged, this, [this](int k) {
        if (k >= 0) SelectEntry(k);
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OpenEntry(Current()); });
    connect(scroll_, &QScrollBar::valueChanged, area_, qOverload<>(&QWidget::update));
    // Written as they change, so that a reload of the list (which reads
    // them) keeps what the user set.
    connect(seconds_, &QSpinBox::valueChanged, this, [this](int s) {
        // Restarts a running timer with the new interval, counted from now; an idle timer must
        // stay idle, or changing the number would start the automatic display.
        if (timer_.isActive()) timer_.start(s * 1000);
        lists::WriteListSettings(hide_->isChecked() ? 1 : 0, s);
    });
    connect(hide_, &QCheckBox::toggled, this,
            [this](bool on) { lists::WriteListSettings(on ? 1 : 0, seconds_->value()); });
    connect(&timer_, &QTimer::timeout, this, [this] { AutoDisplayTick(); });

    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && screen->size().width() > 900) {
        const QSize hint = sizeHint();
        const int w = int(0.68 * screen->size().width());
        // Keeps the proportions of the size hint at the new width. On a 1920 wide screen w is
        // 1305, and a hint of 800 x 500 gives h = 815. On a 1000 wide screen w is 680 and h would
        // be 425, so the hint's height of 500 is used instead.
        const int h = hint.width() > 0 ? hint.height() * w / hint.width() : hint.height();
        resize(w, std::max(h, hint.height()));
        move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
    }

    // The view's right button stops the automatic display and brings the
    // list, hidden while the pictures ran, back (command 32777).
    view_.rightButtonFilter = [this](QMouseEvent*) {
        // The result tells whether the click was used up: true just when it stopped a running
        // display.
        if (!timer_.isActive()) return false;
        StopAutoDisplay();
        if (!view_.imageListShown) view_.ListWindowMessage(cmd::kListCommand, cmd::kShowImageList);
        return true;
    };
}

CListWindow::~CListWindow() {
    // The filter captures this window, so it must not stay behind in the view once the window is
    // gone.
    view_.rightButtonFilter = nullptr;
    lists::WriteListSettings(hide_->isChecked() ? 1 : 0, seconds_->value());
}

QWidget* CListWindow::PictureArea() const { return area_; }
int CListWindow::Current() const { return list_->currentRow(); }
int CListWindow::ScrollRow() const { return scroll_->value(); }
QString CListWindow::LabelText() const { return label_->text(); }

// Gives direct access to the pixels of catalogue_, not a copy. The pointer holds only until
// catalogue_ is assigned or resized, so take a new view for each use. Asking for writable bits
// also changes the image's cacheKey, which makes PaintArea convert the visible rows again after
// drawing through a view. Rows are padded by QImage, so bytesPerLine may exceed three times the
// width.
lists::RgbView CListWindow::View() {
    return {catalogue_.bits(), catalogue_.bytesPerLine(), catalogue_.width(), catalogue_.height()};
}

// Replaces everything the window shows with the stored list. The automatic display stops first,
// because its position counts through the old entries.
void CListWindow::LoadList() {
    StopAutoDisplay();
    const int n = lists::ListedFileCount();
    entries_.clear();
    for (int k = 0; k < n; ++k) entries_.push_back(lists::GetListEntry(k));
    missing_ = lists::MissingFlags(entries_);
    {
        // Without the blocker, changes of the current row during the refill would run SelectEntry
        // while the label, outline and catalogue still belong to the old list.
        const QSignalBlocker block(list_);
        list_->clear();
        for (int k = 0; k < n; ++k) list_->addItem(Q(lists::ListText(k + 1, entries_[k])));
    }
    outlined_ = -1;
    catalogue_ = QImage();
    scroll_->setRange(0, 0);
    label_->setText(n > 0 ? Q(entries_[0]) : QString());
    if (n > 0) {
        // The first row becomes current without SelectEntry running, so outlined_ stays -1 and no
        // cell is framed until the user picks one.
        const QSignalBlocker block(list_);
        list_->setCurrentRow(0);
    }
    hide_->setChecked(lists::ReadHideFlag() == 1);
    seconds_->setValue(lists::ReadDispSecond());

    layout_ = lists::MakeLayout(area_->width(), n);
    const std::string path = lists::CataloguePath();
    if (platform::FileExists(path) && layout_.d > 0 && layout_.Rows() > 0) {
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        // An unreadable file leaves catalogue_ null, which the rest of the window takes as no
        // catalogue; the file itself stays until a build replaces it.
        if (!lists::ReadCatalogue(path, px, w, h)) {
        } else if (!lists::CatalogueFitsList(w, h, n)) {
            // Made for another list: its cells would show other pictures.
            // Dropped, so the next build makes it afresh.
            platform::DeleteFile(path);
        } else {
            // The stored picture is drawn unscaled at the top left of a sheet sized for the
            // present layout; whatever it does not cover stays grey.
            catalogue_ = QImage(layout_.Width(), layout_.Height(), QImage::Format_RGB888);
            if (!catalogue_.isNull()) {
                catalogue_.fill(QColor(192, 192, 192));
                // This QImage only wraps px, which must live until the drawing is done. The stride
                // is given because the rows are packed: at a width of 399 a row takes 1197 bytes,
                // where QImage would otherwise assume 1200.
                const QImage stored(px.data(), w, h, 3 * w, QImage::Format_RGB888);
                QPainter p(&catalogue_);
                p.drawImage(0, 0, stored);
                p.end();
                // The scroll bar counts rows, not pixels: 3 rows give the range 0 to 2, so that
                // even the last row can be brought to the top.
                scroll_->setRange(0, layout_.Rows() - 1);
            }
        }
    }
    CatalogueChanged();
}

// Draws the thumbnails of all entries anew and stores them. An empty list counts as success; a
// cancel or lack of memory returns false.
bool CListWindow::BuildCatalogue() {
    // The progress window handles pending events during the build, so a timer left running would
    // open pictures in the middle of it.
    StopAutoDisplay();
    const int n = Count();
    layout_ = lists::MakeLayout(area_->width(), n);
    if (n == 0) {
        // Nothing to draw is not a lack of memory: the catalogue is empty.
        catalogue_ = QImage();
        outlined_ = -1;
        label_->clear();
        platform::WriteSetting(platform::setting::kOldFiles, 0);
        platform::DeleteFile(lists::CataloguePath());
        scroll_->setRange(0, 0);
        CatalogueChanged();
        return true;
    }
    CProgressWnd progress;
    lists::qt::BuildHooks hooks;
    // The hooks touch widgets, so they have to be called on the GUI thread, however many threads
    // read the files. They refer to locals of this call and must not be kept after it.
    hooks.begun = [&] {
        outlined_ = -1;
        // Above this window; the main window, and with it this one and
        // every command, stays disabled while the thumbnails are made.
        progress.Create(this);
        progress.SetStatus(QStringLiteral("画像イメージをセット中"));
        progress.SetRange(0, n);
    };
    hooks.cancelled = [&progress] { return progress.CheckCancel(); };
    hooks.status = [&](int, const std::string& text, bool reading) {
        label_->setText(Q(text));
        if (reading) progress.SetStatus(Q(text));
    };
    hooks.cellDone = [&](int k) {
        // k counts from 0, so the last cell brings the bar to n and 100 %; with 8 entries, k = 2
        // shows 37 %. SetPos also handles waiting events, which lets the area repaint while the
        // build goes on.
        progress.SetPos(k + 1);
        area_->update();
    };
    const lists::qt::BuildResult built = lists::qt::BuildCatalogue(
        entries_, missing_, layout_.d, catalogueThreads, catalogue_, hooks);
    // The destructor of progress takes the window down here and enables the main window again.
    if (built == lists::qt::BuildResult::NoMemory) return false;
    progress.DestroyWindow();
    // A cancelled build leaves no stored catalogue, so the next LoadList finds none to show.
    if (built == lists::qt::BuildResult::Cancelled) {
        label_->clear();
        platform::WriteSetting(platform::setting::kOldFiles, 0);
        platform::DeleteFile(lists::CataloguePath());
        scroll_->setRange(0, 0);
        CatalogueChanged();
        return false;
    }
    platform::WriteSetting(platform::setting::kOldFiles, n);
    lists::WriteCatalogue(View(), lists::CataloguePath());
    scroll_->setRange(0, layout_.Rows() - 1);
    scroll_->setValue(0);
    CatalogueChanged();
    return true;
}

// Replaces any earlier runner of the same action. A window already open adjusts its button at the
// next CatalogueChanged, that is, after a load or a build.
void RegisterListAction(ListAction action, ListActionRunner run) {
    ActionRunner(action) = std::move(run);
}

void ClearListActions() {
    for (ListAction a :
         {ListAction::Convert, ListAction::Rename, ListAction::Print, ListAction::SlideShow})
        ActionRunner(a) = nullptr;
}

void CListWindow::RunAction(ListAction action) {
    const ListActionRunner& run = ActionRunner(action);
    // Tested again although the button should be disabled: ClearListActions can remove a runner
    // while an open window still shows its button enabled.
    if (!run) return;
    StopAutoDisplay();
    const bool handsOverFiles = action == ListAction::Convert || action == ListAction::Rename;
    // The work file has to be complete before the runner starts, since the runner gets no file
    // names through its arguments; if it cannot be written, nothing runs.
    if (handsOverFiles && !lists::WriteConversionList(entries_, missing_)) return;
    const bool ok = run(this, Count(), seconds_->value());
    // Done whatever the runner returned, as the work file and not the result tells which names
    // changed. It must come before the file is deleted.
    if (action == ListAction::Rename) FollowRenamedFiles();
    if (handsOverFiles) platform::DeleteFile(platform::WorkFile(lists::kCFListName));
    if (action == ListAction::Rename && ok)
        platform::AppMessage(lists::kRenamedAllText, platform::MsgIcon::Information);
}

void CListWindow::FollowRenamedFiles() {
    // The rename leaves CFLIST.INF naming, record by record, the files this
    // window handed over; the entries take those names, so none of them
    // leads to another photo.
    std::vector<std::string> now;
    if (!lists::ReadCountedList(platform::WorkFile(lists::kCFListName), now)) return;
    std::vector<std::string> handed;
    // Missing entries were not handed over, so they are left out here too and both lists pair up
    // by position. With a, b, c and b missing, a, c was handed over; if x, c comes back, only a
    // becomes x.
    for (int k = 0; k < Count(); ++k)
        if (!Missing(k)) handed.push_back(entries_[std::size_t(k)]);
    // With a different number of records the pairing by position would give entries the names of
    // other files, so nothing is changed.
    if (now.size() != handed.size()) return;
    std::map<std::string, std::string> renamed;
    for (std::size_t i = 0; i < handed.size(); ++i)
        if (now[i] != handed[i]) renamed.emplace(handed[i], now[i]);
    if (renamed.empty()) return;
    std::vector<bool> changed(entries_.size(), false);
    for (int k = 0; k < Count(); ++k) {
        if (Missing(k)) continue;
        // Looks up the old name, and each entry is visited once, so even a swap of two names comes
        // out right: a takes b and b takes a. An entry listed twice takes the new name in both
        // places.
        const auto it = renamed.find(entries_[std::size_t(k)]);
        if (it == renamed.end()) continue;
        entries_[std::size_t(k)] = it->second;
        changed[std::size_t(k)] = true;
        // Also changes the stored list, from which LoadList fills the window again.
        lists::SetListEntry(k, it->second);
        list_->item(k)->setText(Q(lists::ListText(k + 1, it->second)));
    }
    if (Current() >= 0) label_->setText(Q(entries_[std::size_t(Current())]));
    if (HasCatalogue()) {
        lists::qt::RedrawCells(catalogue_, entries_, missing_, layout_.d, changed,
                               catalogueThreads);
        lists::WriteCatalogue(View(), lists::CataloguePath());
    }
    area_->update();
}

void CListWindow::CatalogueChanged() {
    // Storing needs a catalogue, while the batch actions depend only on a runner being registered
    // and work without thumbnails.
    storeButton_->setEnabled(HasCatalogue());
    for (ListAction a :
         {ListAction::Convert, ListAction::Rename, ListAction::Print, ListAction::SlideShow})
        actionButtons_[int(a)]->setEnabled(bool(ActionRunner(a)));
    area_->update();
}

bool CListWindow::StoreCatalogue() {
    if (!HasCatalogue()) return false;
    CMirellDoc store;
    // The record is made before the dialog opens, so a failure here ends the command before the
    // user is asked for a name.
    if (!lists::CatalogueRecord(View(), store.image)) return false;
    const std::string dir = platform::ReadSetting(platform::setting::kImageSaveDir);
    const std::string ext = platform::ReadSetting(platform::setting::kImageSaveExt);
    int quality = platform::ReadSetting(platform::setting::kJpegQuality);
    bool interlace = platform::ReadSetting(platform::setting::kGifInterlace);
    QFileDialog d(this, QStringLiteral("画像ﾌｧｲﾙの格納"));
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setNameFilters(StoreFilters());
    // StoreFilterIndex counts from 1, with 0 for no match: 1 selects the first filter, 0 leaves
    // the dialog's own choice.
    if (const int f = StoreFilterIndex(ext)) d.selectNameFilter(StoreFilters()[f - 1]);
    if (platform::IsDirectory(dir)) d.setDirectory(Q(dir));
    // The setting holds a pattern: "*.jpg" gives the suffix "jpg", which the dialog appends to a
    // name typed without one.
    if (ext.rfind("*.", 0) == 0) d.setDefaultSuffix(Q(ext.substr(2)));
    if (ExecFileDialog(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
    const std::string path = S(d.selectedFiles().front());
    const std::string pext = platform::SplitPath(path).ext;
    if (pext == ".jpg" && !RunJpegQualityDialog(this, quality)) return false;
    if (pext == ".gif" && !RunGifFormatDialog(this, interlace)) return false;
    return StoreAfterDialog(store, path, quality, interlace) == StoreResult::Written;
}

void CListWindow::ScrollTo(int row) { scroll_->setValue(std::clamp(row, 0, scroll_->maximum())); }

void CListWindow::SelectEntry(int k) {
    if (k < 0 || k >= Count()) return;
    // When the list itself reported the change, the row is already current. For other callers the
    // blocker keeps setCurrentRow from calling this method a second time.
    if (list_->currentRow() != k) {
        const QSignalBlocker block(list_);
        list_->setCurrentRow(k);
    }
    label_->setText(Q(entries_[k]));
    outlined_ = k;
    if (HasCatalogue()) ScrollTo(lists::SelectionFor(k).scrollRow);
    area_->update();
}

void CListWindow::PaintArea(QPainter& p, const QSize& size) {
    p.fillRect(QRect(QPoint(0, 0), size), QColor(50, 50, 50));
    if (!HasCatalogue()) return;
    // The scroll row becomes a pixel offset into the sheet: with d = 100 and row 2, painting
    // starts at 200, and a cell at y = 400 appears at 200.
    const int top = ScrollRow() * layout_.d;
    const QRect part(0, top, catalogue_.width(),
                     std::min(catalogue_.height() - top, std::max(size.height(), 0)));
    static const std::vector<std::uint8_t> srgb;
    if (const DisplayTransform t = DisplayColour::Instance().For(srgb, screen(), {})) {
        // The cells are sRGB: converted to the monitor's colours once for
        // the rows in sight, not at every repaint.
        const ShownKey key{catalogue_.cacheKey(), part, t.get()};
        if (!(key == shownKey_)) {
            shown_ = catalogue_.copy(part).convertToFormat(QImage::Format_RGB32);
            ConvertImage(*t, shown_);
            shownKey_ = key;
        }
        p.drawImage(QPoint(0, 0), shown_);
    } else {
        p.drawImage(QPoint(0, 0), catalogue_, part);
    }
    if (outlined_ >= 0) {
        const lists::Rect c = layout_.Cell(outlined_);
        const int y = c.y - top;
        // A cell wholly above or below the visible part gets no frame. The frame is inset by one
        // pixel because the pen is two wide and centred on the line: in a cell from 0 to 100 the
        // strokes cover 0 to 2 and 98 to 100.
        if (y + c.h > 0 && y < size.height()) {
            p.setPen(QPen(QColor(255, 255, 0), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(c.x + 1, y + 1, c.w - 2, c.h - 2));
        }
    }
}

// Unlike SelectEntry this does not scroll, so the cells stay under the pointer and the second
// press of a double-click meets the same entry.
void CListWindow::ClickArea(QPoint at, bool open) {
    if (!HasCatalogue()) return;
    const int k = lists::EntryAtPoint(layout_, ScrollRow(), at.x(), at.y());
    if (k < 0) return;
    {
        const QSignalBlocker block(list_);
        list_->setCurrentRow(k);
    }
    label_->setText(Q(entries_[k]));
    outlined_ = k;
    area_->update();
    if (open) OpenEntry(k);
}

void CListWindow::OpenEntry(int k) {
    if (k < 0 || k >= Count()) return;
    if (Missing(k)) {
        platform::AppMessage(
            S(Fmt("画像 [%1] は削除されているか移動されています", list_->item(k)->text())),
            platform::MsgIcon::Warning);
        return;
    }
    view_.ListWindowMessage(cmd::kListOpenChosen, 0, Q(entries_[k]));
    // The same command shows and hides the list, so the test is needed: sent while the list is
    // hidden, it would bring it back.
    if (hide_->isChecked() && view_.imageListShown)
        view_.ListWindowMessage(cmd::kListCommand, cmd::kShowImageList);
}

// The entry is flagged, not removed, so that the indices of entries, rows and cells still agree.
// Callers have checked k.
void CListWindow::MarkMissing(int k) {
    missing_[k] = true;
    if (HasCatalogue()) {
        lists::DrawMissingCross(View(), layout_.Cell(k));
        area_->update();
    }
}

static QString AskFolder(const std::function<QString(const QString&)>& choose, const char* prompt,
                         QWidget* parent) {
    const QString p = QString::fromUtf8(prompt);
    if (choose) return choose(p);
    return ChooseFolder(parent, p);
}

void CListWindow::MoveEntry(int k) {
    if (k < 0 || k >= Count()) return;
    if (Missing(k)) {
        platform::AppMessage(entries_[k] + " は削除されているか移動されています");
        return;
    }
    const QString to = AskFolder(chooseFolder, "移動先のディレクトリーを指定して下さい", this);
    if (to.isEmpty()) return;
    // Marked only when the move succeeded: the entry keeps its old path, where the file no longer
    // is. CopyEntry has no such step because the source stays.
    if (lists::MoveListedFile(entries_[k], S(to))) MarkMissing(k);
}

void CListWindow::CopyEntry(int k) {
    if (k < 0 || k >= Count()) return;
    if (Missing(k)) {
        platform::AppMessage(entries_[k] + " は削除されているか移動されています");
        return;
    }
    const QString to = AskFolder(chooseFolder, "コピー先のディレクトリーを指定して下さい", this);
    if (to.isEmpty()) return;
    lists::CopyListedFile(entries_[k], S(to));
}

void CListWindow::DeleteEntry(int k) {
    if (k < 0 || k >= Count()) return;
    if (Missing(k)) {
        platform::AppMessage(
            S(Fmt("画像 [%1] すでに削除されているか移動されています", list_->item(k)->text())));
        return;
    }
    if (lists::DeleteListedFile(entries_[k])) MarkMissing(k);
}

void CListWindow::StopAutoDisplay() {
    if (!timer_.isActive()) return;
    timer_.stop();
    autoButton_->setText(QStringLiteral("自動連続表示"));
    view_.SetStatusText(0, QString::fromUtf8(res::kReady));
}

void CListWindow::ToggleAutoDisplay() {
    if (timer_.isActive()) {
        StopAutoDisplay();
        return;
    }
    autoNext_ = 0;
    // The timer must run before OpenNextAuto: if no entry can be shown, that method calls
    // StopAutoDisplay, which does nothing on an idle timer and would leave the button text and
    // status as set here.
    timer_.start(seconds_->value() * 1000);
    view_.SetStatusText(0, QStringLiteral("画像を連続表示中..."));
    autoButton_->setText(QStringLiteral("連続表示の停止"));
    if (view_.imageListShown) view_.ListWindowMessage(cmd::kListCommand, cmd::kShowImageList);
    OpenNextAuto();
}

// Opens the next existing entry and moves past it. With entries 0 to 3 and 1 missing it shows 0, 2
// and 3; the tick after that ends the display, so the last picture also keeps its full interval.
void CListWindow::OpenNextAuto() {
    while (autoNext_ < Count() && Missing(autoNext_)) ++autoNext_;
    if (autoNext_ >= Count()) {
        // Past the last entry: the list comes back.
        StopAutoDisplay();
        if (!view_.imageListShown) view_.ListWindowMessage(cmd::kListCommand, cmd::kShowImageList);
        return;
    }
    view_.ListWindowMessage(cmd::kListOpenChosen, 0, Q(entries_[autoNext_]));
    ++autoNext_;
}

void CListWindow::AutoDisplayTick() { OpenNextAuto(); }

void CListWindow::ShowContextMenu(QPoint global) {
    const int k = Current();
    // With no current row k is -1, and the menu still opens with all its items disabled. The
    // actions keep this k, whatever becomes current while the menu is open.
    const bool on = k >= 0 && k < Count() && !Missing(k);
    QMenu menu(this);
    menu.addAction(QStringLiteral("表示"), this, [this, k] { OpenEntry(k); })->setEnabled(on);
    menu.addAction(QStringLiteral("移動"), this, [this, k] { MoveEntry(k); })->setEnabled(on);
    menu.addAction(QStringLiteral("ｺﾋﾟｰ"), this, [this, k] { CopyEntry(k); })->setEnabled(on);
    menu.addAction(QStringLiteral("削除"), this, [this, k] { DeleteEntry(k); })->setEnabled(on);
    menu.exec(global);
}

void CListWindow::contextMenuEvent(QContextMenuEvent* e) {
    if (e->reason() == QContextMenuEvent::Keyboard)
        ShowContextMenu(mapToGlobal(QPoint(5, 5)));
    else
        ShowContextMenu(e->globalPos());
}

void CListWindow::keyPressEvent(QKeyEvent* e) {
    // Esc would close the dialog; the list stays until the view hides it.
    if (e->key() == Qt::Key_Escape) return;
    if (e->key() == Qt::Key_F10 && (e->modifiers() & Qt::ShiftModifier)) {
        ShowContextMenu(mapToGlobal(QPoint(5, 5)));
        return;
    }
    QDialog::keyPressEvent(e);
}

void RegisterImageList() {
    SetImageListFactory([](CMirellView& v) -> QWidget* { return new CListWindow(v); });
    RegisterCommand(cmd::kImageList, [](CMainFrame&, CMirellView& v) {
        // Only a first opening offers the previous list; from an open list
        // window ("別のﾘｽﾄを作成") the user asked for another one.
        if (!v.imageListWindow && lists::ReusePreviousList()) {
            v.ShowImageList();
            return;
        }
        CListFolderDialog d(&v);
        if (d.exec() != QDialog::Accepted) return;
        // The accepted dialog has left its choice in a file, which is taken over as the current
        // list here; when that yields no entries, the window is not shown.
        if (lists::TakeOverFList() > 0) v.ShowImageList();
    });
}

}  // namespace app
