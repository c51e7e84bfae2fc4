// Sheets of many pictures on one page: copies of the current picture in the
// manner of sticker photo sheets (8 or 32 on a portrait page, 4 or 16 on a
// landscape one), and contact sheets of the image list (4, 6 or 24 files a
// page, optionally with each file's name and sizes). Previews and pages are
// drawn by the same routines.
//
// Section IMAGELIST of Mirell.INI: PrintImageCount (4, 6, 24; default 4),
// FileNameFlag (default 1).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "image/image_record.h"
#include "printing/device.h"
#include "printing/print_frame.h"

namespace printing {

// --- copies of one picture ---

// Copies for radio 1 or 2 on a portrait or landscape page: 8/32 or 4/16.
int MultiImageCopies(bool portrait, int radio);
// "　８画像", "３２画像", "　４画像", "１６画像".
const char* MultiImageRadioText(bool portrait, int radio);
// Columns and rows of a sheet of 4, 8, 16 or 32 copies.
void CopyGridShape(int copies, int& columns, int& rows);

struct CopyGridLayout {
    double scale = 0;            // picture pixels to page pixels
    std::vector<Rect> pictures;  // row by row from the top left
};
// Each cell of rect split into columns × rows holds the picture at 90 % of
// the cell, fitted and centred.
CopyGridLayout CopyGrid(const Rect& rect, int columns, int rows, int width, int height);

// The preview: box grey, page white, the copies on the page.
void DrawMultiImagePreview(PrinterDevice& device, const Rect& box, const PreviewFit& fit,
                           const image::ImageRecord& picture, int copies);
bool MultiImagePrintPage(PrinterDevice& device, int pageW, int pageH,
                         const image::ImageRecord& picture, int copies);
// "印刷": the job "Mirell 多重画像印刷" on the job's printer.
bool MultiImagePrintJob(const image::ImageRecord& picture, int copies);

// --- contact sheets of the image list ---

inline constexpr int kListSlots = 24;

// 4, 6 or 24 from the profile (anything else reads as 4), and the flag.
int LoadListPerPage();
bool LoadListFileNameFlag();
void SaveListPrintSettings(int perPage, bool fileNameFlag);

// Columns and rows for 4, 6 or 24 a page on a portrait or landscape page.
void ListGridShape(int perPage, bool portrait, int& columns, int& rows);
// The first index of the page before / after the one at `first`.
int PreviousListPage(int first, int perPage);
int NextListPage(int first, int perPage, int listLength);

struct ListSlot {
    image::ImageRecord picture;  // may be decoded smaller than the file is
    int width = 0;               // the file's own picture size
    int height = 0;
    std::int64_t fileSize = 0;
    std::string name;  // file name with extension, as the file system spells it
    // The file's own colour profile (empty: sRGB): each picture of a list
    // reaches the page from its own colours.
    std::vector<std::uint8_t> icc;
    bool Has() const { return !picture.Empty(); }
};

struct ListPage {
    ListPage() = default;
    ListPage(const ListPage&) = delete;
    ListPage& operator=(const ListPage&) = delete;
    ~ListPage() { Release(); }
    void Release();

    int first = 0;
    int perPage = 4;
    std::array<ListSlot, kListSlots> entries;
    // Files whose reading has been reported while this page object lived
    // (a dialog's session, a command's run): a broken file is told about
    // once, not at every page turn or preview refresh.
    std::set<std::string> told;
};

// The path of list entry n ("DropFile%d" of section IMAGE by default).
using ListEntryPath = std::function<std::string(int n)>;
std::string ListEntryFromProfile(int n);

// Loads the entries first .. first + perPage − 1 (those below listLength)
// into the page's entries; missing and unreadable files leave their slot
// empty. Pictures are decoded no larger than needed to cover a cell of
// cellWidth × cellHeight pixels (JPEG files at a reduced DCT scale), on up
// to `threads` threads (0: one per core); the readers' messages are shown
// afterwards in list order.
void LoadListPage(ListPage& page, int first, int perPage, int listLength,
                  const ListEntryPath& pathOf, int cellWidth, int cellHeight, int threads = 0);

// The preview: box grey, page white, each picture fitted into its cell less
// a margin (1/50 of the page with names, 1/200 without), names and
// "%d X %d : %ld" in a light font of page height / 50.
void DrawImageListPreview(PrinterDevice& device, const Rect& box, const PreviewFit& fit,
                          const ListPage& page, bool portrait, bool fileNames);
// One page of the sheet: every cell outlined, its picture fitted inside the
// margins, and with names the file name at the top and "%dX%d:%ld" at the
// bottom of the cell.
bool ImageListPrintPage(PrinterDevice& device, int pageW, int pageH, const ListPage& page,
                        bool fileNames);
// "印刷": the job "Mirell 画像ﾘｽﾄ印刷".
bool ImageListPrintJob(const ListPage& page, bool fileNames);

// Cell size in printer pixels for a page of perPage (the reduced page of the
// job), so that loading decodes no more than the paper can show.
void ListCellSize(int pageW, int pageH, int perPage, int& cellWidth, int& cellHeight);

}  // namespace printing
