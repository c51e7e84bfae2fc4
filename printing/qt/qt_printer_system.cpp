#include "printing/qt/qt_printer_system.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>

#ifdef MIRELL_HAVE_CUPS
#include <cups/cups.h>
#endif

#include "platform/files.h"
#include "platform/message.h"
#include "printing/paper.h"
#include "printing/print_frame.h"
#include "printing/qt/pdf_file.h"
#include "printing/qt/printer_device.h"

namespace printing {

namespace {

constexpr const char* kCupsDriver = "CUPS";
// A PDF file has no unprintable margin; this resolution keeps page numbers
// in the range of a good printer.
constexpr int kPdfResolution = 600;

struct PaperEntry {
    int dm;
    QPageSize::PageSizeId id;
};
constexpr PaperEntry kPapers[] = {
    {devmode::DMPAPER_LETTER, QPageSize::Letter},
    {devmode::DMPAPER_LEGAL, QPageSize::Legal},
    {devmode::DMPAPER_A3, QPageSize::A3},
    {devmode::DMPAPER_A4, QPageSize::A4},
    {devmode::DMPAPER_A5, QPageSize::A5},
    {devmode::DMPAPER_B4, QPageSize::JisB4},
    {devmode::DMPAPER_B5, QPageSize::JisB5},
    {devmode::DMPAPER_JAPANESE_POSTCARD, QPageSize::Postcard},
    {devmode::DMPAPER_A6, QPageSize::A6},
};

std::string DeviceUri(const std::string& queue) {
#ifdef MIRELL_HAVE_CUPS
    cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    if (!d) return {};
    const char* uri = cupsGetOption("device-uri", d->num_options, d->options);
    std::string out = uri ? uri : "";
    cupsFreeDests(1, d);
    return StripUriCredentials(out);
#else
    (void)queue;
    return {};
#endif
}

}  // namespace

QtPrinterSystem& DesktopPrinters() {
    static QtPrinterSystem system;
    static const bool installed = (SetPrinterSystem(&system), true);
    (void)installed;
    return system;
}

std::string StripUriCredentials(const std::string& uri) {
    const std::size_t scheme = uri.find("://");
    if (scheme == std::string::npos) return uri;
    const std::size_t hostStart = scheme + 3;
    const std::size_t pathStart = uri.find('/', hostStart);
    const std::size_t at =
        uri.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
    if (at == std::string::npos || at < hostStart) return uri;
    return uri.substr(0, hostStart) + uri.substr(at + 1);
}

std::string DefaultPdfOutputPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::homePath();
    return QFile::encodeName(QDir(dir).filePath(QStringLiteral("Mirell.pdf"))).toStdString();
}

int DmPaperOf(const QPageSize& size) {
    for (const PaperEntry& p : kPapers)
        if (p.id == size.id()) return p.dm;
    return devmode::DMPAPER_USER;
}

QPageSize PageSizeOfDm(int dmPaper, int widthTenthMm, int lengthTenthMm) {
    for (const PaperEntry& p : kPapers)
        if (p.dm == dmPaper) return QPageSize(p.id);
    if (dmPaper == devmode::DMPAPER_USER && widthTenthMm > 0 && lengthTenthMm > 0)
        return QPageSize(QSizeF(widthTenthMm / 10.0, lengthTenthMm / 10.0), QPageSize::Millimeter);
    return QPageSize();
}

namespace {

PageMargins MarginsOfPrinter(const QPrinter& printer) {
    const QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
    return {m.left(), m.top(), m.right(), m.bottom()};
}

void ApplyMargins(QPrinter& printer, const PrinterChoice& c) {
    const MarginChoice choice = LoadMarginChoice(c.device);
    if (choice.borderless) {
        printer.setFullPage(true);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return;
    }
    printer.setFullPage(false);
    PageMargins m{kPdfDefaultMarginMm, kPdfDefaultMarginMm, kPdfDefaultMarginMm,
                  kPdfDefaultMarginMm};
    if (choice.chosen)
        m = choice.margins;
    else if (c.driver != kPdfDriver)
        return;  // the queue's own: its hardware margins
    // A queue cannot print closer to the edge than its hardware allows.
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF least = layout.minimumMargins();
    printer.setPageMargins(
        QMarginsF(std::max(m.left, least.left()), std::max(m.top, least.top()),
                  std::max(m.right, least.right()), std::max(m.bottom, least.bottom())),
        QPageLayout::Millimeter);
}

// What the desktop's dialog lacks, on a tab of its own: margins that are
// kept for the printer, borderless printing and the papers of photo prints.
class PaperTab {
  public:
    PaperTab(const QPrinter& printer, const MarginChoice& stored) : widget_(new QWidget) {
        widget_->setObjectName(QStringLiteral("paperTab"));
        widget_->setWindowTitle(QStringLiteral("余白･用紙"));
        auto* form = new QFormLayout(widget_);
        shown_ = MarginsOfPrinter(printer);
        const double values[4] = {shown_.left, shown_.top, shown_.right, shown_.bottom};
        static const char* const kNames[4] = {"marginLeft", "marginTop", "marginRight",
                                              "marginBottom"};
        static const char* const kLabels[4] = {"左の余白", "上の余白", "右の余白", "下の余白"};
        for (int i = 0; i < 4; ++i) {
            edges_[i] = new QDoubleSpinBox(widget_);
            edges_[i]->setObjectName(QString::fromLatin1(kNames[i]));
            edges_[i]->setRange(0, 50);
            edges_[i]->setDecimals(1);
            edges_[i]->setSingleStep(0.5);
            edges_[i]->setSuffix(QStringLiteral(" mm"));
            edges_[i]->setValue(values[i]);
            form->addRow(QString::fromUtf8(kLabels[i]), edges_[i]);
        }
        borderless_ = new QCheckBox(QStringLiteral("ﾌﾁなし"), widget_);
        borderless_->setObjectName(QStringLiteral("borderless"));
        borderless_->setChecked(stored.borderless);
        form->addRow(borderless_);
        auto enable = [this](bool on) {
            for (QDoubleSpinBox* e : edges_) e->setEnabled(!on);
        };
        QObject::connect(borderless_, &QCheckBox::toggled, widget_, enable);
        enable(stored.borderless);
        paper_ = new QComboBox(widget_);
        paper_->setObjectName(QStringLiteral("paperPreset"));
        paper_->addItem(QStringLiteral("ﾌﾟﾘﾝﾀｰの用紙"));
        for (const PaperPreset& p : PaperPresets())
            paper_->addItem(QString::fromUtf8(p.label), QString::fromLatin1(p.name));
        form->addRow(QStringLiteral("写真用紙"), paper_);
    }
    QWidget* Widget() const { return widget_; }
    // The margins to keep: the tab's, or those set in the desktop's own
    // page setup when only they were changed.
    MarginChoice Choice(const QPrinter& printer) const {
        MarginChoice c;
        c.chosen = true;
        c.borderless = borderless_->isChecked();
        c.margins = {edges_[0]->value(), edges_[1]->value(), edges_[2]->value(),
                     edges_[3]->value()};
        const PageMargins desktop = MarginsOfPrinter(printer);
        if (c.margins == shown_ && !(desktop == shown_) && !printer.fullPage()) c.margins = desktop;
        return c;
    }
    const PaperPreset* Paper() const {
        return paper_->currentIndex() > 0
                   ? FindPaperPreset(paper_->currentData().toString().toStdString())
                   : nullptr;
    }

  private:
    QWidget* widget_;
    QDoubleSpinBox* edges_[4] = {};
    QCheckBox* borderless_ = nullptr;
    QComboBox* paper_ = nullptr;
    PageMargins shown_;
};

}  // namespace

bool ConfigurePrinter(QPrinter& printer, const PrinterChoice& c) {
    if (c.driver == kPdfDriver) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        const std::string out = c.port.empty() ? DefaultPdfOutputPath() : c.port;
        printer.setOutputFileName(QFile::decodeName(QByteArray::fromStdString(out)));
        printer.setResolution(c.resolution > 0 ? c.resolution : kPdfResolution);
        printer.setFullPage(false);
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(c.device));
        if (info.isNull()) return false;
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(info.printerName());
        if (c.resolution > 0 && info.supportedResolutions().contains(c.resolution))
            printer.setResolution(c.resolution);
    }
    const QPageSize size = PageSizeOfDm(c.paperSize, c.paperWidth, c.paperLength);
    if (size.isValid()) printer.setPageSize(size);
    printer.setPageOrientation(c.orientation == devmode::DMORIENT_LANDSCAPE
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
    ApplyMargins(printer, c);
    printer.setCopyCount(std::max(1, c.copies));
    // A photo printer's file prints in colour unless told otherwise (Qt's own
    // default for a PDF file is grey).
    if (c.color == 1)
        printer.setColorMode(QPrinter::GrayScale);
    else if (c.color == 2 || c.driver == kPdfDriver)
        printer.setColorMode(QPrinter::Color);
    if (c.duplex == 1) printer.setDuplex(QPrinter::DuplexNone);
    if (c.duplex == 2) printer.setDuplex(QPrinter::DuplexLongSide);
    if (c.duplex == 3) printer.setDuplex(QPrinter::DuplexShortSide);
    return true;
}

PrinterChoice ChoiceOfPrinter(const QPrinter& printer) {
    PrinterChoice c;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        c.driver = kPdfDriver;
        c.device = kPdfDevice;
        c.port = QFile::encodeName(printer.outputFileName()).toStdString();
    } else {
        c.driver = kCupsDriver;
        c.device = printer.printerName().toStdString();
        c.port = DeviceUri(c.device);
        c.isDefault = printer.printerName() == QPrinterInfo::defaultPrinterName();
    }
    const QPageLayout layout = printer.pageLayout();
    c.orientation = layout.orientation() == QPageLayout::Landscape ? devmode::DMORIENT_LANDSCAPE
                                                                   : devmode::DMORIENT_PORTRAIT;
    c.paperSize = DmPaperOf(layout.pageSize());
    if (c.paperSize == devmode::DMPAPER_USER) {
        const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
        c.paperWidth = int(mm.width() * 10 + 0.5);
        c.paperLength = int(mm.height() * 10 + 0.5);
    }
    c.copies = std::max(1, printer.copyCount());
    c.resolution = printer.resolution();
    c.color = printer.colorMode() == QPrinter::Color ? 2 : 1;
    switch (printer.duplex()) {
        case QPrinter::DuplexNone:
            c.duplex = 1;
            break;
        case QPrinter::DuplexLongSide:
            c.duplex = 2;
            break;
        case QPrinter::DuplexShortSide:
            c.duplex = 3;
            break;
        default:
            c.duplex = 0;
            break;
    }
    return c;
}

bool QtPrinterSystem::DefaultPrinter(PrintSettings& out) {
    // Without a default queue the first one stands in, as a desktop that has
    // printers always has a default one.
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (all.isEmpty()) {
            // No queue at all: the PDF file printer, so printing works at once.
            out = EncodePrinterChoice(PdfStandIn());
            return true;
        }
        info = all.first();
    }
    QPrinter printer(info, QPrinter::HighResolution);
    out = EncodePrinterChoice(ChoiceOfPrinter(printer));
    return true;
}

DeviceStatus QtPrinterSystem::CreateDevice(const PrintSettings& settings,
                                           std::unique_ptr<PrinterDevice>& device) {
    device.reset();
    PrinterChoice c;
    if (!DecodePrinterChoice(settings, c)) return DeviceStatus::NoDevice;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!ConfigurePrinter(*printer, c)) return DeviceStatus::NoDevice;
    if (!printer->isValid() || printer->width() <= 0 || printer->height() <= 0)
        return DeviceStatus::Unusable;
    device = std::make_unique<QtPrinterDevice>(std::move(printer));
    return DeviceStatus::Ok;
}

bool QtPrinterSystem::RunDialog(DialogForm form, PrintSettings& settings,
                                std::unique_ptr<PrinterDevice>& device) {
    device.reset();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    QPrinter printer(QPrinter::HighResolution);
    PrinterChoice c;
    bool fromSettings = DecodePrinterChoice(settings, c) && ConfigurePrinter(printer, c);
    if (!fromSettings) {
        PrintSettings def;
        if (DefaultPrinter(def) && DecodePrinterChoice(def, c)) ConfigurePrinter(printer, c);
    }
    QPrintDialog dialog(&printer, parent_);
    // The dialog selects a queue for the printer while it is being built,
    // which turns a PDF file printer into that queue: choose it again, so the
    // dialog opens on the file entry with the file's name.
    if (c.driver == kPdfDriver && ConfigurePrinter(printer, c)) {
        if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
            name->setText(printer.outputFileName());
    }
    dialog.setWindowTitle(form == DialogForm::Setup ? QStringLiteral("ﾌﾟﾘﾝﾀの設定")
                                                    : QStringLiteral("印刷"));
    // The PDF file printer stays on offer: it is the printer of a desktop without one.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (form == DialogForm::Setup) {
        if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
                ok->setText(QStringLiteral("OK"));
            if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel))
                cancel->setText(QStringLiteral("ｷｬﾝｾﾙ"));
        }
    }
    PaperTab tab(printer, LoadMarginChoice(c.device));
    dialog.setOptionTabs({tab.Widget()});
    if (dialog.exec() != QDialog::Accepted) return false;
    PrinterChoice chosen = ChoiceOfPrinter(printer);
    SaveMarginChoice(chosen.device, tab.Choice(printer));
    if (const PaperPreset* paper = tab.Paper()) {
        chosen.paperSize = paper->dmPaper;
        chosen.paperWidth = paper->dmPaper == devmode::DMPAPER_USER ? paper->widthTenthMm : 0;
        chosen.paperLength = paper->dmPaper == devmode::DMPAPER_USER ? paper->lengthTenthMm : 0;
    }
    settings = EncodePrinterChoice(chosen, fromSettings ? &settings : nullptr);
    if (CreateDevice(settings, device) != DeviceStatus::Ok) device.reset();
    return true;
}

bool QtPrinterSystem::ChooseOutputFile(std::string& path) {
    if (path.empty()) {
        path = DefaultPdfOutputPath();
    } else if (platform::SplitPath(path).dir.empty()) {
        path = platform::JoinPath(platform::SplitPath(DefaultPdfOutputPath()).dir, path);
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
    std::string proposal = path;
    for (;;) {
        QFileDialog d(parent_, QStringLiteral("印刷先のPDFﾌｧｲﾙ"));
        d.setOption(QFileDialog::DontUseNativeDialog, true);
        // Asked below in the program's words, through its own message box.
        d.setOption(QFileDialog::DontConfirmOverwrite, true);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setNameFilters({QStringLiteral("PDF (*.pdf)")});
        d.setDefaultSuffix(QStringLiteral("pdf"));
        d.selectFile(QFile::decodeName(QByteArray::fromStdString(proposal)));
        if (OutputFileDialogDriver() ? OutputFileDialogDriver()(d) != QDialog::Accepted
                                     : d.exec() != QDialog::Accepted)
            return false;
        if (d.selectedFiles().isEmpty()) return false;
        const std::string chosen = QFile::encodeName(d.selectedFiles().front()).toStdString();
        if (platform::FileExists(chosen) || platform::IsSymlink(chosen)) {
            const std::string name = platform::SplitPath(chosen).name();
            std::vector<char> text(name.size() + 128);
            std::snprintf(text.data(), text.size(), kMsgReplacePdf, name.c_str());
            if (!platform::AskYesNo(text.data())) {
                proposal = chosen;  // the dialog again, on the same name
                continue;
            }
        } else if (platform::IsDirectory(chosen)) {
            proposal = chosen;
            continue;
        }
        path = chosen;
        return true;
    }
}

std::function<int(QFileDialog&)>& OutputFileDialogDriver() {
    static std::function<int(QFileDialog&)> d;
    return d;
}

void QtPrinterSystem::SetWaitCursor(bool on) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (on)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

void QtPrinterSystem::RefreshStatusMessage() {
    if (statusRefresh_) statusRefresh_();
}

}  // namespace printing
