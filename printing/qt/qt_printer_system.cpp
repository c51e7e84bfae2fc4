/*
 * Translates between saved printer settings and a QPrinter, for a CUPS queue or a PDF file. Saved
 * blocks are decoded to a PrinterChoice, which ConfigurePrinter applies to a QPrinter;
 * ChoiceOfPrinter reads one back so that it can be encoded again. A value handled in one of the
 * two needs its counterpart in the other, or it is lost on the way through the dialog.
 * CreateDevice wraps the configured printer as a device, and RunDialog ends by calling it with the
 * blocks just chosen. The dialogs themselves are callbacks held in dialogs_.
 */
#include "printing/qt/qt_printer_system.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrinterInfo>
#include <QStandardPaths>

#ifdef MIRELL_HAVE_CUPS
#include <cups/cups.h>
#endif

#include "formats/colour.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "printing/paper.h"
#include "printing/qt/printer_device.h"

namespace printing {

namespace {

// Written for queues only; when reading, every driver other than kPdfDriver is treated as a queue.
constexpr const char* kCupsDriver = "CUPS";
// A PDF file has no unprintable margin; this resolution keeps page numbers
// in the range of a good printer.
constexpr int kPdfResolution = 600;

struct PaperEntry {
    int dm;
    QPageSize::PageSizeId id;
};
// Searched by either column, so a paper added here works in both directions. The DEVMODE codes B4
// and B5 mean the JIS sizes, which are larger than the ISO ones.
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

// The address CUPS has for the queue, kept as its port. Empty when the queue is unknown, has no
// such option, or the build has no CUPS.
std::string DeviceUri(const std::string& queue) {
#ifdef MIRELL_HAVE_CUPS
    cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    if (!d) return {};
    const char* uri = cupsGetOption("device-uri", d->num_options, d->options);
    // Copied before the destination is freed, because uri points into its options.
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
    // Installs the system on the first call only, so one that a test sets later is not replaced by
    // further calls.
    static const bool installed = (SetPrinterSystem(&system), true);
    (void)installed;
    return system;
}

// Removes the user and password part between the scheme and the host, so that it does not end up
// in the saved settings. Text without a scheme or without that part comes back unchanged.
std::string StripUriCredentials(const std::string& uri) {
    const std::size_t scheme = uri.find("://");
    if (scheme == std::string::npos) return uri;
    const std::size_t hostStart = scheme + 3;
    const std::size_t pathStart = uri.find('/', hostStart);
    // Searches backwards from the first slash after the host: an '@' in the path is ignored, and a
    // password that contains one is still removed whole.
    const std::size_t at =
        uri.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
    if (at == std::string::npos || at < hostStart) return uri;
    return uri.substr(0, hostStart) + uri.substr(at + 1);
}

std::string DefaultPdfOutputPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A configured documents folder may not exist; the home folder then takes its place.
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::homePath();
    return QFile::encodeName(QDir(dir).filePath(QStringLiteral("Mirell.pdf"))).toStdString();
}

// Sizes outside the table become DMPAPER_USER, and the caller must then store the measurements as
// well.
int DmPaperOf(const QPageSize& size) {
    for (const PaperEntry& p : kPapers)
        if (p.id == size.id()) return p.dm;
    return devmode::DMPAPER_USER;
}

// A code in the table wins and the measurements are ignored.
QPageSize PageSizeOfDm(int dmPaper, int widthTenthMm, int lengthTenthMm) {
    for (const PaperEntry& p : kPapers)
        if (p.dm == dmPaper) return QPageSize(p.id);
    // Tenths of a millimetre: 1000 by 1480 gives a page of 100 by 148 mm.
    if (dmPaper == devmode::DMPAPER_USER && widthTenthMm > 0 && lengthTenthMm > 0)
        return QPageSize(QSizeF(widthTenthMm / 10.0, lengthTenthMm / 10.0), QPageSize::Millimeter);
    // An invalid size, on which ConfigurePrinter leaves the printer's own paper in place.
    return QPageSize();
}

namespace {

// Runs after paper and orientation are set, since the minimum margins it reads belong to the page
// layout of that moment.
void ApplyMargins(QPrinter& printer, const PrinterChoice& c) {
    const MarginChoice choice = LoadMarginChoice(c.device);
    if (choice.borderless) {
        // CreateDevice reads this flag back to learn that the page is borderless.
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
    // Brings the minimum margins to millimetres, the unit of m, before the two are compared.
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF least = layout.minimumMargins();
    // The larger value wins on each side: 3 mm chosen with a hardware margin of 4 mm gives 4 mm.
    printer.setPageMargins(
        QMarginsF(std::max(m.left, least.left()), std::max(m.top, least.top()),
                  std::max(m.right, least.right()), std::max(m.bottom, least.bottom())),
        QPageLayout::Millimeter);
}

// A printer profile larger than this is no profile.
constexpr std::int64_t kLargestPrinterProfile = std::int64_t(64) << 20;

// The printer and paper's profile chosen in Mirell.INI. One that cannot be
// read or that lcms2 refuses (or that is not RGB: what a queue is sent) is
// told when the job starts, and the job prints as sRGB.
void ApplyPrinterProfile(QtPrinterDevice& device) {
    const std::string path = platform::ReadSetting(platform::setting::kPrinterProfile);
    if (path.empty()) return;
    std::string bytes;
    // The size is tested before the read, so an oversized file is not loaded into memory.
    const std::int64_t size = platform::FileSize(path);
    std::vector<std::uint8_t> icc;
    if (platform::FileExists(path) && size > 0 && size <= kLargestPrinterProfile &&
        platform::ReadWholeFile(path, bytes))
        icc.assign(bytes.begin(), bytes.end());
    // One pixel from sRGB tells whether lcms2 takes it as an output.
    std::uint8_t probe[4] = {128, 128, 128, 255};
    // An empty profile has to be refused here, because as an output profile it would stand for
    // sRGB.
    if (icc.empty() ||
        !formats::ConvertBgrxRows(probe, 4, 1, 1, {}, icc, formats::ColourIntent::Perceptual)) {
        device.SetOutputProfileRefused(path + kPrinterProfileRefusedText);
        return;
    }
    // Every value but 1 means perceptual.
    const bool relative = platform::ReadSetting(platform::setting::kPrinterIntent) == 1;
    device.SetOutputProfile(std::move(icc), relative ? formats::ColourIntent::RelativeColorimetric
                                                     : formats::ColourIntent::Perceptual);
}

}  // namespace

// False only for a queue the system does not know, and then nothing on the printer has been
// changed yet, so RunDialog can configure the same object again for the default printer.
bool ConfigurePrinter(QPrinter& printer, const PrinterChoice& c) {
    if (c.driver == kPdfDriver) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        // For the PDF printer the port holds the output file's name.
        const std::string out = c.port.empty() ? DefaultPdfOutputPath() : c.port;
        printer.setOutputFileName(QFile::decodeName(QByteArray::fromStdString(out)));
        printer.setResolution(c.resolution > 0 ? c.resolution : kPdfResolution);
        printer.setFullPage(false);
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(c.device));
        if (info.isNull()) return false;
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(info.printerName());
        // A resolution the queue does not list is skipped and the printer keeps its present one.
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
    // 0 or an unknown value matches none of these and leaves the printer's own setting.
    if (c.duplex == 1) printer.setDuplex(QPrinter::DuplexNone);
    if (c.duplex == 2) printer.setDuplex(QPrinter::DuplexLongSide);
    if (c.duplex == 3) printer.setDuplex(QPrinter::DuplexShortSide);
    return true;
}

// The reverse of ConfigurePrinter, with the same codes for colour and duplex. Margins are not part
// of the choice: they are looked up by device name.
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
    // Only a paper without a code needs its measurements.
    if (c.paperSize == devmode::DMPAPER_USER) {
        const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
        // Rounded to the nearest tenth: 99.97 mm gives 999.7 + 0.5, cut to 1000.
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
        // Automatic duplex becomes 0, which ConfigurePrinter leaves alone.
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
    // Made only to read the queue's paper, resolution and other defaults.
    QPrinter printer(info, QPrinter::HighResolution);
    out = EncodePrinterChoice(ChoiceOfPrinter(printer));
    return true;
}

// `device` is filled only when the result is Ok; on every other return it is empty.
DeviceStatus QtPrinterSystem::CreateDevice(const PrintSettings& settings,
                                           std::unique_ptr<PrinterDevice>& device) {
    device.reset();
    PrinterChoice c;
    if (!DecodePrinterChoice(settings, c)) return DeviceStatus::NoDevice;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!ConfigurePrinter(*printer, c)) return DeviceStatus::NoDevice;
    // A queue can be known and still give no printable area.
    if (!printer->isValid() || printer->width() <= 0 || printer->height() <= 0)
        return DeviceStatus::Unusable;
    // Read before the move below, after which `printer` is null.
    const bool borderless = printer->fullPage();
    auto qt = std::make_unique<QtPrinterDevice>(std::move(printer));
    qt->SetBorderless(borderless);
    // A PDF file is sRGB, as its output intent says.
    if (c.driver != kPdfDriver) ApplyPrinterProfile(*qt);
    // A job into a PDF file never leaves half a file where a good one was.
    qt->SetStagedOutput(true);
    device = std::move(qt);
    return DeviceStatus::Ok;
}

// A cancelled dialog leaves `settings` untouched but has already emptied `device`. True means only
// that the user accepted: the caller must still check `device`.
bool QtPrinterSystem::RunDialog(DialogForm form, PrintSettings& settings,
                                std::unique_ptr<PrinterDevice>& device) {
    device.reset();
    if (!dialogs_.printer) return false;
    QPrinter printer(QPrinter::HighResolution);
    PrinterChoice c;
    // False for empty or undecodable blocks and for a queue that is gone; the default printer then
    // opens the dialog.
    bool fromSettings = DecodePrinterChoice(settings, c) && ConfigurePrinter(printer, c);
    if (!fromSettings) {
        PrintSettings def;
        if (DefaultPrinter(def) && DecodePrinterChoice(def, c)) ConfigurePrinter(printer, c);
    }
    if (!dialogs_.printer(form, printer, c.driver == kPdfDriver ? &c : nullptr)) return false;
    // The old blocks are handed on only if the dialog really opened on them; stale ones must not
    // shape the new.
    settings = EncodePrinterChoice(ChoiceOfPrinter(printer), fromSettings ? &settings : nullptr);
    // Built anew from the encoded blocks, not from the dialog's QPrinter, so this job gets the
    // same device as a later one with the saved settings.
    if (CreateDevice(settings, device) != DeviceStatus::Ok) device.reset();
    return true;
}

// Completes the proposal before asking: an empty path becomes the default file, and a bare name
// goes into the default file's folder. Without a callback the completed path is accepted as it is.
bool QtPrinterSystem::ChooseOutputFile(std::string& path) {
    if (path.empty())
        path = DefaultPdfOutputPath();
    else if (platform::SplitPath(path).dir.empty())
        path = platform::JoinPath(platform::SplitPath(DefaultPdfOutputPath()).dir, path);
    return !dialogs_.outputFile || dialogs_.outputFile(path);
}

void QtPrinterSystem::SetWaitCursor(bool on) {
    // Override cursors need a QGuiApplication; without one the call does nothing.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    // Qt keeps override cursors on a stack, so each call with true needs one with false.
    if (on)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

void QtPrinterSystem::RefreshStatusMessage() {
    if (statusRefresh_) statusRefresh_();
}

}  // namespace printing
