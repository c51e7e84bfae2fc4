/*
 * Works out the grid of square cells behind the image list, draws into an RGB block, stores and
 * reloads that block as a picture file, and moves, copies or deletes listed files. MakeLayout
 * fixes the cell size that placing and hit testing then use. Drawing is clipped, so a rectangle
 * may hang over the block's edge. CatalogueRecord swaps the block's RGB into the record's BGR for
 * saving, and ReadCatalogue swaps it back. Move and copy share Transfer, whose three-way result
 * tells them whether a message is still due.
 */
#include "lists/catalogue.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "formats/dispatch.h"
#include "lists/list_files.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "platform/trash.h"
#include "platform/workdir.h"

namespace lists {

namespace {

// Plain text replacement of the first %s, not printf, so a percent sign inside a file name goes in
// as it is.
std::string Format(const char* fmt, const std::string& a) {
    std::string out(fmt);
    const auto at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, a);
    return out;
}

Rect Clip(const RgbView& v, Rect r) {
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, v.width), y1 = std::min(r.y + r.h, v.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

CatalogueLayout MakeLayout(int areaWidth, int n) {
    CatalogueLayout l;
    // The +1 makes up for an area one pixel short of a multiple of four: 639 gives cells of 160,
    // where plain division would give 159.
    l.d = std::max((areaWidth + 1) / kCatalogueColumns, 0);
    l.n = std::max(n, 0);
    return l;
}

Rect ThumbnailRect(int W, int H, int d) {
    if (W <= 0 || H <= 0 || d <= 0) return {};
    // The short side's share is taken from the full d and the margins come off afterwards, so the
    // place is slightly more elongated than the picture: 400 × 300 with d = 160 has m = 16, w =
    // 128 and h = 120 − 32 = 88, at x = 16, y = 36.
    const int m = d / 10;
    Rect r;
    if (W < H) {
        r.h = d - 2 * m;
        r.w = int(std::int64_t(W) * d / H) - 2 * m;
        r.x = (d - r.w) / 2;
        r.y = m;
    } else {
        r.w = d - 2 * m;
        r.h = int(std::int64_t(H) * d / W) - 2 * m;
        r.x = m;
        r.y = (d - r.h) / 2;
    }
    // A picture far thinner than the margins has nothing left to show.
    if (r.w <= 0 || r.h <= 0) return {};
    return r;
}

int EntryAtPoint(const CatalogueLayout& l, int scrollRow, int x, int y) {
    if (l.d <= 0 || x < 0 || y < 0) return -1;
    const int column = x / l.d, row = y / l.d;
    if (column >= kCatalogueColumns || row > 3) return -1;
    // Adding scrollRow turns a row on screen into a row of the list. With d = 160 and scrollRow =
    // 2, the point (330, 170) is column 2, row 1, so k = 2 + 4 · 3 = 14, an entry only if the list
    // has at least 15.
    const std::int64_t k = column + std::int64_t(kCatalogueColumns) * (scrollRow + row);
    return k < l.n ? int(k) : -1;
}

Selection SelectionFor(int k) {
    // The two parts add up to k's own row, and the outline sits on the second visible row whenever
    // a row lies above: k = 9 gives scrollRow 1, displayRow 1, while k = 3 gives 0 and 0.
    const int r = k / kCatalogueColumns;
    return {std::max(r - 1, 0), std::min(r, 1)};
}

std::string ListText(int k, const std::string& path) {
    char num[16];
    std::snprintf(num, sizeof num, "%03d ", k);
    return num + platform::SplitPath(path).name();
}

std::vector<bool> MissingFlags(const std::vector<std::string>& entries) {
    std::vector<bool> out;
    out.reserve(entries.size());
    for (const auto& e : entries) out.push_back(!platform::FileExists(e));
    return out;
}

void FillRect(const RgbView& v, Rect r, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    r = Clip(v, r);
    for (int y = r.y; y < r.y + r.h; ++y) {
        std::uint8_t* p = v.Pixel(r.x, y);
        for (int x = 0; x < r.w; ++x, p += 3) {
            p[0] = red;
            p[1] = green;
            p[2] = blue;
        }
    }
}

void DrawScaled(const RgbView& v, Rect r, const image::ImageRecord& src) {
    if (r.w <= 0 || r.h <= 0 || src.width <= 0 || src.height <= 0 || !src.pixels) return;
    // Clipping limits only which destination pixels are visited. The source ranges below are
    // measured from the unclipped r, so a picture cut off at an edge keeps its scale.
    const Rect c = Clip(v, r);
    if (c.w <= 0) return;
    platform::MemLockGuard<std::uint8_t> lock(src.pixels);
    const std::uint8_t* base = lock.get();
    if (!base) return;
    const std::int64_t W = src.width, H = src.height;
    for (int y = c.y; y < c.y + c.h; ++y) {
        // Source rows [sy0, sy1) map to this destination row.
        const std::int64_t sy0 = (y - r.y) * H / r.h;
        const std::int64_t sy1 = std::max(sy0 + 1, (y - r.y + 1) * H / r.h);
        std::uint8_t* out = v.Pixel(c.x, y);
        for (int x = c.x; x < c.x + c.w; ++x, out += 3) {
            const std::int64_t sx0 = (x - r.x) * W / r.w;
            // Shrinking averages a run of source pixels, enlarging repeats one. 10 columns onto 4
            // give [0,2), [2,5), [5,7), [7,10); 2 onto 4 would start with the empty run [0,0),
            // which sx0 + 1 widens to one pixel, so count is above zero in the division.
            const std::int64_t sx1 = std::max(sx0 + 1, (x - r.x + 1) * W / r.w);
            std::uint64_t b = 0, g = 0, rr = 0, count = 0;
            for (std::int64_t sy = sy0; sy < sy1; ++sy) {
                const std::uint8_t* p = base + image::PixelOffset(src, int(sx0), int(sy));
                for (std::int64_t sx = sx0; sx < sx1; ++sx, p += 3) {
                    b += p[0];
                    g += p[1];
                    rr += p[2];
                }
                count += std::uint64_t(sx1 - sx0);
            }
            out[0] = std::uint8_t(rr / count);
            out[1] = std::uint8_t(g / count);
            out[2] = std::uint8_t(b / count);
        }
    }
}

void DrawCellFrame(const RgbView& v, Rect cell) {
    const int l = cell.x + 2, t = cell.y + 2, r = cell.x + cell.w - 2, b = cell.y + cell.h - 2;
    // Below 8 pixels a side, opposite strips would overlap, so such a cell gets no frame. The dark
    // strips are drawn last and therefore own the bottom-left and top-right corners.
    if (r - l < 4 || b - t < 4) return;
    FillRect(v, {l, t, r - l, 2}, 250, 250, 250);
    FillRect(v, {l, t, 2, b - t}, 250, 250, 250);
    FillRect(v, {l, b - 2, r - l, 2}, 100, 100, 100);
    FillRect(v, {r - 2, t, 2, b - t}, 100, 100, 100);
}

void DrawMissingCross(const RgbView& v, Rect cell) {
    const int x0 = cell.x + 3, y0 = cell.y + 3, x1 = cell.x + cell.w - 4, y1 = cell.y + cell.h - 4;
    // One step per column draws both diagonals. They have no gaps because cells are square. The
    // minimum of 1 avoids dividing by zero in a tiny cell.
    const int span = std::max(x1 - x0, 1);
    for (int i = 0; i <= span; ++i) {
        const int x = x0 + i;
        const int ya = y0 + int(std::int64_t(i) * (y1 - y0) / span);
        const int yb = y1 - int(std::int64_t(i) * (y1 - y0) / span);
        FillRect(v, {x - 1, ya - 1, 2, 2}, 255, 0, 0);
        FillRect(v, {x - 1, yb - 1, 2, 2}, 255, 0, 0);
    }
}

std::string CataloguePath() { return platform::WorkFile(kCatalogueName); }

bool CatalogueRecord(const RgbView& v, image::ImageRecord& rec) {
    // Image and buffer of exactly the catalogue's size.
    const auto res = image::AllocateImage(rec, v.width, v.height, v.height, false);
    if (res != image::AllocResult::Ok) {
        platform::AppMessage(res == image::AllocResult::NoHeader
                                 ? "画像の情報を格納する為のﾒﾓﾘｰｴﾘｱが確保できません"
                                 : "画像を格納する為のﾒﾓﾘｰｴﾘｱが確保できません");
        return false;
    }
    {
        platform::MemLockGuard<std::uint8_t> lock(rec.pixels);
        std::uint8_t* base = lock.get();
        if (!base) {
            image::ClearImage(rec);
            platform::AppMessage("画像を書き込み用ﾒﾓﾘｰに転送できませんでした");
            return false;
        }
        for (int y = 0; y < v.height; ++y) {
            const std::uint8_t* in = v.Pixel(0, y);
            std::uint8_t* out = image::RowPtr(base, rec, y);
            for (int x = 0; x < v.width; ++x, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        }
    }
    return true;
}

bool WriteCatalogue(const RgbView& v, const std::string& path) {
    image::ImageRecord rec;
    if (!CatalogueRecord(v, rec)) return false;
    // The catalogue has a fixed name in the work directory: a link in its
    // place is refused rather than written through.
    const bool ok = !platform::IsSymlink(path) && formats::SaveImage(path, rec, false, 75);
    // The record is only a go-between and is released whether or not the save worked. A refused
    // link ends in the same message as a failed save.
    image::ClearImage(rec);
    if (!ok) platform::AppMessage("画像の格納に失敗しました");
    return ok;
}

bool ReadCatalogue(const std::string& path, std::vector<std::uint8_t>& pixels, int& w, int& h) {
    image::ImageRecord rec;
    if (!formats::LoadImage(path, rec, false)) {
        image::ClearImage(rec);
        return false;
    }
    // The outputs are written only from here on, so a failed load leaves the caller's pixels and
    // size as they were.
    w = rec.width;
    h = rec.height;
    pixels.assign(std::size_t(w) * std::size_t(h) * 3, 0);
    {
        platform::MemLockGuard<std::uint8_t> lock(rec.pixels);
        const std::uint8_t* base = lock.get();
        for (int y = 0; base && y < h; ++y) {
            const std::uint8_t* in = base + image::PixelOffset(rec, 0, y);
            std::uint8_t* out = pixels.data() + std::size_t(y) * w * 3;
            for (int x = 0; x < w; ++x, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
        }
    }
    image::ClearImage(rec);
    return true;
}

bool CatalogueFitsList(int w, int h, int n) {
    if (n <= 0 || w <= 0 || h <= 0 || w % kCatalogueColumns != 0) return false;
    const std::int64_t d = w / kCatalogueColumns;
    // Rounded up, so a partly filled last row counts: n = 10 gives 3 rows, and a width of 640 then
    // needs a height of 480. Lists of 9 to 12 entries pass alike, so a match proves the shape, not
    // the contents.
    const std::int64_t rows = (std::int64_t(n) + kCatalogueColumns - 1) / kCatalogueColumns;
    return std::int64_t(h) == d * rows;
}

bool TransferFile(const std::string& from, const std::string& toFolder) {
    return Transfer(from, toFolder) == TransferResult::Done;
}

TransferResult Transfer(const std::string& from, const std::string& toFolder) {
    const std::string to = platform::JoinPath(toFolder, platform::SplitPath(from).name());
    struct stat src {
    }, dst{};
    // stat follows links, so the device and inode comparison below also recognises the source when
    // the target name is a hard or symbolic link to it.
    if (::stat(from.c_str(), &src) != 0) {
        platform::AppMessage("転送元のﾌｧｲﾙ情報を取得できません");
        return TransferResult::Failed;
    }
    if (::stat(to.c_str(), &dst) == 0) {
        // Copying a file onto itself would truncate it, and a move would then
        // delete the only copy.
        if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return TransferResult::Failed;
        if (platform::ShowMessage(
                "ファイルの転送先に既に同じ名前のファイルが存在します\n転送しますか？",
                platform::kAppTitle, platform::MsgButtons::OkCancel,
                platform::MsgIcon::Question) != platform::MsgResult::Ok)
            return TransferResult::Declined;
    }
    // The copy replaces the target only once complete and with the source's
    // times, so a failure at any step leaves an earlier file of that name as
    // it was; nothing here may delete it.
    switch (platform::CopyFileChecked(from, to, {.failIfExists = false, .keepTimes = true})) {
        case platform::CopyResult::Ok:
            return TransferResult::Done;
        // Failing to set the times counts as a failed transfer, so MoveListedFile keeps the
        // source.
        case platform::CopyResult::TimesFailed:
            platform::AppMessage("転送先にﾌｧｲﾙ情報を書き込めません");
            return TransferResult::Failed;
        default:
            platform::AppMessage("ファイルの転送に失敗しました");
            return TransferResult::Failed;
    }
}

// Cancel to the question whether to replace is the user's answer, not a
// failure: nothing more is said.
bool MoveListedFile(const std::string& path, const std::string& toFolder) {
    const TransferResult r = Transfer(path, toFolder);
    if (r == TransferResult::Declined) return false;
    // The order of the test matters: the source is deleted only after Transfer reports Done. If
    // the copy worked but the delete did not, both files exist, and false keeps the entry from
    // being taken for missing.
    if (r != TransferResult::Done || !platform::DeleteFile(path)) {
        platform::AppMessage("指定のﾌｧｲﾙを移動できませんでした");
        return false;
    }
    return true;
}

bool CopyListedFile(const std::string& path, const std::string& toFolder) {
    const TransferResult r = Transfer(path, toFolder);
    if (r == TransferResult::Declined) return false;
    if (r != TransferResult::Done) {
        platform::AppMessage("指定のﾌｧｲﾙをコピーできませんでした");
        return false;
    }
    return true;
}

bool DeleteListedFile(const std::string& path) {
    if (!platform::AskYesNo(Format("画像 [%s] \nﾌｧｲﾙを削除してよろしいですか？", path)))
        return false;
    // Into the desktop's trash, as file managers do, so it can be put back;
    // deleted outright only where its file system has no trash.
    const platform::TrashResult r = platform::MoveToTrash(path);
    if (r == platform::TrashResult::Trashed) return true;
    // Only NoTrash leads to the outright delete. Another failure of MoveToTrash goes on to the
    // message, without a delete that could not be undone.
    if (r == platform::TrashResult::NoTrash && platform::DeleteFile(path)) return true;
    platform::AppMessage(Format("指定のﾌｧｲﾙ[%s]を削除できませんでした", path));
    return false;
}

int ReadHideFlag() { return platform::ReadSetting(platform::setting::kListHideFlag); }

int ReadDispSecond() {
    // A stored 0 reads as 1 and 900 as 600. The limit is applied here because WriteListSettings
    // stores what it is given.
    return std::clamp(platform::ReadSetting(platform::setting::kListDispSecond), 1, 600);
}

void WriteListSettings(int hideFlag, int dispSecond) {
    platform::WriteSetting(platform::setting::kListHideFlag, hideFlag);
    platform::WriteSetting(platform::setting::kListDispSecond, dispSecond);
}

}  // namespace lists
