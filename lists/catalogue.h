// The image list window without its widgets: the thumbnail catalogue (four
// cells to a row, each a square of the picture area's quarter width), its
// drawing into an RGB pixel block, ListImage.BMP, and what the window does to
// the listed files (missing marks, move, copy, delete).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/image_record.h"

namespace lists {

inline constexpr int kCatalogueColumns = 4;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

struct CatalogueLayout {
    int d = 0;  // cell size
    int n = 0;  // entries
    int Rows() const { return (n + kCatalogueColumns - 1) / kCatalogueColumns; }
    int Width() const { return kCatalogueColumns * d; }
    int Height() const { return d * Rows(); }
    Rect Cell(int k) const {
        return {(k % kCatalogueColumns) * d, (k / kCatalogueColumns) * d, d, d};
    }
};

// d = (area width + 1) / 4.
CatalogueLayout MakeLayout(int areaWidth, int n);

// Whether a stored catalogue of w × h pixels can be the one of a list of n
// entries: four columns of square cells, one row per four entries. One that
// is not was made for another list and must not be shown.
bool CatalogueFitsList(int w, int h, int n);

// Where a W × H picture goes inside a cell of size d, relative to the cell:
// the longer side gets d − 2m (m = d / 10), the other its share of d less
// 2m, centred. Degenerate pictures give an empty rectangle.
Rect ThumbnailRect(int W, int H, int d);

// Entry under a point of the picture area (scrolled `scrollRow` rows), or −1
// (beyond the list, or below the fourth visible row).
int EntryAtPoint(const CatalogueLayout& l, int scrollRow, int x, int y);

// Scroll row and display row of the outline when entry k is selected.
struct Selection {
    int scrollRow = 0;
    int displayRow = 0;
};
Selection SelectionFor(int k);

// "%03d %s%s": k from 1, then the file name and extension of the path.
std::string ListText(int k, const std::string& path);

// One flag per entry: the file does not exist.
std::vector<bool> MissingFlags(const std::vector<std::string>& entries);

// An RGB block, rows top-down: what the window paints and what the logic
// draws into.
struct RgbView {
    std::uint8_t* data = nullptr;
    std::ptrdiff_t stride = 0;  // bytes per row
    int width = 0, height = 0;
    std::uint8_t* Pixel(int x, int y) const { return data + y * stride + std::ptrdiff_t(3) * x; }
};

void FillRect(const RgbView& v, Rect r, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// The picture of the record scaled (area sampled when shrinking) into `r`,
// clipped to the block.
void DrawScaled(const RgbView& v, Rect r, const image::ImageRecord& src);
// Raised frame inset by 2: left/top near-white, right/bottom dark grey, 2 wide.
void DrawCellFrame(const RgbView& v, Rect cell);
// Red cross of a moved or deleted entry.
void DrawMissingCross(const RgbView& v, Rect cell);

// ListImage.BMP in the work directory, as a 24-bit BMP.
std::string CataloguePath();
// A record of exactly the block's size (no backup) holding its pixels; the
// storing messages on failure.
bool CatalogueRecord(const RgbView& v, image::ImageRecord& rec);
// Writes the block through the format dispatch; messages on failure.
bool WriteCatalogue(const RgbView& v, const std::string& path);
// Reads a BMP into `pixels` (RGB, rows top-down, stride 3·w); false (with the
// reader's message) when it cannot be read.
bool ReadCatalogue(const std::string& path, std::vector<std::uint8_t>& pixels, int& w, int& h);

// The transfer routine of move and copy: asks before replacing a file of the
// same name (Cancel fails quietly), then copies bytes and times through a
// replace-on-commit file, so a failed transfer keeps the source and any
// earlier file of that name untouched.
enum class TransferResult { Done, Declined, Failed };
TransferResult Transfer(const std::string& from, const std::string& toFolder);
// Transfer() == Done.
bool TransferFile(const std::string& from, const std::string& toFolder);
// Move/copy/delete with their questions and messages. True when the entry
// is now missing (move, delete) or the copy was made.
bool MoveListedFile(const std::string& path, const std::string& toFolder);
bool CopyListedFile(const std::string& path, const std::string& toFolder);
bool DeleteListedFile(const std::string& path);

// FILELIST settings.
int ReadHideFlag();
int ReadDispSecond();  // 1 … 600, default 5
void WriteListSettings(int hideFlag, int dispSecond);

}  // namespace lists
