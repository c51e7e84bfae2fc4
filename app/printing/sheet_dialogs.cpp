/*
 * Runs three modal print dialogs: one for a picture with report text, one for repeated copies of a
 * picture and one for contact sheets from an image list. Their members hold the page geometry, the
 * settings and the loaded content, and both the preview's drawing function and the print job work
 * from these. A change therefore goes into the members first and is followed by Redraw, which
 * reads them through the captured dialog pointer. The constructors refresh the printer's page
 * size, compute the geometry, draw once and then connect the signals. RegisterSheetPrintCommands
 * ties the dialogs to the menu commands and the list's print button.
 */
#include "app/printing/sheet_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/lists/list_window.h"
#include "app/main_window/extensions.h"
#include "app/main_window/main_frame.h"
#include "app/main_window/view.h"
#include "image/document.h"
#include "platform/files.h"
#include "platform/sjis.h"
#include "printing/print_frame.h"
#include "printing/qt/font_map.h"
#include "printing/qt/raster_device.h"
#include "resources/commands.h"

namespace app {

namespace {

constexpr int kPreviewWidth = 370;
constexpr int kPreviewHeight = 460;

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// A wait cursor for as long as the object lives.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so nested waits are fine as long as each push has its
    // pop; the destructor guarantees that on an early return or an exception too.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString PrinterLineText() { return QString::fromStdString(printing::FormatPrinterLine()); }

// Where a text dialog starts: the remembered folder, else the current one.
QString StartFolder() {
    const std::string dir = printing::ReportDirectory();
    // A single blank counts as no remembered folder, just like an empty string or a path that is
    // not a directory.
    if (dir.empty() || dir == " " || !platform::IsDirectory(dir))
        return QString::fromStdString(platform::CurrentDirectory());
    // The remembered path is in the file system's own encoding, because the load and save dialogs
    // pass their choice through QFile::encodeName; decodeName is the matching way back, so folder
    // names beyond ASCII survive.
    return QFile::decodeName(QByteArray::fromStdString(dir));
}

// LoadText and SaveText call this before they touch the file, so the folder is remembered even
// when the load or save then fails.
void RememberFolderOf(const std::string& path) {
    printing::SetReportDirectory(platform::StripTrailingSep(platform::SplitPath(path).dir));
}

}  // namespace

// The returned column is already inside the dialog's layout, which owns it; the caller adds to it
// and must not delete it.
QVBoxLayout* LayOutPrintDialog(QDialog* dialog, QLabel* printerLine, QWidget* preview) {
    auto* side = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    row->addWidget(preview);
    row->addLayout(side);
    auto* top = new QVBoxLayout(dialog);
    top->addWidget(printerLine);
    top->addLayout(row);
    // Ties the dialog to its size hint: the user cannot resize it, but it still grows when the
    // caller fills the column or the printer line gets a longer text.
    top->setSizeConstraint(QLayout::SetFixedSize);
    return side;
}

// --- the preview box ---

PagePreview::PagePreview(QWidget* parent, Draw draw) : QWidget(parent), draw_(std::move(draw)) {
    // Takes effect at once, not when the widget is shown. The dialog constructors rely on this,
    // since they compute page geometry from Box() before any layout has run.
    setFixedSize(kPreviewWidth, kPreviewHeight);
}

void PagePreview::Redraw() {
    printing::RasterDevice device(width(), height());
    if (draw_) draw_(device, Box());
    // The device is destroyed on return, so the page needs a deep copy with pixels of its own.
    page_ = device.Image().copy();
    update();
}

void PagePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // page_ is null until the first Redraw; the box then stays blank.
    if (!page_.isNull()) p.drawImage(0, 0, page_);
}

// --- fonts ---

bool ChooseLogFont(QWidget* parent, printing::LOGFONTA& font) {
    // A scratch page that gives MakeQFont an image to build the font for; nothing is drawn on it.
    printing::RasterDevice page(16, 16);
    bool ok = false;
    QFont initial = printing::MakeQFont(font, &page.Image());
    // The dialog speaks in points; the record in pixels of a 96-dpi page.
    initial.setPointSizeF(initial.pixelSize() * 72.0 / 96.0);
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent, QStringLiteral("フォント"));
    // Cancelling returns before the first write, so the caller's record is untouched.
    if (!ok) return false;
    // pointSizeF() is -1 for a font specified in pixels; 0.75 is the same 72/96 ratio used above.
    const double points = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : chosen.pixelSize() * 0.75;
    // Back to 96-dpi pixels, rounded: 10 points give 13.33, plus 0.5 and truncated 13, stored as
    // -13. In a LOGFONT a negative height means the character height rather than the cell height,
    // and 0 would ask for a default size, hence the lower bound of 1.
    font.lfHeight = -std::max(1, int(points * 96.0 / 72.0 + 0.5));
    // Zero leaves the width to the face's own proportions; a width kept from the previous font
    // could stretch the new one.
    font.lfWidth = 0;
    font.lfWeight = chosen.weight();
    font.lfItalic = chosen.italic() ? 1 : 0;
    font.lfUnderline = chosen.underline() ? 1 : 0;
    font.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
    // Set whatever face was chosen, because the report text is held and drawn as Shift-JIS.
    font.lfCharSet = printing::SHIFTJIS_CHARSET;
    printing::SetFaceName(font, chosen.family().toStdString());
    return true;
}

// --- report ---

ReportTextDialog::ReportTextDialog(const std::string& utf8, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("レポートテキスト編集"));
    edit_ = new QPlainTextEdit(this);
    edit_->setPlainText(QString::fromStdString(utf8));
    edit_->setMinimumSize(420, 260);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The report holds so many bytes; typing past them is refused at once,
    // so that what the box shows is what will print.
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        // Runs the text through the report's own form and back. What comes out is what the report
        // can hold, so a difference means that something typed did not fit.
        const std::string typed = edit_->toPlainText().toStdString();
        const std::string kept =
            printing::EditorTextOf(printing::ReportText{printing::ReportTextFromEditor(typed), {}});
        if (kept != typed) {
            // Without the blocker, setPlainText would emit textChanged and enter this handler
            // again. It also puts the cursor at the start, so the cursor is moved to the end for
            // typing to go on.
            QSignalBlocker block(edit_);
            edit_->setPlainText(QString::fromStdString(kept));
            edit_->moveCursor(QTextCursor::End);
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    layout->addWidget(buttons);
    edit_->setFocus();
}

std::string ReportTextDialog::Text() const { return edit_->toPlainText().toStdString(); }

ReportDialog::ReportDialog(CMirellDoc& doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setWindowTitle(QStringLiteral("レポート印刷"));
    printerLine_ = new QLabel(this);
    preview_ = new PagePreview(this, [this](printing::PrinterDevice& d, const printing::Rect& box) {
        printing::DrawReportPreview(d, box, layout_, doc_.image, font_, align_, text_.sjis);
    });
    auto* properties = new QPushButton(QStringLiteral("ﾌﾟﾘﾝﾀｰのﾌﾟﾛﾊﾟﾃｨｰ"), this);
    auto* edit = new QPushButton(QStringLiteral("テキスト編集"), this);
    auto* font = new QPushButton(QStringLiteral("フォント"), this);
    auto* load = new QPushButton(QStringLiteral("テキストロード"), this);
    auto* save = new QPushButton(QStringLiteral("テキストセーブ"), this);
    auto* print = new QPushButton(QStringLiteral("印刷"), this);
    auto* close = new QPushButton(QStringLiteral("終了"), this);
    print->setDefault(true);

    auto* group = new QGroupBox(QStringLiteral("文字揃え"), this);
    alignGroup_ = new QButtonGroup(this);
    auto* groupLayout = new QVBoxLayout(group);
    const char* names[] = {"左揃え", "中央揃え", "右揃え"};
    // The button ids double as alignment values: 0, 1 and 2 are DT_LEFT, DT_CENTER and DT_RIGHT.
    // The names must stay in this order, since ids are passed to SetAlign and align_ is used to
    // look up the button.
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(Q(names[i]), group);
        alignGroup_->addButton(r, i);
        groupLayout->addWidget(r);
    }

    QVBoxLayout* side = LayOutPrintDialog(this, printerLine_, preview_);
    side->addWidget(properties);
    side->addWidget(edit);
    side->addWidget(font);
    side->addWidget(group);
    side->addWidget(load);
    side->addWidget(save);
    side->addStretch(1);
    side->addWidget(print);
    side->addWidget(close);

    printing::RefreshPrinterPageSize();
    printerLine_->setText(PrinterLineText());
    // Font and alignment must be in place before Recompute, which draws the first preview with
    // them.
    font_ = printing::LoadReportFont();
    align_ = printing::LoadReportAlign();
    // button() returns null for a stored value that matches no id.
    if (QAbstractButton* b = alignGroup_->button(int(align_))) b->setChecked(true);
    Recompute();

    connect(alignGroup_, &QButtonGroup::idClicked, this,
            [this](int id) { SetAlign(unsigned(id)); });
    connect(properties, &QPushButton::clicked, this, [this] { Properties(); });
    connect(edit, &QPushButton::clicked, this, [this] { EditText(); });
    connect(font, &QPushButton::clicked, this, [this] { ChooseFont(); });
    connect(load, &QPushButton::clicked, this, [this] { LoadTextDialog(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveTextDialog(); });
    connect(print, &QPushButton::clicked, this, [this] { PrintOnePage(); });
    // The pointer names the base class, but the call is virtual, so ReportDialog::reject runs and
    // saves the settings.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

ReportDialog::~ReportDialog() = default;

// Null when no button has this id; callers have to check.
QRadioButton* ReportDialog::AlignButton(unsigned align) const {
    return qobject_cast<QRadioButton*>(alignGroup_->button(int(align)));
}

// Needed whenever the page size may have changed. Changes of text, font or alignment leave the
// geometry alone and get by with a Redraw.
void ReportDialog::Recompute() {
    const printing::PageSize page = printing::PrinterPageSize();
    layout_ = printing::ReportPreviewGeometry(preview_->Box(), page.width, page.height,
                                              doc_.image.width, doc_.image.height);
    preview_->Redraw();
}

// The printer line changes only when the properties call reports true, but the geometry is
// computed afresh either way.
void ReportDialog::Properties() {
    if (printing::PrinterPropertiesButton()) printerLine_->setText(PrinterLineText());
    Recompute();
}

// Replaces just the Shift-JIS text; the other member of text_ keeps its value.
void ReportDialog::SetText(const std::string& utf8) {
    text_.sjis = printing::ReportTextFromEditor(utf8);
    preview_->Redraw();
}

// Saves the font at once, unlike the alignment, which is written in reject().
void ReportDialog::SetFont(const printing::LOGFONTA& font) {
    font_ = font;
    printing::SaveReportFont(font_);
    preview_->Redraw();
}

void ReportDialog::SetAlign(unsigned align) {
    // Values past DT_RIGHT fall back to left: 7 becomes DT_LEFT. The parameter is unsigned, so a
    // negative id wraps to a huge number and ends up there too.
    align_ = align <= printing::DT_RIGHT ? align : printing::DT_LEFT;
    // setChecked does not emit idClicked, so this cannot call SetAlign again.
    if (QRadioButton* b = AlignButton(align_)) b->setChecked(true);
    preview_->Redraw();
}

void ReportDialog::EditText() {
    ReportTextDialog dlg(printing::EditorTextOf(text_), this);
    if (dlg.exec() == QDialog::Accepted) SetText(dlg.Text());
}

void ReportDialog::ChooseFont() {
    // The dialog edits a copy, so cancelling leaves font_ and the saved font as they were.
    printing::LOGFONTA f = font_;
    if (ChooseLogFont(this, f)) SetFont(f);
}

bool ReportDialog::LoadText(const std::string& path) {
    RememberFolderOf(path);
    const bool ok = printing::LoadReportTextFile(path, text_);
    // Redraws even after a failed load, because the loader was given text_ itself and may have
    // changed it.
    preview_->Redraw();
    return ok;
}

bool ReportDialog::SaveText(const std::string& path) {
    RememberFolderOf(path);
    return printing::SaveReportTextFile(path, text_);
}

void ReportDialog::LoadTextDialog() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("ﾃｷｽﾄﾌｧｲﾙのｵｰﾌﾟﾝ"), StartFolder(),
                                     QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt);;全てのﾌｧｲﾙ(*.*)"));
    if (!path.isEmpty()) LoadText(QFile::encodeName(path).toStdString());
}

void ReportDialog::SaveTextDialog() {
    // A dialog object rather than the static getSaveFileName, which takes no default suffix:
    // typing "memo" here yields "memo.txt".
    QFileDialog dlg(this, QStringLiteral("ﾃｷｽﾄﾌｧｲﾙのｾｰﾌﾞ"), StartFolder(),
                    QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("txt"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    SaveText(QFile::encodeName(dlg.selectedFiles().first()).toStdString());
}

void ReportDialog::PrintOnePage() {
    if (doc_.image.Empty()) return;
    // The output name and colour profile are set ahead of the job because ReportPrintJob takes
    // neither as an argument.
    printing::SetJobOutputName(printing::JobOutputStem(doc_.pathName));
    printing::SetJobPictureProfile(doc_.metadata.icc);
    printing::ReportPrintJob(doc_.image, font_, align_, text_.sjis, layout_.page.Height());
    // The job may have found another page size.
    printerLine_->setText(PrinterLineText());
    Recompute();
}

void ReportDialog::reject() {
    printing::SaveReportFont(font_);
    printing::SaveReportAlign(align_);
    QDialog::reject();
}

// --- copies of one picture ---

MultiImageDialog::MultiImageDialog(CMirellDoc& doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setWindowTitle(QStringLiteral("１画像複数印刷（プリクラ風印刷）"));
    printerLine_ = new QLabel(this);
    preview_ = new PagePreview(this, [this](printing::PrinterDevice& d, const printing::Rect& box) {
        printing::DrawMultiImagePreview(d, box, fit_, doc_.image, copies_);
    });
    auto* properties = new QPushButton(QStringLiteral("ﾌﾟﾘﾝﾀのﾌﾟﾛﾊﾟﾃｨｰ"), this);
    radio1_ = new QRadioButton(this);
    radio2_ = new QRadioButton(this);
    auto* print = new QPushButton(QStringLiteral("印刷"), this);
    auto* back = new QPushButton(QStringLiteral("戻る"), this);
    print->setDefault(true);
    QVBoxLayout* side = LayOutPrintDialog(this, printerLine_, preview_);
    side->addWidget(radio1_);
    side->addWidget(radio2_);
    side->addWidget(properties);
    side->addStretch(1);
    side->addWidget(print);
    side->addWidget(back);

    printing::RefreshPrinterPageSize();
    printerLine_->setText(PrinterLineText());
    radio1_->setChecked(true);
    // Gives the radio buttons their captions, sets copies_ and fit_, and draws the first preview;
    // radio_ already starts at 1, matching the button checked above.
    FollowOrientation();

    connect(radio1_, &QRadioButton::clicked, this, [this] { SetRadio(1); });
    connect(radio2_, &QRadioButton::clicked, this, [this] { SetRadio(2); });
    connect(properties, &QPushButton::clicked, this, [this] { Properties(); });
    connect(print, &QPushButton::clicked, this, [this] { PrintOnePage(); });
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

// Any value but 2 means the first button, the same rule SetRadio applies to radio_, so the result
// is never null.
QRadioButton* MultiImageDialog::RadioButton(int radio) const {
    return radio == 2 ? radio2_ : radio1_;
}

// Copy count and captions both depend on the orientation as well as the radio, so they are
// refreshed together with the page fit before the redraw.
void MultiImageDialog::FollowOrientation() {
    const printing::PageSize page = printing::PrinterPageSize();
    const bool portrait = page.Portrait();
    radio1_->setText(Q(printing::MultiImageRadioText(portrait, 1)));
    radio2_->setText(Q(printing::MultiImageRadioText(portrait, 2)));
    copies_ = printing::MultiImageCopies(portrait, radio_);
    fit_ = printing::FitPageToPreview(preview_->Box(), page.width, page.height);
    preview_->Redraw();
}

void MultiImageDialog::SetRadio(int radio) {
    radio_ = radio == 2 ? 2 : 1;
    RadioButton(radio_)->setChecked(true);
    // The page itself is unchanged here, so fit_ stays valid and only the count is looked up
    // again.
    copies_ = printing::MultiImageCopies(printing::PrinterPageSize().Portrait(), radio_);
    preview_->Redraw();
}

void MultiImageDialog::Properties() {
    if (printing::PrinterPropertiesButton()) printerLine_->setText(PrinterLineText());
    FollowOrientation();
}

void MultiImageDialog::PrintOnePage() {
    if (doc_.image.Empty()) return;
    // As in the report dialog, name and profile have to be set before the job starts.
    printing::SetJobOutputName(printing::JobOutputStem(doc_.pathName));
    printing::SetJobPictureProfile(doc_.metadata.icc);
    printing::MultiImagePrintJob(doc_.image, copies_);
}

// --- contact sheets ---

ImageListPrintDialog::ImageListPrintDialog(int listLength, QWidget* parent,
                                           printing::ListEntryPath pathOf)
    : QDialog(parent), length_(listLength), pathOf_(std::move(pathOf)) {
    setWindowTitle(QStringLiteral("画像ﾘｽﾄの印刷"));
    printerLine_ = new QLabel(this);
    preview_ = new PagePreview(this, [this](printing::PrinterDevice& d, const printing::Rect& box) {
        printing::DrawImageListPreview(d, box, fit_, page_, printing::PrinterPageSize().Portrait(),
                                       names_);
    });
    auto* properties = new QPushButton(QStringLiteral("ﾌﾟﾘﾝﾀのﾌﾟﾛﾊﾟﾃｨｰ"), this);
    previous_ = new QPushButton(QStringLiteral("前のﾍﾟｰｼﾞ"), this);
    next_ = new QPushButton(QStringLiteral("次のﾍﾟｰｼﾞ"), this);
    count4_ = new QRadioButton(QStringLiteral("　４画像"), this);
    count6_ = new QRadioButton(QStringLiteral("　６画像"), this);
    count24_ = new QRadioButton(QStringLiteral("２４画像"), this);
    namesBox_ = new QCheckBox(QStringLiteral("ﾌｧｲﾙ名も印刷"), this);
    auto* print = new QPushButton(QStringLiteral("印刷"), this);
    auto* back = new QPushButton(QStringLiteral("戻る"), this);
    print->setDefault(true);
    QVBoxLayout* side = LayOutPrintDialog(this, printerLine_, preview_);
    side->addWidget(previous_);
    side->addWidget(next_);
    side->addWidget(count4_);
    side->addWidget(count6_);
    side->addWidget(count24_);
    side->addWidget(namesBox_);
    side->addWidget(properties);
    side->addStretch(1);
    side->addWidget(print);
    side->addWidget(back);

    printing::RefreshPrinterPageSize();
    printerLine_->setText(PrinterLineText());
    const printing::PageSize page = printing::PrinterPageSize();
    // fit_, perPage_ and names_ must be set before LoadPage: it sizes the cells from the first two
    // and ends in a redraw that uses fit_ and names_.
    fit_ = printing::FitPageToPreview(preview_->Box(), page.width, page.height);
    perPage_ = printing::LoadListPerPage();
    names_ = printing::LoadListFileNameFlag();
    CountButton(perPage_)->setChecked(true);
    namesBox_->setChecked(names_);
    LoadPage(0);

    connect(previous_, &QPushButton::clicked, this, [this] {
        if (page_.first > 0) LoadPage(printing::PreviousListPage(page_.first, perPage_));
    });
    connect(next_, &QPushButton::clicked, this, [this] {
        // An unchanged index means there is no further page, so the pictures are not decoded
        // again.
        const int n = printing::NextListPage(page_.first, perPage_, length_);
        if (n != page_.first) LoadPage(n);
    });
    connect(count4_, &QRadioButton::clicked, this, [this] { SetPerPage(4); });
    connect(count6_, &QRadioButton::clicked, this, [this] { SetPerPage(6); });
    connect(count24_, &QRadioButton::clicked, this, [this] { SetPerPage(24); });
    // toggled also fires on setChecked, unlike the radio buttons' clicked. The box is therefore
    // set before this connection, which spares a second drawing on opening.
    connect(namesBox_, &QCheckBox::toggled, this, [this](bool on) {
        names_ = on;
        preview_->Redraw();
    });
    connect(properties, &QPushButton::clicked, this, [this] { Properties(); });
    connect(print, &QPushButton::clicked, this, [this] { PrintOnePage(); });
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

QRadioButton* ImageListPrintDialog::CountButton(int perPage) const {
    return perPage == 24 ? count24_ : perPage == 6 ? count6_ : count4_;
}

// Replaces the pictures in page_ with those starting at list index first. They are decoded for the
// current cell size, so a new page, count or printer page size calls for another run, while
// switching the file names needs just a Redraw.
void ImageListPrintDialog::LoadPage(int first) {
    WaitCursor wait;
    // Decode no more than the printed cell can show (the job's page is 5
    // pixels smaller each way); without a printer, what the preview shows.
    const printing::PageSize page = printing::PrinterPageSize();
    int cw = 0, ch = 0;
    if (page.Known())
        printing::ListCellSize(page.width - 5, page.height - 5, perPage_, cw, ch);
    else
        printing::ListCellSize(fit_.page.Width(), fit_.page.Height(), perPage_, cw, ch);
    printing::LoadListPage(page_, first, perPage_, length_, pathOf_, cw, ch);
    preview_->Redraw();
}

// Checks the button first so that a call from code shows in the dialog too; an unchanged count
// then returns without decoding anything.
void ImageListPrintDialog::SetPerPage(int perPage) {
    CountButton(perPage)->setChecked(true);
    if (perPage == perPage_) return;
    perPage_ = perPage;
    // Keeps the current first entry instead of going back to the start: going from 4 to 6 per page
    // while entry 4 leads the page asks for six entries from 4 on.
    LoadPage(page_.first);
}

void ImageListPrintDialog::Properties() {
    if (printing::PrinterPropertiesButton()) printerLine_->setText(PrinterLineText());
    const printing::PageSize page = printing::PrinterPageSize();
    fit_ = printing::FitPageToPreview(preview_->Box(), page.width, page.height);
    // A redraw would not be enough: the cell size follows the printer's page, so the pictures are
    // loaded again at the new size.
    LoadPage(page_.first);
}

// Prints the pictures already held in page_, so the job covers the page on show and needs no list
// paths.
void ImageListPrintDialog::PrintOnePage() { printing::ImageListPrintJob(page_, names_); }

// The one place where the count and the file name switch are saved. The pictures are freed here,
// without waiting for the dialog object to be destroyed.
void ImageListPrintDialog::reject() {
    printing::SaveListPrintSettings(perPage_, names_);
    page_.Release();
    QDialog::reject();
}

// --- commands ---

void RegisterSheetPrintCommands() {
    // exec() blocks until the dialog closes, so the dialog can live on the stack and hold a plain
    // reference to the view's document.
    RegisterCommand(cmd::kReportPrint, [](CMainFrame& f, CMirellView& v) {
        ReportDialog dlg(v.Document(), &f);
        dlg.exec();
        f.UpdateCommandUI();
    });
    RegisterCommand(cmd::kMultiPrint, [](CMainFrame& f, CMirellView& v) {
        MultiImageDialog dlg(v.Document(), &f);
        dlg.exec();
        f.UpdateCommandUI();
    });
    // n becomes the dialog's list length; the entries' paths come from the constructor's default,
    // ListEntryFromProfile. The last argument is not used.
    RegisterListAction(ListAction::Print, [](QWidget* parent, int n, int) {
        ImageListPrintDialog dlg(n, parent);
        dlg.exec();
        return false;
    });
}

}  // namespace app
