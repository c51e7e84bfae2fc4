/*
 * Keeps the program's current printer, page size and per-job PDF name and colour profile in
 * file-level variables, and runs print jobs with them. A job goes from `OpenJobPrinter`, which
 * turns the saved choice or the default printer into a device, to `PrintOnDevice`, which starts
 * the document, calls the page routine and ends the document. Page routines draw through
 * `PrintImageRecord`, while dialogs take their printer line and preview rectangle from here.
 * `SetPrinterSystem` has to come first: without a system no device can be opened here. The
 * variables carry no lock.
 */
#include "printing/print_frame.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/memory.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "printing/printer_system.h"

namespace printing {

namespace {

PageSize g_pageSize;
PrinterSystem* g_system = nullptr;
// Stays set from one job to the next, as does the profile below; nothing here clears either when a
// job ends, so whoever starts a job sets both.
std::string g_jobOutputName;
std::vector<std::uint8_t> g_jobProfile;

void Warn(const char* text) { platform::AppMessage(text, platform::MsgIcon::Warning); }
void Stop(const char* text) { platform::AppMessage(text, platform::MsgIcon::Error); }

// Stores the device's whole page, before any reduction from `JobOptions`.
void TakePageSize(const PrinterDevice& d) {
    SetPrinterPageSize(d.HorzRes(), d.VertRes(), d.LogPixelsX());
}

// The saved choice, else the default printer's. False when there is neither.
bool CurrentSettings(PrintSettings& s) {
    if (LoadPrintSettings(s)) return true;
    return g_system && g_system->DefaultPrinter(s);
}

}  // namespace

// Does not take ownership: the system must outlive its use here. The previous pointer is returned
// so that a caller can put it back.
PrinterSystem* SetPrinterSystem(PrinterSystem* system) {
    PrinterSystem* old = g_system;
    g_system = system;
    return old;
}
PrinterSystem* CurrentPrinterSystem() { return g_system; }

void SetJobOutputName(const std::string& stem) { g_jobOutputName = stem; }

void SetJobPictureProfile(std::vector<std::uint8_t> icc) { g_jobProfile = std::move(icc); }
const std::vector<std::uint8_t>& JobPictureProfile() { return g_jobProfile; }

// The month is added only for a year above 0 and a month of 1..12, so the default arguments, or a
// month of 13, leave the bare stem.
std::string JobOutputStem(const std::string& picturePath, int year, int month) {
    std::string stem = platform::SplitPath(picturePath).stem;
    if (stem.empty()) stem = "Mirell";
    if (year > 0 && month >= 1 && month <= 12) {
        char ym[24];
        std::snprintf(ym, sizeof ym, "_%04d-%02d", year, month);
        stem += ym;
    }
    return stem;
}

std::string PdfFileProposal(const std::string& port) {
    const std::string name =
        (g_jobOutputName.empty() ? std::string("Mirell") : g_jobOutputName) + ".pdf";
    // The remembered folder counts only while it still exists; next comes the folder of `port`,
    // tested the same way. Only the folder of `port` is used, not its file name: with the job name
    // "IMG_0012" and port "/tmp/old.pdf" the proposal is IMG_0012.pdf in /tmp.
    std::string dir = platform::ReadSetting(platform::setting::kPdfFolder);
    if (dir.empty() || !platform::IsDirectory(dir)) {
        dir = port.empty() ? std::string() : platform::SplitPath(port).dir;
        if (!dir.empty() && !platform::IsDirectory(dir)) dir.clear();
    }
    return dir.empty() ? name : platform::JoinPath(dir, name);
}

void RememberPdfFolder(const std::string& chosenFile) {
    // Made absolute first, because a bare file name has no folder part and nothing would be
    // remembered.
    const std::string dir = platform::SplitPath(platform::AbsolutePath(chosenFile)).dir;
    if (!dir.empty()) platform::WriteSetting(platform::setting::kPdfFolder, dir);
}

PageSize PrinterPageSize() { return g_pageSize; }
void SetPrinterPageSize(int width, int height, int dpi) { g_pageSize = {width, height, dpi}; }

// Works like `RefreshPrinterPageSize` but returns the size and leaves the program-wide one alone.
PageSize JobPrinterPageSize() {
    PageSize size;
    if (!g_system) return size;
    std::unique_ptr<PrinterDevice> dc;
    PrintSettings s;
    if (LoadPrintSettings(s) && g_system->CreateDevice(s, dc) == DeviceStatus::Ok && dc)
        return {dc->HorzRes(), dc->VertRes(), dc->LogPixelsX()};
    PrintSettings def;
    // Emptied so that the test of `dc` after the second `CreateDevice` speaks for that attempt
    // alone.
    dc.reset();
    if (g_system->DefaultPrinter(def) && g_system->CreateDevice(def, dc) == DeviceStatus::Ok && dc)
        return {dc->HorzRes(), dc->VertRes(), dc->LogPixelsX()};
    return size;
}

void RefreshPrinterPageSize() {
    if (!g_system) return;
    std::unique_ptr<PrinterDevice> dc;
    PrintSettings s;
    if (LoadPrintSettings(s) && g_system->CreateDevice(s, dc) == DeviceStatus::Ok && dc) {
        TakePageSize(*dc);
        return;
    }
    PrintSettings def;
    dc.reset();
    if (g_system->DefaultPrinter(def) && g_system->CreateDevice(def, dc) == DeviceStatus::Ok && dc)
        TakePageSize(*dc);
}

void PrinterSetupCommand() {
    if (!g_system) {
        Warn(kMsgNoPrinterDriver);
        return;
    }
    PrintSettings s;
    LoadPrintSettings(s);
    std::unique_ptr<PrinterDevice> dc;
    if (!g_system->RunDialog(DialogForm::Setup, s, dc)) return;
    // Saved even when the dialog gave no device; the warning follows and the old page size stays.
    // `PrinterPropertiesButton` differs: without a device it saves nothing.
    SavePrintSettings(s);
    if (dc)
        TakePageSize(*dc);
    else
        Warn(kMsgNoPrinterDriver);
}

bool PrinterPropertiesButton(bool updatePageSize) {
    if (!g_system) {
        Warn(kMsgNoPrinterDriver);
        return false;
    }
    PrintSettings s;
    LoadPrintSettings(s);
    std::unique_ptr<PrinterDevice> dc;
    if (!g_system->RunDialog(DialogForm::Setup, s, dc)) return false;
    if (!dc) {
        Warn(kMsgNoPrinterDriver);
        return false;
    }
    SavePrintSettings(s);
    if (updatePageSize) TakePageSize(*dc);
    return true;
}

std::unique_ptr<PrinterDevice> OpenJobPrinter(bool& refused, bool silent) {
    refused = false;
    std::unique_ptr<PrinterDevice> dc;
    if (!g_system) return dc;
    auto refuse = [&](const char* text) {
        if (!silent) Warn(text);
        refused = true;
        dc.reset();
    };
    // The PDF file printer asks where each job goes, so that one print never
    // replaces another without the user saying so. False: cancelled.
    auto askForFile = [&](PrintSettings& settings) {
        PrinterChoice c;
        if (!DecodePrinterChoice(settings, c) || c.driver != kPdfDriver) return true;
        if (!c.port.empty() && !g_system->AsksForOutputFile()) return true;
        std::string path = PdfFileProposal(c.port);
        if (!g_system->ChooseOutputFile(path)) return false;
        RememberPdfFolder(path);
        c.port = path;
        // Changes only the caller's copy, with the old blocks as base so that the driver's private
        // bytes survive. The chosen file is not written to PRINTER.INF; only its folder is
        // remembered.
        settings = EncodePrinterChoice(c, &settings);
        return true;
    };
    PrintSettings s;
    if (LoadPrintSettings(s)) {
        if (!askForFile(s)) {
            refused = true;  // cancelled: nothing to say
            return nullptr;
        }
        DeviceStatus st = g_system->CreateDevice(s, dc);
        if (st == DeviceStatus::Ok && dc) return dc;
        // `Unusable` ends the attempt with a message. Other failures, and `Ok` without a device,
        // go on to the default printer.
        if (st == DeviceStatus::Unusable) {
            refuse(kMsgNoPrinterCdc);
            return nullptr;
        }
        dc.reset();  // a printer no longer installed: silently the default one
    }
    PrintSettings def;
    if (!g_system->DefaultPrinter(def)) return nullptr;
    if (!askForFile(def)) {
        refused = true;
        return nullptr;
    }
    // `refuse` also empties `dc`, so the return below gives null on failure.
    if (g_system->CreateDevice(def, dc) != DeviceStatus::Ok || !dc) refuse(kMsgNoPrinterDevice);
    return dc;
}

const char* DocumentName(PrintPath path) {
    switch (path) {
        case PrintPath::Normal:
            return "Mirell";
        case PrintPath::Placed:
            return "Mirell 印刷";
        case PrintPath::Calendar:
            return "Mirell ｶﾚﾝﾀﾞｰ";
        case PrintPath::Report:
            return "Mirell ﾚﾎﾟｰﾄ";
        case PrintPath::MultiImage:
            return "Mirell 多重画像印刷";
        case PrintPath::ImageList:
            return "Mirell 画像ﾘｽﾄ印刷";
    }
    return "Mirell";
}

JobOptions JobOptionsOf(PrintPath path) {
    JobOptions o;
    switch (path) {
        case PrintPath::Calendar:
            o.shrinkWidth = 2;
            o.shrinkHeight = 5;
            break;
        case PrintPath::Report:
            o.silentOpen = true;
            o.updatePageSize = true;
            break;
        case PrintPath::MultiImage:
        case PrintPath::ImageList:
            o.shrinkWidth = 5;
            o.shrinkHeight = 5;
            break;
        default:
            break;
    }
    return o;
}

bool RunPrintJob(PrintPath path, const PageRoutine& routine) {
    return RunPrintJob(DocumentName(path), routine, JobOptionsOf(path));
}

bool RunPrintJob(const std::string& docName, const PageRoutine& routine,
                 const JobOptions& options) {
    bool refused = false;
    std::unique_ptr<PrinterDevice> dc = OpenJobPrinter(refused, options.silentOpen);
    // A refusal has already been reported or was the user's own cancel, so no second message is
    // shown. A null device without refusal goes on, and `PrintOnDevice` reports it as a failed
    // start.
    if (refused) return false;
    return PrintOnDevice(std::move(dc), docName, routine, options);
}

bool PrintOnDevice(std::unique_ptr<PrinterDevice> dc, const std::string& docName,
                   const PageRoutine& routine, const JobOptions& options) {
    // Taken before `StartDoc`, so the page size is updated even if the document then fails to
    // start.
    if (dc && options.updatePageSize) TakePageSize(*dc);
    if (!dc || dc->StartDoc(docName) < 0) {
        Stop(kMsgStartDoc);
        dc.reset();
        if (g_system) g_system->RefreshStatusMessage();
        return false;
    }
    // The reduction applies to what the routine is told, not to the device: a calendar on a 2480 ×
    // 3508 page is laid out in 2478 × 3503.
    const int width = dc->HorzRes() - options.shrinkWidth;
    const int height = dc->VertRes() - options.shrinkHeight;
    if (g_system) g_system->SetWaitCursor(true);
    if (routine) routine(*dc, width, height);
    if (g_system) g_system->SetWaitCursor(false);
    dc->EndDoc();
    return true;
}

bool BeginPrintPage(PrinterDevice& device) {
    if (device.StartPage() < 0) {
        Stop(kMsgStartPage);
        return false;
    }
    return true;
}

void EndPrintPage(PrinterDevice& device) {
    if (device.EndPage() < 0) Stop(kMsgEndPage);
}

// The names come from `settings` but the size from the program-wide page size. After
// `PrinterPropertiesButton(false)` the line therefore shows the new printer with the earlier size.
std::string FormatPrinterLine(const PrintSettings& settings) {
    PrinterChoice c;
    DecodePrinterChoice(settings, c);
    const PageSize p = PrinterPageSize();
    std::string out = "ﾌﾟﾘﾝﾀｰ:" + c.device + " ﾎﾟｰﾄ:" + c.port;
    char dims[48];
    std::snprintf(dims, sizeof dims, " [%d X %d]", p.width, p.height);
    return out + dims;
}

std::string FormatPrinterLine() {
    PrintSettings s;
    CurrentSettings(s);
    return FormatPrinterLine(s);
}

PreviewFit FitPageToPreview(const Rect& box, int pageW, int pageH) {
    PreviewFit f;
    const int L = box.left, T = box.top, R = box.right, B = box.bottom;
    // Keeps the divisions below from a zero page side.
    if (pageW <= 0 || pageH <= 0) {
        f.page = {L, T, L, T};
        return f;
    }
    // A 2480 × 3508 page in a box 350 high gets scale 350 / 3508 ≈ 0.0998 and a width of
    // int(247.4) = 247.
    if (pageW < pageH) {
        f.scale = double(B - T) / pageH;
        f.page.top = T;
        f.page.bottom = B;
        f.page.left = (R - int(pageW * f.scale) - L) / 2;
        f.page.right = f.page.left + int(f.scale * pageW);
    } else {
        f.scale = double(R - L) / pageW;
        f.page.left = L;
        f.page.right = R;
        f.page.top = (B - int(pageH * f.scale) - T) / 2;
        f.page.bottom = f.page.top + int(f.scale * pageH);
    }
    return f;
}

bool PrintImageRecord(PrinterDevice& device, const image::ImageRecord& r, int x, int y,
                      double scale, const std::vector<std::uint8_t>* icc) {
    if (r.Empty() || !r.header || r.width <= 0 || r.height <= 0) return false;
    platform::MemLockGuard<> bits(r.pixels);
    platform::MemLockGuard<> header(r.header);
    // The header block must hold the 40 bytes of a BITMAPINFOHEADER before it is parsed. Both
    // guards keep the memory locked until the function returns, so `p.bits` is valid for the
    // `DrawPicture` call only.
    if (!bits || !header || platform::MemSize(r.header) < 40) return false;
    const image::BitmapInfoHeader info = image::ParseInfoHeader(header.get());
    PagePicture p;
    p.bits = bits.get();
    p.bytes = platform::MemSize(r.pixels);
    p.header = info;
    p.xSrc = 0;
    // The buffer can have more rows than the picture: with `bufHeight` 1000 and `height` 800 the
    // source starts at row 200.
    p.ySrc = r.bufHeight - r.height;
    p.wSrc = r.width;
    p.hSrc = r.height;
    p.icc = icc ? icc : &g_jobProfile;
    // Sizes are cut, not rounded: 1001 pixels at scale 0.5 print 500 wide, so a picture scaled to
    // fit is not rounded up past the page edge.
    device.DrawPicture(x, y, int(scale * r.width), int(scale * r.height), p);
    return true;
}

}  // namespace printing
