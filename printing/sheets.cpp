/*
 * Lays many pictures out on one page and draws them on a printer device, either as a preview or
 * for paper. There are two kinds of sheet: a grid of copies of one picture, and a grid of list
 * files held in the slots of a page object. For both, a shape function turns the count into
 * columns and rows, a cell routine turns the page into rectangles, and preview and print draw into
 * those rectangles. LoadListPage has to fill the slots before a list sheet is drawn, because the
 * drawing functions read no files and skip empty slots. The job functions hand a page callback to
 * RunPrintJob.
 */
#include "printing/sheets.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "formats/colour.h"
#include "formats/covering_load.h"
#include "lists/list_files.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/settings.h"
#include "printing/placed_print.h"

namespace printing {

// --- copies of one picture ---

int MultiImageCopies(bool portrait, int radio) {
    // A radio value other than 2 counts as the smaller choice. MultiImageRadioText branches the
    // same way, so the two must be changed together.
    if (portrait) return radio == 2 ? 32 : 8;
    return radio == 2 ? 16 : 4;
}

const char* MultiImageRadioText(bool portrait, int radio) {
    if (portrait) return radio == 2 ? "３２画像" : "　８画像";
    return radio == 2 ? "１６画像" : "　４画像";
}

// An unknown count falls back to 2 × 2, so columns and rows are set and positive on every path and
// callers may divide by them.
void CopyGridShape(int copies, int& columns, int& rows) {
    switch (copies) {
        case 8:
            columns = 2, rows = 4;
            break;
        case 16:
            columns = 4, rows = 4;
            break;
        case 32:
            columns = 4, rows = 8;
            break;
        default:
            columns = 2, rows = 2;
            break;
    }
}

// Example: a 1000 × 2000 rectangle at 2 × 4 has cells of 500 × 500 with 450 × 450 usable. A 400 ×
// 300 picture gets scale 1.125, becomes 450 × 337 and is moved down by 56, so the first copy is
// {25, 81, 475, 418}. Sizes that are not positive give scale 0 and no pictures.
CopyGridLayout CopyGrid(const Rect& rect, int columns, int rows, int width, int height) {
    CopyGridLayout g;
    if (columns <= 0 || rows <= 0 || width <= 0 || height <= 0) return g;
    const double cw = double(rect.Width()) / columns, ch = double(rect.Height()) / rows;
    const double bw = cw * 0.9, bh = ch * 0.9;
    const double mx = (cw - bw) / 2, my = (ch - bh) / 2;
    double scale = bw / width < bh / height ? bw / width : bh / height;
    // Rounding in the division could carry the truncated size just past the usable part of the
    // cell, so each side is checked again.
    if (int(scale * width) > bw) scale = bw / width;
    if (int(scale * height) > bh) scale = bh / height;
    if (scale <= 0) return g;
    g.scale = scale;
    const int ox = int((bw - scale * width) / 2), oy = int((bh - scale * height) / 2);
    const int w = int(scale * width), h = int(scale * height);
    g.pictures.reserve(std::size_t(columns) * std::size_t(rows));
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            // The cell start is multiplied out in floating point and then cut, so the error does
            // not add up across the page: 1003 pixels in 4 columns start at 0, 250, 501 and 752.
            const int x = rect.left + int(cw * i) + int(mx) + ox;
            const int y = rect.top + int(ch * j) + int(my) + oy;
            g.pictures.push_back({x, y, x + w, y + h});
        }
    return g;
}

namespace {

// The grey box is painted first and the white page over it, so the order matters. A page rectangle
// without area is left out, and only the grey box shows.
void DrawBoxAndPage(PrinterDevice& d, const Rect& box, const Rect& page) {
    d.SelectPen(Pen{false, 1, 0x000000});
    d.SelectBrush(Brush{false, 0xC0C0C0});
    d.Rectangle(box.left, box.top, box.right, box.bottom);
    d.SelectBrush(Brush{false, 0xFFFFFF});
    if (page.Width() > 0 && page.Height() > 0)
        d.Rectangle(page.left, page.top, page.right, page.bottom);
}

void DrawCopies(PrinterDevice& d, const Rect& rect, const image::ImageRecord& picture, int copies) {
    if (picture.Empty()) return;
    int columns, rows;
    CopyGridShape(copies, columns, rows);
    const CopyGridLayout g = CopyGrid(rect, columns, rows, picture.width, picture.height);
    d.SetStretchBltMode(COLORONCOLOR);
    // Only the top-left corner of each rectangle is used. The printed size follows from the scale,
    // which is why CopyGrid returns both.
    for (const Rect& r : g.pictures) PrintImageRecord(d, picture, r.left, r.top, g.scale);
}

}  // namespace

void DrawMultiImagePreview(PrinterDevice& d, const Rect& box, const PreviewFit& fit,
                           const image::ImageRecord& picture, int copies) {
    DrawBoxAndPage(d, box, fit.page);
    DrawCopies(d, fit.page, picture, copies);
}

// When the page cannot be begun the function returns at once, without drawing and without calling
// EndPrintPage.
bool MultiImagePrintPage(PrinterDevice& d, int pageW, int pageH, const image::ImageRecord& picture,
                         int copies) {
    if (!BeginPrintPage(d)) return false;
    d.SetMapMode(MM_TEXT);
    DrawCopies(d, Rect{0, 0, pageW, pageH}, picture, copies);
    EndPrintPage(d);
    return true;
}

bool MultiImagePrintJob(const image::ImageRecord& picture, int copies) {
    // The picture is captured by reference, so it must stay alive and unchanged until the job has
    // drawn its page. The callback gets the page size as w and h.
    return RunPrintJob(PrintPath::MultiImage, [&picture, copies](PrinterDevice& d, int w, int h) {
        MultiImagePrintPage(d, w, h, picture, copies);
    });
}

// --- contact sheets ---

namespace {

LOGFONTA LightFont(int height) {
    LOGFONTA f{};
    // A height of 0 would make GDI choose a default size. A preview page less than 50 pixels high
    // would ask for just that, as its height is divided by 50.
    f.lfHeight = std::max(1, height);
    f.lfWeight = FW_LIGHT;
    f.lfCharSet = SHIFTJIS_CHARSET;
    f.lfPitchAndFamily = 0x22;
    SetFaceName(f, "ＭＳ 明朝");
    return f;
}

// A 1024 × 768 picture in a file of 345678 bytes gives "1024 X 768 : 345678" when spaced and
// "1024X768:345678" otherwise. Two ints, a 64-bit number and the separators take at most 48
// characters, well inside the buffer.
std::string SizeLine(const ListSlot& s, bool spaced) {
    char buf[96];
    std::snprintf(buf, sizeof buf, spaced ? "%d X %d : %lld" : "%dX%d:%lld", s.width, s.height,
                  static_cast<long long>(s.fileSize));
    return buf;
}

// The picture fitted into `inner` (the smaller ratio, then the truncation
// checks) and centred there. The slot's picture may be decoded smaller than
// the file; the fit is of that picture, which has the file's proportions.
void PrintInCell(PrinterDevice& d, const ListSlot& s, const Rect& inner) {
    const image::ImageRecord& picture = s.picture;
    const double scale = FitScale(inner.Width(), inner.Height(), picture.width, picture.height);
    // There is nothing to draw when the margins have used up the cell or the fit gives no usable
    // scale.
    if (scale <= 0) return;
    const int x = inner.left + (inner.Width() - int(scale * picture.width)) / 2;
    const int y = inner.top + (inner.Height() - int(scale * picture.height)) / 2;
    PrintImageRecord(d, picture, x, y, scale, &s.icc);
}

// Cells of the grid over `rect`, row by row, each starting at whole
// multiples of the integer cell size.
std::vector<Rect> ListCells(const Rect& rect, int perPage, bool portrait) {
    int columns, rows;
    ListGridShape(perPage, portrait, columns, rows);
    // The integer division leaves the remainder unused at the right and bottom: 1003 pixels in 4
    // columns give cells 250 wide and 3 spare pixels. Neighbouring cells share an edge coordinate.
    const int cw = rect.Width() / columns, ch = rect.Height() / rows;
    std::vector<Rect> cells;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            cells.push_back({rect.left + i * cw, rect.top + j * ch, rect.left + (i + 1) * cw,
                             rect.top + (j + 1) * ch});
    return cells;
}

// The texts are set against the edges of the full cell, not of the inner rectangle, so they fall
// into the margin that the callers widen when names are wanted.
void DrawNames(PrinterDevice& d, const ListSlot& s, const Rect& cell, bool spaced) {
    d.SetTextColor(0x000000);
    d.SetTextAlign(TA_CENTER | TA_TOP);
    const int mid = (cell.left + cell.right) / 2;
    d.TextOut(mid, cell.top, s.name);
    d.SetTextAlign(TA_CENTER | TA_BOTTOM);
    d.TextOut(mid, cell.bottom, SizeLine(s, spaced));
    // Puts the alignment back to the top left, so that text drawn later on this device is not
    // centred by accident.
    d.SetTextAlign(TA_LEFT | TA_TOP);
}

}  // namespace

int LoadListPerPage() {
    const int v = platform::ReadSetting(platform::setting::kPrintImageCount);
    return v == 6 || v == 24 ? v : 4;
}

bool LoadListFileNameFlag() { return platform::ReadSetting(platform::setting::kPrintFileNames); }

// The values are written unchecked; LoadListPerPage is what turns an unsupported count into 4.
void SaveListPrintSettings(int perPage, bool fileNameFlag) {
    platform::WriteSetting(platform::setting::kPrintImageCount, perPage);
    platform::WriteSetting(platform::setting::kPrintFileNames, fileNameFlag);
}

// Counts other than 6 and 24 get 2 × 2, so neither result is ever zero and the cell divisions stay
// valid. Six pictures stand 2 × 3 on a portrait page and 3 × 2 on a landscape one.
void ListGridShape(int perPage, bool portrait, int& columns, int& rows) {
    if (perPage == 24) {
        columns = portrait ? 4 : 6, rows = portrait ? 6 : 4;
    } else if (perPage == 6) {
        columns = portrait ? 2 : 3, rows = portrait ? 3 : 2;
    } else {
        columns = 2, rows = 2;
    }
}

int PreviousListPage(int first, int perPage) {
    if (first <= 0) return first;
    // A start that is not a multiple of the page size ends at 0 instead of going negative: from 10
    // with 24 a page the result is 0.
    return std::max(0, first - perPage);
}

// On the last page the start is returned unchanged. With 24 a page and first 24, a list of 48
// stays at 24, while a list of 49 goes on to 48.
int NextListPage(int first, int perPage, int listLength) {
    return first + perPage < listLength ? first + perPage : first;
}

// Empties all slots, not just the perPage ones in use. The set of files already told about is
// kept, otherwise each page turn would report them again.
void ListPage::Release() {
    for (ListSlot& s : entries) {
        image::ClearImage(s.picture);
        s = ListSlot{};
    }
}

std::string ListEntryFromProfile(int n) { return lists::GetListEntry(n); }

void ListCellSize(int pageW, int pageH, int perPage, int& cellWidth, int& cellHeight) {
    int columns, rows;
    ListGridShape(perPage, pageW < pageH, columns, rows);
    // Must divide as ListCells does, and takes the orientation from the page as ImageListPrintPage
    // does. A 2100 × 2970 page with 24 pictures gives 4 × 6 cells of 525 × 495. The lower limit of
    // 1 keeps the decoding size positive on tiny pages.
    cellWidth = std::max(1, pageW / columns);
    cellHeight = std::max(1, pageH / rows);
}

// Works in three steps: collect the paths on the calling thread, read the files on several
// threads, then show the collected messages once all threads have joined.
void LoadListPage(ListPage& page, int first, int perPage, int listLength,
                  const ListEntryPath& pathOf, int cellWidth, int cellHeight, int threads) {
    page.Release();
    page.first = first;
    page.perPage = perPage;
    // Keeps k inside the fixed slot array whatever perPage says; a negative value loads nothing.
    const int count = std::clamp(perPage, 0, kListSlots);
    // The entries' paths come from the caller's thread (the profile is not
    // for several threads); the files are read side by side.
    std::vector<std::string> paths(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const int n = first + k;
        // An index outside the list leaves its path empty, which the workers take as nothing to
        // load.
        if (n >= 0 && n < listLength) paths[std::size_t(k)] = pathOf(n);
    }
    std::vector<platform::MessageCollector> said(static_cast<std::size_t>(count));
    std::atomic<int> next{0};
    auto work = [&] {
        // The atomic counter hands each k to exactly one thread. A thread therefore writes only to
        // its own slot and its own message collector, and no lock is needed.
        for (int k; (k = next++) < count;) {
            const std::string& path = paths[std::size_t(k)];
            if (path.empty() || !platform::FileExists(path)) continue;
            // Lives until the end of this pass, so messages raised on this thread while the file
            // is read are collected under its index instead of appearing at once.
            platform::ThreadMessageSink to(&said[std::size_t(k)]);
            ListSlot& s = page.entries[std::size_t(k)];
            // The picture fitted into a cell never shows more pixels than
            // the cell has: decoding smaller is invisible on paper.
            image::Metadata md;
            if (!formats::LoadImageCovering(path, s.picture, cellWidth, cellHeight, &s.width,
                                            &s.height, &md)) {
                // Resets whatever the failed read left behind, so that Has() is false and the
                // drawing skips the slot. Its messages remain in the collector.
                s = ListSlot{};
                continue;
            }
            // A profile lcms2 refuses is told with the file's other
            // messages; its numbers print as sRGB.
            if (!formats::ProfileReadable(md.icc))
                platform::AppMessage("色ﾌﾟﾛﾌｧｲﾙが読めません。sRGBとして印刷します。",
                                     platform::MsgIcon::Warning);
            else
                s.icc = std::move(md.icc);
            s.fileSize = platform::FileSize(path);
            s.name = platform::SplitPath(path).name();
        }
    };
    int n = threads > 0 ? threads : int(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0, which becomes 1 here. More threads than files would be
    // idle: with 6 files and 16 cores, 6 threads run.
    n = std::clamp(n, 1, std::max(1, count));
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread does a share of the work itself.
    for (int i = 1; i < n; ++i) workers.emplace_back(work);
    work();
    // The workers hold references to local variables, and the messages are read next, so all of
    // them must have ended here.
    for (std::thread& t : workers) t.join();
    // The readers' messages, in list order, as if read one after another:
    // one box a file, its name first, and only the first time.
    for (int k = 0; k < count; ++k) {
        const std::vector<platform::Message>& m = said[std::size_t(k)].messages;
        const std::string& path = paths[std::size_t(k)];
        // The order of the two tests matters: a file without messages must not enter the set, or a
        // later message about it would be suppressed.
        if (m.empty() || !page.told.insert(path).second) continue;
        std::string text = platform::SplitPath(path).name();
        platform::MsgIcon icon = platform::MsgIcon::Warning;
        for (const platform::Message& one : m) {
            text += "\n" + one.text;
            // One error among the messages gives the whole box the error icon; otherwise it stays
            // a warning.
            if (one.icon == platform::MsgIcon::Error) icon = one.icon;
        }
        platform::AppMessage(text, icon);
    }
}

void DrawImageListPreview(PrinterDevice& d, const Rect& box, const PreviewFit& fit,
                          const ListPage& page, bool portrait, bool fileNames) {
    DrawBoxAndPage(d, box, fit.page);
    const Rect& p = fit.page;
    if (p.Width() <= 0 || p.Height() <= 0) return;
    const int div = fileNames ? 50 : 200;
    const int mx = p.Width() / div, my = p.Height() / div;
    d.SetStretchBltMode(COLORONCOLOR);
    // Keeps the names from being drawn on filled background boxes that would cover parts of the
    // cell.
    d.SetBkMode(TRANSPARENT);
    d.SelectFont(LightFont(p.Height() / 50));
    const std::vector<Rect> cells = ListCells(p, page.perPage, portrait);
    for (std::size_t k = 0; k < cells.size() && k < page.entries.size(); ++k) {
        const ListSlot& s = page.entries[k];
        if (!s.Has()) continue;
        const Rect& c = cells[k];
        PrintInCell(d, s, Rect{c.left + mx, c.top + my, c.right - mx, c.bottom - my});
        if (fileNames) DrawNames(d, s, c, true);
    }
}

bool ImageListPrintPage(PrinterDevice& d, int pageW, int pageH, const ListPage& page,
                        bool fileNames) {
    const bool portrait = pageW < pageH;
    const std::vector<Rect> cells = ListCells(Rect{0, 0, pageW, pageH}, page.perPage, portrait);
    // Takes 1/50 of the shorter page side, so a line is no higher than the upper margin used with
    // names. A 2000 × 3000 page gives a font of 40 and a margin of 60.
    const LOGFONTA font = LightFont(portrait ? pageW / 50 : pageH / 50);
    if (!BeginPrintPage(d)) return false;
    d.SetBkMode(TRANSPARENT);
    d.SetMapMode(MM_TEXT);
    d.SetStretchBltMode(COLORONCOLOR);
    d.SelectFont(font);
    d.SelectPen(Pen{false, 1, 0x000000});
    // The outlines are drawn for all cells of the grid, including those whose slot is empty.
    for (const Rect& c : cells) {
        d.MoveTo(c.left, c.top);
        d.LineTo(c.right, c.top);
        d.LineTo(c.right, c.bottom);
        d.LineTo(c.left, c.bottom);
        d.LineTo(c.left, c.top);
    }
    const int div = fileNames ? 50 : 200;
    const int mx = pageW / div, my = pageH / div;
    for (std::size_t k = 0; k < cells.size() && k < page.entries.size(); ++k) {
        const ListSlot& s = page.entries[k];
        if (!s.Has()) continue;
        const Rect& c = cells[k];
        PrintInCell(d, s, Rect{c.left + mx, c.top + my, c.right - mx, c.bottom - my});
        if (fileNames) DrawNames(d, s, c, false);
    }
    EndPrintPage(d);
    return true;
}

bool ImageListPrintJob(const ListPage& page, bool fileNames) {
    // The list's pictures are not the open one; they print as sRGB.
    SetJobPictureProfile({});
    // The page is captured by reference; its slots must stay loaded until the job has finished
    // drawing.
    return RunPrintJob(PrintPath::ImageList, [&page, fileNames](PrinterDevice& d, int w, int h) {
        ImageListPrintPage(d, w, h, page, fileNames);
    });
}

}  // namespace printing
