// The print frame every print path shares: the program-wide printer page
// size, printer setup, opening a job's printer, running a job, bracketing
// pages, the printer line of the print dialogs, the preview fit and the one
// way a picture is put on paper.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/image_record.h"
#include "printing/device.h"
#include "printing/print_settings.h"

namespace printing {

// Messages (exact texts).
inline constexpr const char* kMsgNoPrinterDriver =
    "適切なプリンタードライバーが選択されておりません";
inline constexpr const char* kMsgNoPrinterDevice = "ﾌﾟﾘﾝﾀｰのﾃﾞﾊﾞｲｽが取得できません。";
inline constexpr const char* kMsgNoPrinterCdc = "ﾌﾟﾘﾝﾀｰの CDC が取得できません。";
inline constexpr const char* kMsgStartDoc = "STARTDOC escape problem";
inline constexpr const char* kMsgStartPage = "Error:Printer Start Page";
inline constexpr const char* kMsgEndPage = "Error:Printer End Page";
// Asked before a print replaces a PDF file; %s is the file's name.
inline constexpr const char* kMsgReplacePdf = "%s は既に存在します。\n上書きしますか？";

// The printable page of the chosen printer in printer pixels; 0 × 0 while no
// printer is known, which disables every print command.
struct PageSize {
    int width = 0;
    int height = 0;
    int dpi = 0;  // the printer's resolution; 0 when not known
    bool Known() const { return width != 0 && height != 0; }
    // A square page counts as landscape.
    bool Portrait() const { return width < height; }
};
PageSize PrinterPageSize();
void SetPrinterPageSize(int width, int height, int dpi = 0);

// From the saved choice, else the default printer; keeps its value when
// there is no printer. Never shows a message.
void RefreshPrinterPageSize();

// The name a print job's PDF file is offered under: the picture's name, and
// the month for a calendar ("IMG_0012_2027-01"); set by the print dialogs
// for the jobs they start, empty: "Mirell". `PdfFileProposal` puts it in the
// folder the last PDF file went to (kept in Mirell.INI), else beside
// `port`; without either, the name alone (the system chooses the folder).
void SetJobOutputName(const std::string& stem);
std::string JobOutputStem(const std::string& picturePath, int year = 0, int month = 0);
std::string PdfFileProposal(const std::string& port);
void RememberPdfFolder(const std::string& chosenFile);

// The colour profile (ICC bytes) of the picture the following jobs print,
// empty for sRGB; set by whoever starts a job from the picture's metadata
// (like the output name). Pictures reach the page converted from it.
void SetJobPictureProfile(std::vector<std::uint8_t> icc);
const std::vector<std::uint8_t>& JobPictureProfile();

// The page the job's printer would have (the saved choice, else the default
// printer), measured without opening a job: nothing is asked, no file is
// chosen. 0 × 0 when no printer is known.
PageSize JobPrinterPageSize();

// "ﾌﾟﾘﾝﾀの設定": the printer dialog in setup form on the saved choice; on OK
// the choice is saved and the page size taken from the new printer.
void PrinterSetupCommand();

// The "ﾌﾟﾘﾝﾀｰのﾌﾟﾛﾊﾟﾃｨｰ" button of a print dialog. True when a new choice was
// saved; the page size is then updated too when `updatePageSize` (every
// print dialog but the calendar's, which only saves).
bool PrinterPropertiesButton(bool updatePageSize = true);

// The job's printer from the saved choice, falling back to the default
// printer. Null with `refused` set when a message has been shown (or, when
// `silent`, would have been); null without `refused` when there is no
// printer at all (the job then fails at StartDoc).
std::unique_ptr<PrinterDevice> OpenJobPrinter(bool& refused, bool silent = false);

enum class PrintPath { Normal, Placed, Calendar, Report, MultiImage, ImageList };
struct JobOptions {
    int shrinkWidth = 0;  // taken off HORZRES / VERTRES for the page routine
    int shrinkHeight = 0;
    bool silentOpen = false;      // the report path opens its printer without messages
    bool updatePageSize = false;  // ... and takes the page size from the job's device
};
// The document name the spooler shows, and the job options of each path.
const char* DocumentName(PrintPath path);
JobOptions JobOptionsOf(PrintPath path);

// A page routine draws its pages on the device, each between BeginPrintPage
// and EndPrintPage; width and height are the page size after the path's
// reduction.
using PageRoutine = std::function<void(PrinterDevice& device, int width, int height)>;

// Opens the job's printer, starts the document, runs the page routine under
// the wait cursor and ends the document. False when nothing was printed.
bool RunPrintJob(PrintPath path, const PageRoutine& routine);
bool RunPrintJob(const std::string& docName, const PageRoutine& routine, const JobOptions& options);
// The second half of a job on a device already obtained (the normal print
// path opens its printer through the full print dialog).
bool PrintOnDevice(std::unique_ptr<PrinterDevice> device, const std::string& docName,
                   const PageRoutine& routine, const JobOptions& options);

// StartPage; false after "Error:Printer Start Page" (the routine then ends
// the job and starts no further page).
bool BeginPrintPage(PrinterDevice& device);
// EndPage; "Error:Printer End Page" on failure, after which the routine goes on.
void EndPrintPage(PrinterDevice& device);

// "ﾌﾟﾘﾝﾀｰ:%s ﾎﾟｰﾄ:%s [%d X %d]" with device name, port and the page size.
std::string FormatPrinterLine(const PrintSettings& settings);
// The same for the saved choice, or the default printer when none is saved.
std::string FormatPrinterLine();

struct PreviewFit {
    Rect page;         // the page inside the preview box
    double scale = 0;  // printer pixels to preview pixels
};
// Fits the page to the box's height when portrait, to its width otherwise
// (a square page is landscape), centred across. A page without size gives an
// empty rectangle at the box's top-left and scale 0.
PreviewFit FitPageToPreview(const Rect& box, int pageW, int pageH);

// Stretches the record's picture to (x, y) at (int)(scale × width) ×
// (int)(scale × height). False for an empty record. Its colours are those
// of `icc` (null: the job's picture profile; empty: sRGB).
bool PrintImageRecord(PrinterDevice& device, const image::ImageRecord& record, int x, int y,
                      double scale, const std::vector<std::uint8_t>* icc = nullptr);

}  // namespace printing
