/*
 * Builds the windows that resize or colour-correct a list of picture files in one run, and passes
 * the work to the lists module. Each main dialog loads the stored settings, embeds an OutputPart
 * that turns folder, base name, digits and type into new names, and on start saves the settings
 * before RunJob asks the type's questions and runs the job under a progress window. The correction
 * dialog also keeps a small copy of the selected file; its sub-dialogs write slider values into
 * the owner's settings, which corrects that copy again. The folder tree serves OutputPart and
 * reads directories as they are opened.
 */
#include "app/lists/continuous_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "app/dialogs/hls_dialog.h"
#include "app/lists/progress_window.h"
#include "app/main_window/extensions.h"
#include "app/main_window/file_dialogs.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/view.h"
#include "formats/covering_load.h"
#include "formats/dispatch.h"
#include "formats/jpeg.h"
#include "image/document.h"
#include "lists/folder_roots.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "processing/geometry.h"
#include "resources/commands.h"

namespace app {

namespace {

// Q and S convert as UTF-8 both ways, so Japanese paths and labels survive the trip through the
// widgets.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Tied to scope, so the cursor comes back on every way out of the block. Qt stacks override
// cursors, so nested ones unwind in order.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The buttons at a dialog's foot, to the right.
QHBoxLayout* ButtonRow(QPushButton* accept, QPushButton* cancel) {
    // The row has no parent here; the layout it is added to takes ownership of it.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(accept);
    row->addWidget(cancel);
    return row;
}

std::string WithSep(const std::string& dir) {
    // The result is joined directly with a file name, so it has to end in a slash: "" gives "./",
    // "/" stays as it is and "/a" becomes "/a/".
    if (dir.empty()) return "./";
    return dir.back() == '/' ? dir : dir + "/";
}

// JPEG (and WebP) quality and GIF interlace are asked before a run; false
// for Cancel.
bool AskTypeOptions(QWidget* parent, const std::string& type, lists::ContinuousJob& job) {
    // The stored values are read for each type, so the job carries definite numbers even when no
    // question is asked; the dialogs then start from them and change them in place.
    job.quality = platform::ReadSetting(platform::setting::kJpegQuality);
    job.interlace = platform::ReadSetting(platform::setting::kGifInterlace);
    if (type == "JPG" || type == "WEBP") return RunJpegQualityDialog(parent, job.quality);
    if (type == "GIF") return RunGifFormatDialog(parent, job.interlace);
    return true;
}

lists::ContinuousJob JobOf(const OutputPart& out, const std::vector<std::string>& files) {
    // Takes a snapshot of the output widgets, so what the job holds no longer depends on them once
    // the run begins.
    lists::ContinuousJob job;
    job.files = files;
    job.outDir = WithSep(out.Folder());
    job.base = out.Base();
    job.digits = out.Digits();
    job.ext = out.Type();
    return job;
}

// Both dialogs' runs: the type's questions, then `run` under the progress
// window; the number of files written, nothing when a question was cancelled.
template <class Run>
std::optional<int> RunJob(QWidget* parent, const OutputPart& out,
                          const std::vector<std::string>& files, Run run) {
    lists::ContinuousJob job = JobOf(out, files);
    // An empty result means that nothing was started, and the callers keep their dialog open. A
    // run that wrote no file returns 0 instead, and that closes the dialog.
    if (!AskTypeOptions(parent, job.ext, job)) return std::nullopt;
    CProgressWnd progress;
    progress.Create(parent);
    progress.SetStatus(QStringLiteral("画像を変換中"));
    progress.SetRange(0, int(files.size()));
    ProgressReporter report(progress);
    // The job points at a flag inside `progress`, so the window object must outlive the run; both
    // are locals here and the job goes no further than `run`.
    job.stop = &progress.StopFlag();
    int written = 0;
    // The lambda works by reference on this function's locals, and `written` is read as soon as
    // RunWork returns, so RunWork has to finish the work before it returns.
    progress.RunWork([&] { written = run(job, report); });
    progress.DestroyWindow();
    return written;
}

}  // namespace

// --- the folder tree ---

FolderTreeDialog::FolderTreeDialog(const std::string& folder, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("ディレクトリー選択"));
    path_ = new QLabel(this);
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setMinimumSize(360, 420);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    ok->setDefault(true);
    QHBoxLayout* buttons = ButtonRow(ok, cancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(path_);
    top->addWidget(tree_);
    top->addLayout(buttons);

    for (const std::string& root : lists::FileSystemRoots()) {
        auto* item = new QTreeWidgetItem(tree_, QStringList{Q(root)});
        // UserRole holds an item's full path and UserRole + 1 whether its children have been read.
        // The shown text is only a name below the roots, so code must take the path from the data.
        item->setData(0, Qt::UserRole, Q(root));
        // An unread item has no children yet and would show no arrow; forcing the indicator lets
        // the user open it, which triggers Fill.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) { Fill(i); });
    // chosen_ and the label follow the current item alone. This must be connected before Select
    // runs below, or the starting folder would be highlighted without being recorded.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* i) {
        chosen_ = i ? S(i->data(0, Qt::UserRole).toString()) : std::string();
        path_->setText(Q(chosen_));
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        // With nothing chosen OK does nothing, so an accepted dialog has a non-empty Folder().
        if (!chosen_.empty()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    Select(folder);
}

void FolderTreeDialog::Fill(QTreeWidgetItem* item) {
    // Each folder is read once per dialog. Select calls this directly and then expands the item,
    // which calls it again through itemExpanded; the mark makes the second call return at once.
    if (item->data(0, Qt::UserRole + 1).toBool()) return;
    item->setData(0, Qt::UserRole + 1, true);
    WaitCursor wait;
    const std::string dir = S(item->data(0, Qt::UserRole).toString());
    std::vector<std::string> names;
    for (const platform::DirEntry& e : platform::ListDirectory(dir))
        if (e.name != "." && e.name != ".." &&
            platform::IsDirectory(platform::JoinPath(dir, e.name)))
            names.push_back(e.name);
    // Sorted without regard to case, so "apple" comes before "Zoo", which a plain byte order would
    // reverse.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return platform::CompareNoCase(a, b) < 0;
    });
    for (const std::string& n : names) {
        auto* child = new QTreeWidgetItem(item, QStringList{Q(n)});
        child->setData(0, Qt::UserRole, Q(platform::JoinPath(dir, n)));
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // A folder without subfolders, or one that yielded no entries, loses the arrow that was forced
    // on when its item was made.
    if (names.empty()) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

namespace {
// `path` is `dir` or lies under it ("/" holds everything).
bool Under(const std::string& path, const std::string& dir) {
    // The root needs its own case: the general test looks for a slash just after `dir`, and in
    // "/home" the character after "/" is "h".
    if (dir == "/") return !path.empty() && path[0] == '/';
    // The slash test stops at whole names: "/home/ab" begins with "/home/a", but the next
    // character is "b", so it is not under it.
    return path == dir || (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
                           path[dir.size()] == '/');
}
std::string Clean(const std::string& dir) {
    // Brings paths to one form so that they can be compared as strings; when stripping leaves
    // nothing, the path stands for the root.
    const std::string d = platform::StripTrailingSep(dir);
    return d.empty() ? std::string("/") : d;
}
}  // namespace

bool FolderTreeDialog::Select(const std::string& folder) {
    const std::string want = Clean(folder);
    // The deepest root the folder lies under: the home folder before "/".
    QTreeWidgetItem* at = nullptr;
    std::size_t best = 0;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* r = tree_->topLevelItem(i);
        const std::string root = Clean(S(r->data(0, Qt::UserRole).toString()));
        // With the roots "/" and "/home/a", the folder "/home/a/b" lies under both; length 7 beats
        // 1, so the walk starts at "/home/a". Of equally long roots the first one stays.
        if (Under(want, root) && (!at || root.size() > best)) {
            at = r;
            best = root.size();
        }
    }
    if (!at) return false;
    // Walks down one level per pass. Children have to be read before they can be searched, hence
    // Fill first; each step moves to a longer path that still holds `want`, so the loop ends.
    while (Clean(S(at->data(0, Qt::UserRole).toString())) != want) {
        Fill(at);
        QTreeWidgetItem* next = nullptr;
        for (int k = 0; k < at->childCount() && !next; ++k)
            if (Under(want, Clean(S(at->child(k)->data(0, Qt::UserRole).toString()))))
                next = at->child(k);
        // When no child leads further, as for a folder that no longer exists, the nearest ancestor
        // found is selected and the result is still true. False means only that no root matched.
        if (!next) break;
        at->setExpanded(true);
        at = next;
    }
    // Fires currentItemChanged, which sets chosen_ and the path label.
    tree_->setCurrentItem(at);
    tree_->scrollToItem(at);
    return true;
}

// --- the shared output part ---

OutputPart::OutputPart(const std::vector<std::string>& files, int digits, QWidget* parent)
    : QWidget(parent), files_(files) {
    // files_ is a reference, so the caller's vector has to live as long as this widget is used.
    // Both dialogs pass their own files_ member, which is initialised before this part is made.
    auto* group = new QGroupBox(QStringLiteral("変換後のﾌｧｲﾙ設定"), this);
    folderLabel_ = new QLabel(group);
    change_ = new QPushButton(QStringLiteral("格納先変更"), group);
    base_ = new QLineEdit(group);
    base_->setMaxLength(256);
    digits_ = new QSpinBox(group);
    digits_->setRange(0, lists::kMaxDigits);
    // A stored digit count outside the spin box's range is brought to the nearest limit.
    digits_->setValue(std::clamp(digits, 0, lists::kMaxDigits));
    type_ = new QComboBox(group);
    for (const std::string& t : lists::ContinuousTypes()) type_->addItem(Q(t));
    list_ = new QListWidget(group);
    list_->setMinimumSize(320, 160);
    range_ = new QLabel(group);

    auto* g = new QVBoxLayout(group);
    auto* where = new QHBoxLayout;
    where->addWidget(new QLabel(QStringLiteral("変換後の格納先"), group));
    where->addWidget(folderLabel_, 1);
    where->addWidget(change_);
    g->addLayout(where);
    auto* name = new QHBoxLayout;
    name->addWidget(new QLabel(QStringLiteral("変更するﾌｧｲﾙ名の代表名"), group));
    name->addWidget(base_, 1);
    g->addLayout(name);
    auto* num = new QHBoxLayout;
    num->addWidget(new QLabel(QStringLiteral("連番の桁数指定"), group));
    num->addWidget(digits_);
    num->addWidget(new QLabel(QStringLiteral("ﾌｧｲﾙの種類"), group));
    num->addWidget(type_);
    num->addStretch(1);
    g->addLayout(num);
    g->addWidget(list_);
    g->addWidget(range_);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(group);

    // Results go by default to the folder of the first file, or to the current directory when the
    // list is empty.
    SetFolder(files_.empty() ? platform::CurrentDirectory()
                             : platform::StripTrailingSep(platform::SplitPath(files_[0]).dir));
    // Connected only after all widgets exist: the first addItem on the type box changes its index,
    // and Rebuild at that moment would use a list not yet created.
    connect(base_, &QLineEdit::textChanged, this, [this] { Rebuild(); });
    connect(digits_, &QSpinBox::valueChanged, this, [this] { Rebuild(); });
    connect(type_, &QComboBox::currentIndexChanged, this, [this] { Rebuild(); });
    connect(change_, &QPushButton::clicked, this, [this] {
        FolderTreeDialog dlg(folder_, this);
        if (dlg.exec() == QDialog::Accepted) SetFolder(dlg.Folder());
    });
    Rebuild();
}

void OutputPart::SetFolder(const std::string& folder) {
    // No Rebuild is needed, since the list lines and the range label are made without the folder.
    folder_ = folder;
    folderLabel_->setText(Q(folder));
}

std::string OutputPart::Base() const { return S(base_->text()); }
int OutputPart::Digits() const { return digits_->value(); }
std::string OutputPart::Type() const {
    // A combo box without a selection reports -1, which is taken as the first type. The index is
    // valid for ContinuousTypes() because the box was filled from it in the same order.
    const int i = std::max(0, type_->currentIndex());
    return lists::ContinuousTypes()[std::size_t(i)];
}

void OutputPart::Rebuild() {
    // Only the new names change: the selected file stays selected, and what
    // follows the selection (the correction preview) is not disturbed.
    const int row = list_->currentRow();
    // Clearing and refilling would otherwise emit currentRowChanged, and the correction dialog
    // would decode the selected file again at each typed character.
    const QSignalBlocker block(list_);
    list_->clear();
    const std::string base = Base(), ext = Type();
    const int digits = Digits();
    // Numbering starts at 1, so the file at index 0 gets number 1 and the last one gets the file
    // count that RangeLabel is given.
    for (std::size_t i = 0; i < files_.size(); ++i)
        list_->addItem(Q(lists::ListLine(files_[i], base, digits, int(i) + 1, ext)));
    if (row >= 0 && row < list_->count()) list_->setCurrentRow(row);
    range_->setText(Q(lists::RangeLabel(base, digits, int(files_.size()), ext)));
}

// --- resizing ---

ContinuousResizeDialog::ContinuousResizeDialog(std::vector<std::string> files, QWidget* parent)
    : QDialog(parent), files_(std::move(files)) {
    setWindowTitle(QStringLiteral("連続画像倍率変換"));
    settings_ = lists::LoadStreemSettings();
    output_ = new OutputPart(files_, settings_.digits, this);
    width_ = new QLineEdit(QString::number(settings_.width), this);
    height_ = new QLineEdit(QString::number(settings_.height), this);
    keep_ = new QRadioButton(QStringLiteral("指定の大きさに縦横比を保存して変換"), this);
    stretch_ = new QRadioButton(QStringLiteral("指定の大きさに完全にフィットさせる"), this);
    (settings_.fitting == 1 ? stretch_ : keep_)->setChecked(true);
    // The area method, as the single picture's resize dialog offers it.
    auto* method = new QGroupBox(QStringLiteral("変倍の方法"), this);
    // These two buttons have the group box as parent, the fitting pair has the dialog. Radio
    // buttons exclude each other per parent, so moving them under one parent would merge the two
    // choices.
    auto* methods = new QVBoxLayout(method);
    interpolate_ = new QRadioButton(QStringLiteral("補間（元の画素を残す　よりｼｬｰﾌﾟ）"), method);
    area_ = new QRadioButton(QStringLiteral("面積平均（縮小でﾓｱﾚが出ない　よりきれい）"), method);
    interpolate_->setObjectName(QStringLiteral("interpolate"));
    area_->setObjectName(QStringLiteral("area"));
    (settings_.method == processing::ResizeMethod::Area ? area_ : interpolate_)->setChecked(true);
    methods->addWidget(interpolate_);
    methods->addWidget(area_);
    start_ = new QPushButton(QStringLiteral("変換開始"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    start_->setDefault(true);

    auto* size = new QHBoxLayout;
    size->addWidget(new QLabel(QStringLiteral("横のドット数"), this));
    size->addWidget(width_);
    size->addWidget(new QLabel(QStringLiteral("縦のドット数"), this));
    size->addWidget(height_);
    QHBoxLayout* buttons = ButtonRow(start_, cancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(size);
    top->addWidget(keep_);
    top->addWidget(stretch_);
    top->addWidget(method);
    top->addWidget(output_);
    top->addLayout(buttons);
    connect(start_, &QPushButton::clicked, this, [this] { Start(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ContinuousResizeDialog::Store() {
    // Width and height are not taken from the fields here. Only Start puts them into settings_,
    // after checking, so cancelling saves the last accepted size and not half-typed text.
    settings_.digits = output_->Digits();
    settings_.fitting = stretch_->isChecked() ? 1 : 0;
    settings_.method =
        area_->isChecked() ? processing::ResizeMethod::Area : processing::ResizeMethod::Interpolate;
    lists::SaveStreemSettings(settings_);
}

void ContinuousResizeDialog::reject() {
    // Escape and closing the window also arrive at reject(), so the choices are kept in those
    // cases too.
    Store();
    QDialog::reject();
}

void ContinuousResizeDialog::Start() {
    // Typed text that is no number, or a huge one, never reaches an allocation.
    const int w = lists::ParseClamped(S(width_->text()), -1, lists::kMaxTargetSide + 1, 0);
    const int h = lists::ParseClamped(S(height_->text()), -1, lists::kMaxTargetSide + 1, 0);
    bool byWidth = true;
    // byWidth comes back telling which field is at fault; that field gets the focus with its text
    // selected, ready to be typed over.
    if (const char* problem = lists::TargetSizeProblem(w, h, &byWidth)) {
        platform::AppMessage(problem, platform::MsgIcon::Warning);
        (byWidth ? width_ : height_)->setFocus();
        (byWidth ? width_ : height_)->selectAll();
        return;
    }
    settings_.width = w;
    settings_.height = h;
    // Must come before the run: it moves the fitting and method buttons into settings_, which the
    // lambda reads.
    Store();
    const std::optional<int> written = RunJob(this, *output_, files_, [&](auto& job, auto& report) {
        return lists::RunContinuousResize(job, w, h, settings_.fitting, report, nullptr,
                                          settings_.method);
    });
    // A cancelled question leaves the dialog open with its settings already saved.
    if (!written) return;
    written_ = *written;
    QDialog::accept();
}

// --- correction ---

class PreviewFrame : public QWidget {
  public:
    // Paints the owner's shown_ and keeps no picture itself, so the owner must call update() after
    // changing it.
    explicit PreviewFrame(ContinuousCorrectionDialog& d) : QWidget(&d), d_(d) {
        setFixedSize(240, 180);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x64, 0x64, 0x64));
        p.setPen(Qt::black);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the right
        // and bottom edges are pulled in to stay inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        const QImage& img = d_.shown_;
        if (img.isNull()) return;
        const QPoint at((width() - img.width()) / 2, (height() - img.height()) / 2);
        p.drawImage(at, img);
        // The outline sits just outside the picture. A 236-pixel-wide picture starts at x = 2, its
        // outline at 1, and the frame's own border is at 0, so none of them overlap.
        p.drawRect(QRect(at - QPoint(1, 1), img.size() + QSize(1, 1)));
    }

  private:
    ContinuousCorrectionDialog& d_;
};

ContinuousCorrectionDialog::ContinuousCorrectionDialog(std::vector<std::string> files,
                                                       QWidget* parent)
    : QDialog(parent), files_(std::move(files)) {
    setWindowTitle(QStringLiteral("連続　「ｺﾝﾄﾗｽﾄ，明るさ」「色調，彩度，明度」補正処理"));
    settings_ = lists::LoadStreemSettings();
    output_ = new OutputPart(files_, settings_.digits, this);
    frame_ = new PreviewFrame(*this);
    contrast_ = new QPushButton(QStringLiteral("ｺﾝﾄﾗｽﾄ，明るさの調整"), this);
    hls_ = new QPushButton(QStringLiteral("色相，彩度，明度の調整"), this);
    start_ = new QPushButton(QStringLiteral("変換開始"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    start_->setDefault(true);

    auto* grid = new QVBoxLayout;
    // The order has to match the indices ShowValues writes and ValueLabel hands out.
    const char* names[] = {"ｺﾝﾄﾗｽﾄ", "明るさ", "色相", "彩度", "明度"};
    for (int i = 0; i < 5; ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromUtf8(names[i]), this));
        values_[i] = new QLabel(this);
        values_[i]->setMinimumWidth(60);
        row->addWidget(values_[i]);
        row->addStretch(1);
        grid->addLayout(row);
    }
    grid->addWidget(contrast_);
    grid->addWidget(hls_);
    auto* upper = new QHBoxLayout;
    upper->addLayout(grid);
    upper->addWidget(frame_);
    QHBoxLayout* buttons = ButtonRow(start_, cancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(upper);
    top->addWidget(output_);
    top->addLayout(buttons);

    ShowValues();
    // Connected before row 0 is selected at the end of the constructor, since that selection is
    // what loads the first preview.
    connect(output_->List(), &QListWidget::currentRowChanged, this,
            [this](int row) { Preview(row); });
    connect(contrast_, &QPushButton::clicked, this, [this] {
        ContrastSubDialog sub(*this);
        sub.move(pos());
        // The sub-dialog changes settings_ while it is open, and its Cancel puts the old values
        // back, so there is no result to examine here.
        sub.exec();
        ShowValues();
    });
    connect(hls_, &QPushButton::clicked, this, [this] {
        HlsSubDialog sub(*this);
        sub.move(pos());
        sub.exec();
        ShowValues();
    });
    connect(start_, &QPushButton::clicked, this, [this] { Start(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (output_->List()->count() > 0) output_->List()->setCurrentRow(0);
}

// Releases the pixels of the last file previewed.
ContinuousCorrectionDialog::~ContinuousCorrectionDialog() { image::ClearImage(scaled_); }

void ContinuousCorrectionDialog::ShowValues() {
    values_[0]->setText(QString::number(settings_.contrast));
    values_[1]->setText(QString::number(settings_.brightness));
    values_[2]->setText(QString::asprintf("%.1f", settings_.hue));
    // Saturation and lightness are stored around a middle of 0.5 but shown around zero: 0.75 reads
    // 0.25 and 0.5 reads 0.00.
    values_[3]->setText(QString::asprintf("%.2f", settings_.saturation - 0.5));
    values_[4]->setText(QString::asprintf("%.2f", settings_.lightness - 0.5));
}

void ContinuousCorrectionDialog::Preview(int index) {
    // The old picture goes first, so a file that cannot be loaded leaves an empty frame and not
    // the previous file's picture.
    image::ClearImage(scaled_);
    shown_ = QImage();
    // The list reports row -1 when nothing is selected.
    if (index < 0 || index >= int(files_.size())) {
        frame_->update();
        return;
    }
    WaitCursor wait;
    const std::string& path = files_[std::size_t(index)];
    // Two pixels on each side are kept for the frame's border and the picture's outline, so the
    // 240 × 180 widget leaves 236 × 176.
    const int fw = frame_->width() - 4, fh = frame_->height() - 4;
    // The factor that fits a picture of w × h into the frame.
    auto fit = [fw, fh](int w, int h) {
        // The smaller ratio wins. For 472 × 200 that is min(0.5, 0.88) = 0.5, giving 236 × 100.
        // Nothing caps it at 1, so 118 × 50 is enlarged by 2 to the same size.
        double s = std::min(double(fw) / w, double(fh) / h);
        if (int(s * w) > fw) s = double(fw) / w;
        if (int(s * h) > fh) s = double(fh) / h;
        return s;
    };
    image::ImageRecord full;
    int fullW = 0, fullH = 0, jw = 0, jh = 0;
    bool loaded;
    // A photo is previewed at a few hundred pixels: a JPEG decodes at the
    // smallest DCT scale that still covers that, not at its full size.
    if (formats::FormatOfPath(path) == "JPEG" && formats::ReadJpegSize(path, jw, jh) && jw > 0 &&
        jh > 0) {
        const double s = fit(jw, jh);
        // Rounded up, so the decoded picture is not asked to be smaller than the preview that is
        // cut from it.
        loaded = formats::LoadImageCovering(path, full, int(std::ceil(s * jw)),
                                            int(std::ceil(s * jh)), &fullW, &fullH);
    } else {
        loaded = formats::LoadImage(path, full, false);
        fullW = full.width;
        fullH = full.height;
    }
    if (loaded && fullW > 0 && fullH > 0) {
        // The preview's size follows from the file's own size, whatever
        // scale it was decoded at; half a pixel keeps the truncation exact.
        const double s = fit(fullW, fullH);
        // A very flat picture would lose a side: 4000 × 10 gives a factor of 0.059 and a height of
        // 0.59, which truncates to 0 and is raised to 1.
        const int tw = std::max(1, int(s * fullW)), th = std::max(1, int(s * fullH));
        // The factors are relative to the decoded size, not the file's. With 472 pixels decoded
        // and 236 wanted, 236.5 / 472 scales back to 236.5 and truncates to 236.
        processing::ResampleInto((tw + 0.5) / full.width, (th + 0.5) / full.height, full, scaled_);
    }
    // The full picture is dropped once scaled_ exists; later slider changes call RunPreview alone
    // and read no file.
    image::ClearImage(full);
    RunPreview();
}

void ContinuousCorrectionDialog::RunPreview() {
    // Cleared first, so after a failed load, allocation or correction the frame is drawn empty.
    shown_ = QImage();
    if (!scaled_.Empty()) {
        // The chain runs on a copy: the scaled picture stays as loaded.
        image::ImageRecord work;
        if (image::AllocateImage(work, scaled_.width, scaled_.height, false) ==
            image::AllocResult::Ok) {
            {
                // The guards live only in this inner block, so both buffers are unlocked before
                // CorrectRecord receives the record. Copying the smaller of the two sizes keeps
                // the copy within both.
                platform::MemLockGuard<> src(scaled_.pixels), dst(work.pixels);
                std::memcpy(dst.get(), src.get(),
                            std::size_t(std::min(scaled_.bufSize, work.bufSize)));
            }
            if (lists::CorrectRecord(work, settings_.contrast, settings_.brightness, settings_.hue,
                                     settings_.saturation, settings_.lightness)) {
                QImage img(work.width, work.height, QImage::Format_RGB888);
                platform::MemLockGuard<> px(work.pixels);
                auto* base = static_cast<std::uint8_t*>(px.get());
                for (int y = 0; y < work.height; ++y) {
                    // Rows are looked up on both sides because their strides differ: QImage pads
                    // lines to four bytes, so 235 pixels take 708 bytes and not 705.
                    const std::uint8_t* s = image::RowPtr(base, work, y);
                    std::uint8_t* d = img.scanLine(y);
                    for (int x = 0; x < work.width; ++x, s += 3, d += 3) {
                        // The record stores blue first and Format_RGB888 red first, so the outer
                        // two bytes change places.
                        d[0] = s[2];
                        d[1] = s[1];
                        d[2] = s[0];
                    }
                }
                shown_ = img;
            }
        } else {
            platform::AppMessage("ﾒﾓﾘｰが確保できません");
        }
        image::ClearImage(work);
    }
    frame_->update();
}

void ContinuousCorrectionDialog::SetCorrection(const lists::StreemSettings& s) {
    // Only the five correction values are taken over; the digits and the resize settings that
    // share the structure keep the owner's values.
    settings_.contrast = s.contrast;
    settings_.brightness = s.brightness;
    settings_.hue = s.hue;
    settings_.saturation = s.saturation;
    settings_.lightness = s.lightness;
    ShowValues();
    RunPreview();
}

void ContinuousCorrectionDialog::Store() {
    // The whole structure is written, so the resize values go back as they were loaded.
    settings_.digits = output_->Digits();
    lists::SaveStreemSettings(settings_);
}

void ContinuousCorrectionDialog::reject() {
    Store();
    QDialog::reject();
}

void ContinuousCorrectionDialog::Start() {
    image::ClearImage(scaled_);
    shown_ = QImage();
    // Saved before the questions, so the correction values are kept even when one of them is
    // cancelled.
    Store();
    const std::optional<int> written = RunJob(this, *output_, files_, [&](auto& job, auto& report) {
        return lists::RunContinuousCorrection(job, settings_, report);
    });
    if (!written) return;
    written_ = *written;
    QDialog::accept();
}

// --- the sub-dialogs ---

double SnappedSetting(int position) {
    // Gives the thumb a small catch at the neutral middle: positions 498 to 502 all yield 0.5,
    // which is shown as 0.000, while 497 stays 0.497.
    const double v = position / 1000.0;
    return v >= 0.498 && v <= 0.502 ? 0.5 : v;
}

namespace {

QSlider* MakeSlider(QWidget* parent, int lo, int hi, int tick, int value) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    // The range has to precede the value: a new slider spans 0 to 99, so a brightness of 200 set
    // first would be cut to 99.
    s->setRange(lo, hi);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(tick);
    s->setValue(value);
    s->setMinimumWidth(260);
    // Only a released thumb (or a key) counts: dragging does not recompute.
    s->setTracking(false);
    return s;
}

void AddRow(QVBoxLayout* top, QWidget* parent, const char* name, QSlider* s, QLabel* value) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8(name), parent));
    row->addWidget(s, 1);
    value->setMinimumWidth(56);
    row->addWidget(value);
    top->addLayout(row);
}

void AddOkCancel(QDialog* d, QVBoxLayout* top) {
    auto* ok = new QPushButton(QStringLiteral("OK"), d);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), d);
    ok->setDefault(true);
    // ButtonRow's layout is parentless until this call hands it to `top`.
    top->addLayout(ButtonRow(ok, cancel));
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
}

}  // namespace

ContrastSubDialog::ContrastSubDialog(ContinuousCorrectionDialog& owner)
    : QDialog(&owner), owner_(owner), before_(owner.Settings()) {
    setWindowTitle(QStringLiteral("連続画像，ｺﾝﾄﾗｽﾄ，明るさ調整"));
    // Starting values are set inside MakeSlider, before the signals are connected, so opening the
    // dialog does not run the preview. before_ is a copy taken at opening, for Cancel.
    contrast_ = MakeSlider(this, -128, 128, 16, before_.contrast);
    brightness_ = MakeSlider(this, -255, 255, 32, before_.brightness);
    auto* cv = new QLabel(QString::number(before_.contrast), this);
    auto* bv = new QLabel(QString::number(before_.brightness), this);
    auto* top = new QVBoxLayout(this);
    AddRow(top, this, "ｺﾝﾄﾗｽﾄ", contrast_, cv);
    AddRow(top, this, "明るさ", brightness_, bv);
    AddOkCancel(this, top);
    auto changed = [this, cv, bv] {
        // Starts from the owner's present settings, so hue, saturation and lightness pass through
        // unchanged.
        lists::StreemSettings s = owner_.Settings();
        s.contrast = contrast_->value();
        s.brightness = brightness_->value();
        cv->setText(QString::number(s.contrast));
        bv->setText(QString::number(s.brightness));
        owner_.SetCorrection(s);
    };
    connect(contrast_, &QSlider::valueChanged, this, changed);
    connect(brightness_, &QSlider::valueChanged, this, changed);
}

void ContrastSubDialog::reject() {
    // Changes are already in the owner while the sliders move, so Cancel has to undo them, and OK
    // needs no code of its own.
    owner_.SetCorrection(before_);
    QDialog::reject();
}

HlsSubDialog::HlsSubDialog(ContinuousCorrectionDialog& owner)
    : QDialog(&owner), owner_(owner), before_(owner.Settings()) {
    setWindowTitle(QStringLiteral("連続画像，色相，彩度，明度調整"));
    // The sliders hold whole steps: tenths of a degree for hue, thousandths for the others, so
    // 123.4 becomes 1234. Rounding matters because a product such as 289.99999 would otherwise be
    // cut to 289 and shift the value by a step.
    hue_ = MakeSlider(this, 0, 3600, 100, int(std::lround(before_.hue * 10)));
    saturation_ = MakeSlider(this, 0, 1000, 100, int(std::lround(before_.saturation * 1000)));
    lightness_ = MakeSlider(this, 0, 1000, 100, int(std::lround(before_.lightness * 1000)));
    auto* hv = new QLabel(QString::asprintf("%.1f", before_.hue), this);
    auto* sv = new QLabel(QString::asprintf("%.3f", before_.saturation - 0.5), this);
    auto* lv = new QLabel(QString::asprintf("%.3f", before_.lightness - 0.5), this);
    // The wheel fetches the hue from the owner through this callback, so it needs an update()
    // after each change to show the new value.
    auto* wheel = new dialogs::ColourWheel([this] { return owner_.Settings().hue; }, this);
    auto* top = new QVBoxLayout(this);
    AddRow(top, this, "色相", hue_, hv);
    AddRow(top, this, "彩度", saturation_, sv);
    AddRow(top, this, "明度", lightness_, lv);
    top->addWidget(wheel, 0, Qt::AlignHCenter);
    AddOkCancel(this, top);
    auto changed = [this, hv, sv, lv, wheel] {
        lists::StreemSettings s = owner_.Settings();
        s.hue = hue_->value() / 10.0;
        s.saturation = SnappedSetting(saturation_->value());
        s.lightness = SnappedSetting(lightness_->value());
        hv->setText(QString::asprintf("%.1f", s.hue));
        sv->setText(QString::asprintf("%.3f", s.saturation - 0.5));
        lv->setText(QString::asprintf("%.3f", s.lightness - 0.5));
        // The owner must have the new hue before the wheel paints, since that is where the wheel
        // reads it.
        owner_.SetCorrection(s);
        wheel->update();
    };
    connect(hue_, &QSlider::valueChanged, this, changed);
    connect(saturation_, &QSlider::valueChanged, this, changed);
    connect(lightness_, &QSlider::valueChanged, this, changed);
}

void HlsSubDialog::reject() {
    // Returns all five correction values to those at opening and reruns the preview with them.
    owner_.SetCorrection(before_);
    QDialog::reject();
}

void RegisterContinuousCommands() {
    // The dialog takes the folder list by value and so works on its own copy for as long as it is
    // open.
    RegisterDialog(cmd::kContinuousResize,
                   [](CMainFrame& f, CMirellView& v, const processing::OperationInfo*) {
                       ContinuousResizeDialog dlg(v.Document().folderList, &f);
                       dlg.exec();
                       return false;  // the picture shown is not changed
                   });
    RegisterDialog(cmd::kContinuousCorrection,
                   [](CMainFrame& f, CMirellView& v, const processing::OperationInfo*) {
                       ContinuousCorrectionDialog dlg(v.Document().folderList, &f);
                       dlg.exec();
                       return false;
                   });
}

}  // namespace app
