#include "processing/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/memory.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "processing/area_average.h"
#include "processing/bands.h"
#include "processing/pixels.h"
#include "processing/undo.h"

namespace processing {

formats::Turn WholePictureTurn(OpId op, const ProcessingRegion& region, int width, int height) {
    const bool whole = !region.mask && region.left == 0 && region.top == 0 &&
                       region.right == width - 1 && region.bottom == height - 1;
    switch (op) {
        // Quarter turns take the whole picture whatever the region.
        case OpId::Rotate90Cw:
            return formats::Turn::Rotate90;
        case OpId::Rotate90Ccw:
            return formats::Turn::Rotate270;
        case OpId::Rotate180:
            return whole ? formats::Turn::Rotate180 : formats::Turn::None;
        case OpId::MirrorHorizontal:
            return whole ? formats::Turn::MirrorH : formats::Turn::None;
        case OpId::MirrorVertical:
            return whole ? formats::Turn::MirrorV : formats::Turn::None;
        default:
            return formats::Turn::None;
    }
}

using platform::MemAlloc;
using platform::MemAllocChecked;
using platform::MemFree;
using platform::MemHandle;
using platform::MemLockGuard;
using platform::MemSize;

// The rectangle's rows in bands: each output row reads one backup row.
void Rotate180(CMirellDoc& doc, int l, int t, int r, int b) {
    if (!doc.HasImage()) return;
    Rect rc = ClipRect(doc.image, l, t, r, b);
    LockedImage li(doc);
    if (!li.ok() || rc.Empty()) return;
    ForBands(0, rc.Height() - 1, 1, [&](int first, int last) {
        for (int j = first; j <= last; ++j) {
            std::uint8_t* d = li.Px(rc.left, rc.top + j);
            const std::uint8_t* s = li.Bk(rc.right, rc.bottom - j);
            for (int k = 0; k < rc.Width(); ++k, d += 3, s -= 3) std::memcpy(d, s, 3);
        }
    });
}

void MirrorLeftRight(CMirellDoc& doc, int l, int t, int r, int b) {
    if (!doc.HasImage()) return;
    Rect rc = ClipRect(doc.image, l, t, r, b);
    LockedImage li(doc);
    if (!li.ok() || rc.Empty()) return;
    ForBands(rc.top, rc.bottom, 1, [&](int first, int last) {
        for (int y = first; y <= last; ++y) {
            std::uint8_t* d = li.Px(rc.left, y);
            const std::uint8_t* s = li.Bk(rc.right, y);
            for (int k = 0; k < rc.Width(); ++k, d += 3, s -= 3) std::memcpy(d, s, 3);
        }
    });
}

void MirrorTopBottom(CMirellDoc& doc, int l, int t, int r, int b) {
    if (!doc.HasImage()) return;
    Rect rc = ClipRect(doc.image, l, t, r, b);
    LockedImage li(doc);
    if (!li.ok() || rc.Empty()) return;
    const std::size_t bytes = std::size_t(rc.Width()) * 3;
    ForBands(0, rc.Height() - 1, 1, [&](int first, int last) {
        for (int j = first; j <= last; ++j)
            std::memcpy(li.Px(rc.left, rc.top + j), li.Bk(rc.left, rc.bottom - j), bytes);
    });
}

bool TurnPicture(CMirellDoc& doc, bool clockwise) {
    auto& im = doc.image;
    if (!im.pixels || !im.backup || !im.header || im.bufHeight % 4 != 0) return false;
    const int w = im.width, h = im.height;
    const std::int32_t oldBufW = im.bufWidth;
    const std::int64_t S = im.bufSize;
    const std::int64_t oldStride = std::int64_t(oldBufW) * 3;
    const std::int64_t newStride = std::int64_t(im.bufHeight) * 3;
    {
        MemLockGuard<> px(im.pixels);
        MemLockGuard<> bk(im.backup);
        const std::uint8_t* src = bk.get();
        std::uint8_t* dst = px.get();
        auto oldAt = [&](int x, int y) {
            return src + S - oldStride * (y + 1) + 3 * std::int64_t(x);
        };
        // New picture: h wide, w high. Tiles keep both walks in cache; bands
        // of whole tile rows go to the workers.
        constexpr int kTile = 64;
        ForBands(0, w - 1, kTile, [&](int first, int last) {
            for (int ty = first; ty <= last; ty += kTile) {
                const int tyEnd = std::min(ty + kTile, last + 1);
                for (int tx = 0; tx < h; tx += kTile) {
                    const int txEnd = std::min(tx + kTile, h);
                    for (int y2 = ty; y2 < tyEnd; ++y2) {
                        std::uint8_t* d = dst + S - newStride * (y2 + 1) + 3 * std::int64_t(tx);
                        if (clockwise) {
                            // new (x', y') = old (y', h − 1 − x')
                            const std::uint8_t* s = oldAt(y2, h - 1 - tx);
                            for (int x2 = tx; x2 < txEnd; ++x2, d += 3, s += oldStride)
                                std::memcpy(d, s, 3);
                        } else {
                            // new (x', y') = old (w − 1 − y', x')
                            const std::uint8_t* s = oldAt(w - 1 - y2, tx);
                            for (int x2 = tx; x2 < txEnd; ++x2, d += 3, s -= oldStride)
                                std::memcpy(d, s, 3);
                        }
                    }
                }
            }
        });
    }
    im.bufWidth = im.bufHeight;
    im.bufHeight = oldBufW;
    im.width = h;
    im.height = w;
    MemLockGuard<image::BitmapInfoHeader> hd(im.header);
    if (hd) {
        hd.get()->biWidth = im.bufWidth;
        hd.get()->biHeight = im.bufHeight;
    }
    return true;
}

namespace {
// The display surface again at the record's current buffer size.
void RebuildDisplay(image::ImageRecord& im) {
    if (!image::BuildDisplay(im)) {
        delete im.display;
        im.display = nullptr;
        return;
    }
    image::RefreshDisplay(im);
}
}  // namespace

bool RunRotate90(CMirellDoc& doc, ProcessingRegion& region, const FrameHooks& hooks, bool clockwise,
                 bool& undoAvailable) {
    if (!doc.HasImage()) return false;
    if (hooks.commitText && !hooks.commitText()) return false;
    if (hooks.waitCursor) hooks.waitCursor(true);
    if (!doc.TakeBackup()) {
        // Its message is shown; no backup means nothing to undo either.
        undoAvailable = false;
        if (hooks.waitCursor) hooks.waitCursor(false);
        return false;
    }
    bool turned = TurnPicture(doc, clockwise);
    if (turned) {
        doc.modified = true;
        RebuildDisplay(doc.image);
        region.SetWhole(doc.image.width, doc.image.height);
        // The backup now holds the turned picture, so undo has nothing to
        // return to.
        doc.TakeBackup();
        undoAvailable = false;
        if (hooks.invalidate)
            hooks.invalidate(region.left, region.top, region.right, region.bottom, true);
    }
    if (hooks.waitCursor) hooks.waitCursor(false);
    return turned;
}

double AngleBetween(double a, double b, double c, double d, double e, double f) {
    auto direction = [](double x, double y) {
        double len = std::sqrt(x * x + y * y);
        double q = len != 0 ? y / len : 0;
        double phi;
        if (q == 0)
            phi = 90;
        else if (q == 1.0)
            phi = 0;
        else {
            phi = (std::atan(std::sqrt(1 - q * q) / q) / kPi) * 180;
            if (q < 0) phi += 180;
        }
        if (x < 0) phi = 360 - phi;
        return phi;
    };
    double phiU = direction(a - c, b - d);
    double phiV = direction(e - c, f - d);
    double D = phiV - phiU;
    if (D == 360) D = 0;
    if (D < 0) D += 360;
    return D > 180 ? 360 - D : D;
}

void RotateTwoPoint(CMirellDoc& doc, int x1, int y1, int x2, int y2, int l, int t, int r, int b) {
    if (!doc.HasImage() || y1 == y2) return;
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int w = doc.image.width;
    double A = AngleBetween(w, y1, x1, y1, x2, y2);
    double deg = A < 90 ? A : A - 180;
    double rad = deg * kPi / 180;
    const double cs = std::cos(rad), sn = std::sin(rad);

    Rect rc = ClipRect(doc.image, l, t, r, b);
    if (rc.Empty()) return;
    LockedImage li(doc);
    if (!li.ok()) return;
    const int cx = rc.left + rc.Width() / 2, cy = rc.top + rc.Height() / 2;
    auto in = [&](int x, int y) {
        return x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom;
    };
    auto targetRow = [&](int x, int y) {
        double dx = x - cx, dy = cy - y;
        return cy - int(dx * sn + dy * cs);
    };
    // Bands of target rows: each band whitens its rows and replays, in the
    // same order, every source pixel that lands on them, so each target
    // pixel sees the same writes in the same order as on one thread. The
    // target row of a source row's pixels moves monotonically along the row,
    // so the pixels that reach a band are one run of it.
    ForBands(rc.top, rc.bottom, 1, [&](int first, int last) {
        for (int y = first; y <= last; ++y)
            std::memset(li.Px(rc.left, y), 255, std::size_t(rc.Width()) * 3);
        auto mine = [&](int row) { return row >= first && row <= last; };
        for (int y = rc.top; y <= rc.bottom; ++y) {
            // The run whose target row yn is first − 1…last (a pixel writes
            // rows yn and yn + 1), found by halving.
            const bool rising = targetRow(rc.right, y) >= targetRow(rc.left, y);
            auto firstWhere = [&](auto&& pred) {  // pred false…true along the row
                int lo = rc.left, hi = rc.right + 1;
                while (lo < hi) {
                    const int mid = lo + (hi - lo) / 2;
                    if (pred(targetRow(mid, y)))
                        hi = mid;
                    else
                        lo = mid + 1;
                }
                return lo;
            };
            int xa, xb;
            if (rising) {
                xa = firstWhere([&](int yn) { return yn >= first - 1; });
                xb = firstWhere([&](int yn) { return yn > last; }) - 1;
            } else {
                xa = firstWhere([&](int yn) { return yn <= last; });
                xb = firstWhere([&](int yn) { return yn < first - 1; }) - 1;
            }
            if (xa > xb) continue;
            const std::uint8_t* s = li.Bk(xa, y);
            for (int x = xa; x <= xb; ++x, s += 3) {
                double dx = x - cx, dy = cy - y;
                int xn = cx + int(dx * cs - dy * sn);
                int yn = cy - int(dx * sn + dy * cs);
                if (!in(xn, yn)) continue;
                if (mine(yn)) std::memcpy(li.Px(xn, yn), s, 3);
                if (xn + 1 > rc.right) continue;
                if (mine(yn)) std::memcpy(li.Px(xn + 1, yn), s, 3);
                if (yn + 1 > rc.bottom) continue;
                if (mine(yn + 1)) {
                    std::memcpy(li.Px(xn, yn + 1), s, 3);
                    std::memcpy(li.Px(xn + 1, yn + 1), s, 3);
                }
            }
        }
    });
}

namespace {

// Where and how far the separable forward interpolation writes.
struct ResampleShape {
    int w, h;  // source picture
    std::int64_t srcStride, srcSize;
    std::int64_t dstStride, dstSize;
    int colLimit;   // the horizontal pass ends at the first target column ≥ this
    int storeCols;  // columns below this are stored
    int rowLimit;   // the loop ends at the first target row ≥ this
};

// prev + trunc(t · q) with q = (cur − prev) / n in double precision, for
// every t ≤ n and every difference: looked up instead of computed per byte,
// with exactly the same doubles, so the tables change no result.
class Steps {
  public:
    // The deltas for gap n, row t: Delta(n)[t · 511 + diff + 255].
    const std::int16_t* Delta(int n) {
        if (n >= int(cache_.size())) return nullptr;
        auto& d = cache_[std::size_t(n)];
        if (d.empty()) {
            d.resize(std::size_t(n + 1) * 511);
            for (int t = 0; t <= n; ++t)
                for (int diff = -255; diff <= 255; ++diff) {
                    double q = double(diff) / n;
                    d[std::size_t(t) * 511 + std::size_t(diff + 255)] = std::int16_t(int(t * q));
                }
        }
        return d.data();
    }

  private:
    std::vector<std::vector<std::int16_t>> cache_ = std::vector<std::vector<std::int16_t>>(65);
};

// One byte of gap n at step t.
inline std::uint8_t Step(Steps& steps, int prev, int cur, int t, int n) {
    if (const std::int16_t* d = steps.Delta(n))
        return Clamp255(prev + d[std::size_t(t) * 511 + std::size_t(cur - prev + 255)]);
    double q = double(cur - prev) / n;
    return Clamp255(prev + int(t * q));
}

// The horizontal pass of one source row into `cur`. The columns it writes
// are the same for every row, so `cur` depends on this row alone (columns it
// never reaches stay as the zero-filled buffer had them).
class HorizontalPass {
  public:
    HorizontalPass(const std::vector<int>& colOf, int storeCols)
        : colOf_(colOf), storeCols_(storeCols) {}

    void Run(const std::uint8_t* s, std::uint8_t* cur) {
        int p = -1;
        std::uint8_t pc[3] = {0, 0, 0};
        for (std::size_t j = 0; j < colOf_.size(); ++j, s += 3) {
            int g = colOf_[j];
            if (g == p) continue;
            if (g == p + 1) {
                if (g < storeCols_) std::memcpy(cur + 3 * std::size_t(g), s, 3);
            } else {
                const int n = g - p;
                const int end = std::min(g, storeCols_ - 1);
                if (n != lastN_) {
                    lastN_ = n;
                    lastDelta_ = steps_.Delta(n);
                }
                int diff[3];
                for (int ch = 0; ch < 3; ++ch) diff[ch] = int(s[ch]) - int(pc[ch]) + 255;
                for (int col = p; col <= end; ++col) {
                    std::uint8_t* o = cur + 3 * std::size_t(col);
                    const int t = col - p;
                    if (lastDelta_) {
                        const std::int16_t* dt = lastDelta_ + std::size_t(t) * 511;
                        for (int ch = 0; ch < 3; ++ch) o[ch] = std::uint8_t(pc[ch] + dt[diff[ch]]);
                    } else {
                        for (int ch = 0; ch < 3; ++ch) o[ch] = Step(steps_, pc[ch], s[ch], t, n);
                    }
                }
            }
            std::memcpy(pc, s, 3);
            p = g;
        }
    }
    Steps& steps() { return steps_; }

  private:
    const std::vector<int>& colOf_;
    const int storeCols_;
    Steps steps_;
    int lastN_ = -1;
    const std::int16_t* lastDelta_ = nullptr;
};

// The source row that reaches target row k first (later ones that reach it
// are skipped).
struct Winner {
    int r, k;
};

// Winners first…last: each writes the target rows after the previous
// winner's row up to its own. Its own row is finished with its exact samples
// when the next winner interpolates from it (a gap of more than one row),
// and with the interpolation's last step otherwise, which can be one level
// short, as the row-by-row pass has always left it. So every target row is
// written by one winner, and bands of winners can run side by side.
void ResampleWinners(const std::uint8_t* src, std::uint8_t* dst, std::uint8_t* cur,
                     std::uint8_t* prev, const std::vector<int>& colOf,
                     const std::vector<Winner>& winners, int first, int last,
                     const ResampleShape& sh) {
    HorizontalPass pass(colOf, sh.storeCols);
    const std::size_t rowBytes = std::size_t(sh.storeCols) * 3;
    auto srcRow = [&](int r) { return src + sh.srcSize - sh.srcStride * (r + 1); };
    auto rowAt = [&](int row) { return dst + sh.dstSize - sh.dstStride * (row + 1); };
    if (first > 0) {
        pass.Run(srcRow(winners[std::size_t(first - 1)].r), cur);
        std::memcpy(prev, cur, rowBytes);
    }
    const int count = int(winners.size());
    for (int i = first; i <= last; ++i) {
        pass.Run(srcRow(winners[std::size_t(i)].r), cur);
        const int k = winners[std::size_t(i)].k;
        const int u = i > 0 ? winners[std::size_t(i - 1)].k : -1;
        if (k == u + 1) {
            std::memcpy(rowAt(k), cur, rowBytes);
        } else {
            const int n = k - u;
            const bool exactEnd = i + 1 < count && winners[std::size_t(i + 1)].k - k > 1;
            const std::int16_t* d = pass.steps().Delta(n);
            for (int t = 1; t <= n; ++t) {
                std::uint8_t* o = rowAt(u + t);
                if (t == n && exactEnd) {
                    std::memcpy(o, cur, rowBytes);
                } else if (d) {
                    const std::int16_t* dt = d + std::size_t(t) * 511 + 255;
                    for (std::size_t j = 0; j < rowBytes; ++j)
                        o[j] = std::uint8_t(prev[j] + dt[int(cur[j]) - int(prev[j])]);
                } else {
                    for (std::size_t j = 0; j < rowBytes; ++j)
                        o[j] = Step(pass.steps(), prev[j], cur[j], t, n);
                }
            }
        }
        std::memcpy(prev, cur, rowBytes);
    }
}

void Resample(const std::uint8_t* src, std::uint8_t* dst, std::uint8_t* cur, std::uint8_t* prev,
              double xs, double ys, const ResampleShape& sh) {
    // Target column of each source column, up to where the pass ends.
    std::vector<int> colOf;
    colOf.reserve(std::size_t(sh.w));
    for (int j = 0; j < sh.w; ++j) {
        int g = int(xs * j);
        if (g >= sh.colLimit) break;
        colOf.push_back(g);
    }
    std::vector<Winner> winners;
    for (int r = 0, u = -1; r < sh.h; ++r) {
        int k = int(ys * r);
        if (k >= sh.rowLimit) break;
        if (k == u) continue;
        winners.push_back({r, k});
        u = k;
    }
    if (winners.empty()) return;

    // The calling thread's band uses the checked work rows; another band
    // that cannot get rows of its own runs afterwards on them.
    const std::size_t rowBytes = std::size_t(sh.storeCols) * 3;
    std::mutex m;
    std::vector<std::pair<int, int>> later;
    ForBands(0, int(winners.size()) - 1, 1, [&](int first, int last) {
        if (first == 0) {
            ResampleWinners(src, dst, cur, prev, colOf, winners, first, last, sh);
            return;
        }
        std::unique_ptr<std::uint8_t[]> rows(new (std::nothrow) std::uint8_t[2 * rowBytes]());
        if (!rows) {
            std::lock_guard<std::mutex> lock(m);
            later.emplace_back(first, last);
            return;
        }
        ResampleWinners(src, dst, rows.get(), rows.get() + rowBytes, colOf, winners, first, last,
                        sh);
    });
    for (const auto& band : later) {
        std::memset(cur, 0, rowBytes);
        ResampleWinners(src, dst, cur, prev, colOf, winners, band.first, band.second, sh);
    }
}

// Target size of a resample, or false when it is empty or beyond one block.
bool TargetSize(double xs, double ys, int w, int h, bool roundHeight, int& w2, int& h2,
                std::int32_t& bw, std::int32_t& bh, std::int64_t& size) {
    double fw = xs * w, fh = ys * h;
    if (!(fw >= 1 && fh >= 1 && fw <= image::kMaxDimension && fh <= image::kMaxDimension))
        return false;
    w2 = int(fw);
    h2 = int(fh);
    bw = image::RoundUp4(w2);
    bh = roundHeight ? image::RoundUp4(h2) : h2;
    size = std::int64_t(bw) * 3 * bh;
    return size <= image::kMaxBufferBytes && std::uint64_t(size) <= platform::MemLimit();
}

// The four messages of a resample's allocations.
struct ResampleMessages {
    const char* rowHandle;
    const char* rowMemory;
    const char* pixelHandle;
    const char* pixelMemory;
};

// The shape of a resample of `src` into rows of bw2 pixels, size2 bytes.
ResampleShape ShapeOf(const image::ImageRecord& src, std::int32_t bw2, std::int64_t size2,
                      int storeCols, int rowLimit) {
    return {src.width,
            src.height,
            std::int64_t(src.bufWidth) * 3,
            src.bufSize,
            std::int64_t(bw2) * 3,
            size2,
            bw2,
            storeCols,
            rowLimit};
}

// The source resampled into a new block of sh.dstSize bytes, through two
// work rows of `rowBytes` that are freed again. Null when an allocation
// failed (its message shown, nothing kept).
MemHandle ResampleToNewBlock(MemHandle source, const ResampleShape& sh, std::size_t rowBytes,
                             double xs, double ys, const ResampleMessages& m, ResizeMethod method,
                             int w2, int h2) {
    if (method == ResizeMethod::Area) {
        // Straight from the source rows into the new block (zero-filled, so
        // the padding of rows and columns stays 0): no work rows.
        MemHandle px = MemAllocChecked(std::size_t(sh.dstSize), m.pixelHandle, m.pixelMemory);
        if (px) {
            MemLockGuard<> dst(px), src(source);
            const PixelRows from{src.get() + sh.srcSize - sh.srcStride, -sh.srcStride, sh.w, sh.h};
            AreaAverage(from, w2, h2, {0, 0, w2, h2},
                        {dst.get() + sh.dstSize - sh.dstStride, -sh.dstStride, 3});
        }
        return px;
    }
    MemHandle row1 = MemAllocChecked(rowBytes, m.rowHandle, m.rowMemory);
    MemHandle row2 = row1 ? MemAllocChecked(rowBytes, m.rowHandle, m.rowMemory) : nullptr;
    MemHandle px =
        row2 ? MemAllocChecked(std::size_t(sh.dstSize), m.pixelHandle, m.pixelMemory) : nullptr;
    if (px) {
        MemLockGuard<> cur(row1), prev(row2), dst(px), src(source);
        Resample(src.get(), dst.get(), cur.get(), prev.get(), xs, ys, sh);
    }
    MemFree(row2);
    MemFree(row1);
    return px;
}

// The resampled block becomes the record's pixels, at the new size.
void TakeResampled(image::ImageRecord& im, MemHandle px, int w2, int h2, std::int32_t bw2,
                   std::int32_t bh2, std::int64_t size2) {
    im.pixels = px;
    im.bufWidth = bw2;
    im.bufHeight = bh2;
    im.bufSize = std::int32_t(size2);
    im.width = w2;
    im.height = h2;
}

}  // namespace

int Resize(CMirellDoc& doc, double xs, double ys, ResizeMethod method) {
    auto& im = doc.image;
    if (!im.pixels || !im.backup || !im.header) return 0;
    int w2, h2;
    std::int32_t bw2, bh2;
    std::int64_t size2;
    if (!TargetSize(xs, ys, im.width, im.height, true, w2, h2, bw2, bh2, size2)) {
        // Refused before anything is given up: the picture stays as it is.
        platform::AppMessage("新しい画像ｻｲｽﾞのﾒﾓﾘｰﾊﾝﾄﾞﾙが確保できません");
        return 0;
    }

    im.pixels = MemFree(im.pixels);
    delete im.display;
    im.display = nullptr;
    SaveGeometry(doc);

    const ResampleShape sh = ShapeOf(im, bw2, size2, w2, bh2);
    MemHandle px = ResampleToNewBlock(
        im.backup, sh, std::size_t(w2) * 3, xs, ys,
        {"新しい画像ｻｲｽﾞへ変換する作業ﾒﾓﾘｰﾊﾝﾄﾞﾙが確保できません",
         "新しい画像ｻｲｽﾞへ変換する作業ﾒﾓﾘｰが確保されませんでした",
         "新しい画像ｻｲｽﾞのﾒﾓﾘｰﾊﾝﾄﾞﾙが確保できません", "新しい画像ｻｲｽﾞのﾒﾓﾘｰが確保されませんでした"},
        method, w2, h2);
    if (!px) {
        PutBackSavedSize(doc);
        return 0;
    }
    TakeResampled(im, px, w2, h2, bw2, bh2, size2);
    MemLockGuard<image::BitmapInfoHeader> hd(im.header);
    if (hd) {
        hd.get()->biWidth = bw2;
        hd.get()->biHeight = bh2;
        hd.get()->biSizeImage = std::uint32_t(size2);
    }
    return 1;
}

bool RunResize(CMirellDoc& doc, ProcessingRegion& region, const FrameHooks& hooks, double xs,
               double ys, bool& undoAvailable, ResizeMethod method) {
    if (!doc.HasImage() || (xs == 1.0 && ys == 1.0)) return false;
    if (hooks.commitText && !hooks.commitText()) return false;
    region.SetWhole(doc.image.width, doc.image.height);
    if (hooks.waitCursor) hooks.waitCursor(true);
    if (!doc.TakeBackup()) {
        undoAvailable = false;
        if (hooks.waitCursor) hooks.waitCursor(false);
        return false;
    }
    int ok = Resize(doc, xs, ys, method);
    if (doc.HasImage()) {
        RebuildDisplay(doc.image);
        region.SetWhole(doc.image.width, doc.image.height);
        undoAvailable = true;
        doc.modified = true;
        if (ok) doc.sizeChanged = true;
        if (hooks.invalidate)
            hooks.invalidate(region.left, region.top, region.right, region.bottom, true);
    } else {
        // The old size could not be put back: there is no picture left.
        region.SetWhole(0, 0);
        undoAvailable = false;
    }
    if (hooks.waitCursor) hooks.waitCursor(false);
    return ok == 1;
}

int ResampleInto(double xs, double ys, const image::ImageRecord& source, image::ImageRecord& target,
                 ResizeMethod method) {
    image::ClearImage(target);
    if (!source.pixels) return 0;
    int w2, h2;
    std::int32_t bw2, bh2;
    std::int64_t size2;
    if (!TargetSize(xs, ys, source.width, source.height, false, w2, h2, bw2, bh2, size2)) {
        platform::AppMessage("画像のﾒﾓﾘｰﾊﾝﾄﾞﾙが確保できません");
        return 0;
    }
    const ResampleShape sh = ShapeOf(source, bw2, size2, bw2, h2);
    MemHandle px =
        ResampleToNewBlock(source.pixels, sh, std::size_t(bw2) * 3, xs, ys,
                           {"作業ﾒﾓﾘｰﾊﾝﾄﾞﾙが確保できません", "作業ﾒﾓﾘｰが確保されませんでした",
                            "画像のﾒﾓﾘｰﾊﾝﾄﾞﾙが確保できません", "画像のﾒﾓﾘｰが確保されませんでした"},
                           method, w2, h2);
    MemHandle hdr = px ? MemAllocChecked(40, "画像情報のﾒﾓﾘｰﾊﾝﾄﾞﾙが確保できません",
                                         "画像情報のﾒﾓﾘｰが確保されませんでした")
                       : nullptr;
    if (!hdr) {
        MemFree(px);
        return 0;
    }
    TakeResampled(target, px, w2, h2, bw2, h2, size2);
    target.header = hdr;
    target.srcPaletteSize = 0;
    image::WriteStandardHeader(target);
    return 1;
}

bool LoadMagFix() { return platform::ReadSetting(platform::setting::kMagFix); }
void SaveMagFix(bool locked) { platform::WriteSetting(platform::setting::kMagFix, locked); }

}  // namespace processing
