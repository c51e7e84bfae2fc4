#include "lists/qt/catalogue_image.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "lists/catalogue_cells.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/message.h"
#include "platform/qt/font_families.h"

namespace lists::qt {

namespace {

std::string WithListText(const char* fmt, const std::string& text) {
    std::string out(fmt);
    out.replace(out.find("%s"), 2, text);
    return out;
}

void DrawLabels(QImage& cat, Rect c, int d, const std::string& name, int W, int H) {
    QPainter p(&cat);
    // The catalogue's face as the thumbnails were always labelled, mapped
    // to the installed family that stands in for it.
    static const QString family =
        platform::qt::InstalledFamilyForFace("ＭＳ Ｐゴシック", 0x02 /* variable pitch */);
    QFont f(family);
    f.setPixelSize(std::max(d / 10, 1));
    f.setWeight(QFont::Thin);
    p.setFont(f);
    p.setPen(Qt::black);
    const QFontMetrics fm(f);
    p.drawText(QRect(c.x, c.y + 2, c.w, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
               QString::fromStdString(name));
    p.drawText(QRect(c.x, c.y + c.h - 2 - fm.height(), c.w, fm.height()),
               Qt::AlignHCenter | Qt::AlignBottom, QString::asprintf("%d X %d", W, H));
}

// The picture and its two labels; false when the file could not be read.
bool DrawCellPicture(QImage& cat, Rect cell, int d, const std::string& path, const CellPicture& p) {
    if (!p.loaded) return false;
    // Taken afresh: a copy of the image made while the window painted
    // would have moved its pixels.
    PutCellPicture(ViewOf(cat), cell, p);
    DrawLabels(cat, cell, d, platform::SplitPath(path).name(), p.width, p.height);
    return true;
}

void DrawCellEdge(QImage& cat, Rect cell, bool missing) {
    const RgbView v = ViewOf(cat);
    DrawCellFrame(v, cell);
    if (missing) DrawMissingCross(v, cell);
}

}  // namespace

RgbView ViewOf(QImage& cat) {
    if (cat.isNull()) return {};
    return {cat.bits(), std::ptrdiff_t(cat.bytesPerLine()), cat.width(), cat.height()};
}

BuildResult BuildCatalogue(const std::vector<std::string>& entries, std::vector<bool>& missing,
                           int d, int threads, QImage& cat, const BuildHooks& hooks, int* unread) {
    const int n = int(entries.size());
    missing.resize(entries.size(), false);
    if (unread) *unread = 0;
    const CatalogueLayout layout{d, n};
    {
        // Without memory for a new one, the catalogue shown stays as it was.
        // Sizes past the program's memory limit are refused before asking:
        // the system may promise far more than it can give.
        QImage fresh;
        const std::uint64_t bytes = std::uint64_t(std::max(0, layout.Width())) * 3 *
                                    std::uint64_t(std::max(0, layout.Height()));
        if (layout.d > 0 && layout.Rows() > 0 && bytes <= platform::MemLimit())
            fresh = QImage(layout.Width(), layout.Height(), QImage::Format_RGB888);
        if (fresh.isNull()) {
            platform::AppMessage("画像のｲﾒｰｼﾞﾘｽﾄを作成するﾒﾓﾘｰが確保できません");
            return BuildResult::NoMemory;
        }
        cat = std::move(fresh);
    }
    cat.fill(QColor(192, 192, 192));
    if (hooks.begun) hooks.begun();

    // A file that went away since the list was loaded is missing too.
    for (int k = 0; k < n; ++k)
        if (!missing[std::size_t(k)] && !platform::FileExists(entries[std::size_t(k)]))
            missing[std::size_t(k)] = true;
    auto cancelled = [&] { return hooks.cancelled && hooks.cancelled(); };

    CellWorkers workers(entries, missing, d, threads);
    for (int k = 0; k < n; ++k) {
        if (cancelled()) {
            workers.Stop();
            cat = QImage();
            return BuildResult::Cancelled;
        }
        const std::string& path = entries[std::size_t(k)];
        const std::string text = ListText(k + 1, path);
        const Rect cell = layout.Cell(k);
        if (missing[std::size_t(k)]) {
            if (hooks.status)
                hooks.status(k, WithListText("画像 [%s] は削除か移動されています", text), false);
        } else {
            if (hooks.status) {
                char count[32];
                std::snprintf(count, sizeof count, "%d/%d ", k + 1, n);
                hooks.status(k, count + WithListText("画像 [%s] をｾｯﾄ中....", text), true);
            }
            // The window stays live while the workers read.
            while (!workers.WaitFor(k, std::chrono::milliseconds(20))) {
                if (cancelled()) {
                    workers.Stop();
                    cat = QImage();
                    return BuildResult::Cancelled;
                }
            }
            const CellPicture p = workers.Take(k);
            if (!DrawCellPicture(cat, cell, d, path, p) && unread) ++*unread;
        }
        DrawCellEdge(cat, cell, missing[std::size_t(k)]);
        if (hooks.cellDone) hooks.cellDone(k);
    }
    return BuildResult::Built;
}

void RedrawCells(QImage& cat, const std::vector<std::string>& entries,
                 const std::vector<bool>& missing, int d, const std::vector<bool>& which,
                 int threads) {
    const int n = int(entries.size());
    const CatalogueLayout layout{d, n};
    if (cat.isNull() || cat.width() < layout.Width() || cat.height() < layout.Height()) return;
    std::vector<bool> skip(entries.size(), true);
    for (int k = 0; k < n; ++k)
        skip[std::size_t(k)] = !(std::size_t(k) < which.size() && which[std::size_t(k)]) ||
                               (std::size_t(k) < missing.size() && missing[std::size_t(k)]);
    CellWorkers workers(entries, skip, d, threads);
    for (int k = 0; k < n; ++k) {
        // Every slot is taken in order: the workers read ahead of the last
        // one taken only.
        const CellPicture p = workers.Take(k);
        if (!(std::size_t(k) < which.size() && which[std::size_t(k)])) continue;
        const Rect cell = layout.Cell(k);
        FillRect(ViewOf(cat), cell, 192, 192, 192);
        const bool gone = std::size_t(k) < missing.size() && missing[std::size_t(k)];
        if (!gone) DrawCellPicture(cat, cell, d, entries[std::size_t(k)], p);
        DrawCellEdge(cat, cell, gone);
    }
}

}  // namespace lists::qt
