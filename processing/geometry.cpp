#include "processing/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/memory.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "processing/pixels.h"
#include "processing/undo.h"

namespace processing {

using platform::MemAlloc;
using platform::MemAllocChecked;
using platform::MemFree;
using platform::MemHandle;
using platform::MemLockGuard;
using platform::MemSize;

void Rotate180(CMirellDoc& doc, int l, int t, int r, int b) {
    if (!doc.HasImage()) return;
    Rect rc = ClipRect(doc.image, l, t, r, b);
    LockedImage li(doc);
    if (!li.ok() || rc.Empty()) return;
    for (int j = 0; j < rc.Height(); ++j) {
        std::uint8_t* d = li.Px(rc.left, rc.top + j);
        const std::uint8_t* s = li.Bk(rc.right, rc.bottom - j);
        for (int k = 0; k < rc.Width(); ++k, d += 3, s -= 3) std::memcpy(d, s, 3);
    }
}

void MirrorLeftRight(CMirellDoc& doc, int l, int t, int r, int b) {
    if (!doc.HasImage()) return;
    Rect rc = ClipRect(doc.image, l, t, r, b);
    LockedImage li(doc);
    if (!li.ok() || rc.Empty()) return;
    for (int y = rc.top; y <= rc.bottom; ++y) {
        std::uint8_t* d = li.Px(rc.left, y);
        const std::uint8_t* s = li.Bk(rc.right, y);
        for (int k = 0; k < rc.Width(); ++k, d += 3, s -= 3) std::memcpy(d, s, 3);
    }
}

void MirrorTopBottom(CMirellDoc& doc, int l, int t, int r, int b) {
    if (!doc.HasImage()) return;
    Rect rc = ClipRect(doc.image, l, t, r, b);
    LockedImage li(doc);
    if (!li.ok() || rc.Empty()) return;
    const std::size_t bytes = std::size_t(rc.Width()) * 3;
    for (int j = 0; j < rc.Height(); ++j)
        std::memcpy(li.Px(rc.left, rc.top + j), li.Bk(rc.left, rc.bottom - j), bytes);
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
        // New picture: h wide, w high. Tiles keep both walks in cache.
        constexpr int kTile = 64;
        for (int ty = 0; ty < w; ty += kTile) {
            const int tyEnd = std::min(ty + kTile, w);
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
    for (int y = rc.top; y <= rc.bottom; ++y)
        std::memset(li.Px(rc.left, y), 255, std::size_t(rc.Width()) * 3);
    const int cx = rc.left + rc.Width() / 2, cy = rc.top + rc.Height() / 2;
    auto in = [&](int x, int y) {
        return x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom;
    };
    for (int y = rc.top; y <= rc.bottom; ++y) {
        const std::uint8_t* s = li.Bk(rc.left, y);
        for (int x = rc.left; x <= rc.right; ++x, s += 3) {
            double dx = x - cx, dy = cy - y;
            int xn = cx + int(dx * cs - dy * sn);
            int yn = cy - int(dx * sn + dy * cs);
            if (!in(xn, yn)) continue;
            std::memcpy(li.Px(xn, yn), s, 3);
            if (xn + 1 > rc.right) continue;
            std::memcpy(li.Px(xn + 1, yn), s, 3);
            if (yn + 1 > rc.bottom) continue;
            std::memcpy(li.Px(xn, yn + 1), s, 3);
            std::memcpy(li.Px(xn + 1, yn + 1), s, 3);
        }
    }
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
    Steps steps;
    int lastN = -1;
    const std::int16_t* lastDelta = nullptr;
    const std::size_t rowBytes = std::size_t(sh.storeCols) * 3;
    int u = -1;
    for (int r = 0; r < sh.h; ++r) {
        int k = int(ys * r);
        if (k >= sh.rowLimit) break;
        if (k == u) continue;  // the first source row to reach a target row wins

        const std::uint8_t* s = src + sh.srcSize - sh.srcStride * (r + 1);
        int p = -1;
        std::uint8_t pc[3] = {0, 0, 0};
        for (std::size_t j = 0; j < colOf.size(); ++j, s += 3) {
            int g = colOf[j];
            if (g == p) continue;
            if (g == p + 1) {
                if (g < sh.storeCols) std::memcpy(cur + 3 * std::size_t(g), s, 3);
            } else {
                const int n = g - p;
                const int end = std::min(g, sh.storeCols - 1);
                if (n != lastN) {
                    lastN = n;
                    lastDelta = steps.Delta(n);
                }
                int diff[3];
                for (int ch = 0; ch < 3; ++ch) diff[ch] = int(s[ch]) - int(pc[ch]) + 255;
                for (int col = p; col <= end; ++col) {
                    std::uint8_t* o = cur + 3 * std::size_t(col);
                    const int t = col - p;
                    if (lastDelta) {
                        const std::int16_t* dt = lastDelta + std::size_t(t) * 511;
                        for (int ch = 0; ch < 3; ++ch) o[ch] = std::uint8_t(pc[ch] + dt[diff[ch]]);
                    } else {
                        for (int ch = 0; ch < 3; ++ch) o[ch] = Step(steps, pc[ch], s[ch], t, n);
                    }
                }
            }
            std::memcpy(pc, s, 3);
            p = g;
        }

        auto rowAt = [&](int row) { return dst + sh.dstSize - sh.dstStride * (row + 1); };
        if (k == u + 1) {
            std::memcpy(rowAt(k), cur, rowBytes);
        } else {
            // t = 0 writes row u again with the exact previous samples: the
            // gap before may have left it one level short.
            const int n = k - u;
            const std::int16_t* d = steps.Delta(n);
            std::memcpy(rowAt(u), prev, rowBytes);
            for (int t = 1; t <= n; ++t) {
                std::uint8_t* o = rowAt(u + t);
                if (d) {
                    const std::int16_t* dt = d + std::size_t(t) * 511 + 255;
                    for (std::size_t i = 0; i < rowBytes; ++i)
                        o[i] = std::uint8_t(prev[i] + dt[int(cur[i]) - int(prev[i])]);
                } else {
                    for (std::size_t i = 0; i < rowBytes; ++i)
                        o[i] = Step(steps, prev[i], cur[i], t, n);
                }
            }
        }
        std::memcpy(prev, cur, rowBytes);
        u = k;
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
                             double xs, double ys, const ResampleMessages& m) {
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

int Resize(CMirellDoc& doc, double xs, double ys) {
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
    MemHandle px = ResampleToNewBlock(im.backup, sh, std::size_t(w2) * 3, xs, ys,
                                      {"新しい画像ｻｲｽﾞへ変換する作業ﾒﾓﾘｰﾊﾝﾄﾞﾙが確保できません",
                                       "新しい画像ｻｲｽﾞへ変換する作業ﾒﾓﾘｰが確保されませんでした",
                                       "新しい画像ｻｲｽﾞのﾒﾓﾘｰﾊﾝﾄﾞﾙが確保できません",
                                       "新しい画像ｻｲｽﾞのﾒﾓﾘｰが確保されませんでした"});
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
               double ys, bool& undoAvailable) {
    if (!doc.HasImage() || (xs == 1.0 && ys == 1.0)) return false;
    if (hooks.commitText && !hooks.commitText()) return false;
    region.SetWhole(doc.image.width, doc.image.height);
    if (hooks.waitCursor) hooks.waitCursor(true);
    if (!doc.TakeBackup()) {
        undoAvailable = false;
        if (hooks.waitCursor) hooks.waitCursor(false);
        return false;
    }
    int ok = Resize(doc, xs, ys);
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

int ResampleInto(double xs, double ys, const image::ImageRecord& source,
                 image::ImageRecord& target) {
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
                            "画像のﾒﾓﾘｰﾊﾝﾄﾞﾙが確保できません", "画像のﾒﾓﾘｰが確保されませんでした"});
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

bool LoadMagFix() { return platform::ProfileGetInt("MAGNIFY", "MagFix", 1) != 0; }
void SaveMagFix(bool locked) { platform::ProfileWriteInt("MAGNIFY", "MagFix", locked ? 1 : 0); }

}  // namespace processing
