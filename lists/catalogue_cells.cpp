/*
 * Turns listed files into small RGB pictures on a pool of threads and hands them over in list
 * order. A worker claims the next index, MakeCellPicture decodes and scales into that entry's
 * slot, and the done flag passes the slot to Take, which replays the reader's messages and moves
 * the picture out for PutCellPicture. Taking also lets the workers read further, so a caller that
 * stops taking entries soon brings them to a halt.
 */
#include "lists/catalogue_cells.h"

#include <algorithm>

#include "formats/colour.h"
#include "formats/covering_load.h"
#include "formats/dispatch.h"

namespace lists {

namespace {

// The place follows the picture's proportions, so the size to cover is
// known only once the header has been read.
formats::CoverFor CellCover(int d) {
    return [d](int w, int h, int& minW, int& minH) {
        const Rect r = ThumbnailRect(w, h, d);
        minW = std::max(r.w, 1);
        minH = std::max(r.h, 1);
    };
}

// The picture read (`ok`) into its place, in sRGB; the record is released.
bool PlaceCellPicture(bool ok, image::ImageRecord& rec, image::Metadata& md,
                      const std::string& name, int d, CellPicture& out);

}  // namespace

bool MakeCellPicture(const std::string& path, int d, CellPicture& out, bool reduced) {
    out = CellPicture{};
    image::ImageRecord rec;
    image::Metadata md;
    bool ok;
    if (reduced) {
        // out receives the full size while rec may be decoded smaller. The place is worked out
        // from the full size, as rounding from a reduced one could shift it; DrawScaled uses rec's
        // own size.
        ok = formats::LoadImageCovering(path, rec, CellCover(d), &out.width, &out.height, &md);
    } else {
        ok = formats::LoadImage(path, rec, false, nullptr, &md);
        out.width = rec.width;
        out.height = rec.height;
    }
    return PlaceCellPicture(ok, rec, md, path, d, out);
}

bool MakeCellPicture(formats::Source& in, const formats::ReadRequest& request, int d,
                     CellPicture& out) {
    out = CellPicture{};
    image::ImageRecord rec;
    image::Metadata md;
    formats::ReadRequest withProfile = request;
    withProfile.metadata = &md;
    const bool ok = formats::ReadImageCovering(in, withProfile, rec, CellCover(d), &out.width,
                                               &out.height) == formats::FileResult::Ok;
    return PlaceCellPicture(ok, rec, md, request.name, d, out);
}

namespace {

bool PlaceCellPicture(bool ok, image::ImageRecord& rec, image::Metadata& md,
                      const std::string& name, int d, CellPicture& out) {
    if (!ok) {
        image::ClearImage(rec);
        out = CellPicture{};
        return false;
    }
    // A picture too thin for its place still counts as loaded; its rgb stays empty and
    // PutCellPicture skips it.
    out.loaded = true;
    // The catalogue is one picture of many sources: its cells are sRGB,
    // which the window brings to the monitor's colours as a whole.
    formats::ConvertToSrgb(rec, md, name);
    out.place = ThumbnailRect(out.width, out.height, d);
    if (out.place.w > 0 && out.place.h > 0) {
        out.rgb.assign(std::size_t(out.place.w) * std::size_t(out.place.h) * 3, 0);
        const RgbView v{out.rgb.data(), std::ptrdiff_t(out.place.w) * 3, out.place.w, out.place.h};
        DrawScaled(v, {0, 0, out.place.w, out.place.h}, rec);
    }
    image::ClearImage(rec);
    return true;
}

}  // namespace

Rect ThumbnailSize(int W, int H, int size) {
    if (W <= 0 || H <= 0 || size <= 0) return {};
    Rect r;
    if (W >= H) {
        // 4000 × 3000 at size 256 gives 256 × 192, and 100 × 50 stays as it is. The minimum of 1
        // keeps thin pictures visible: 5000 × 2 would come out 0 high.
        r.w = std::min(W, size);
        r.h = std::max(int(std::int64_t(H) * r.w / W), 1);
    } else {
        r.h = std::min(H, size);
        r.w = std::max(int(std::int64_t(W) * r.h / H), 1);
    }
    return r;
}

bool MakeThumbnail(const std::string& path, int size, std::vector<std::uint8_t>& rgb, int& w,
                   int& h) {
    rgb.clear();
    w = h = 0;
    image::ImageRecord rec;
    int fullW = 0, fullH = 0;
    const bool ok = formats::LoadImageCovering(
        path, rec,
        [size](int W, int H, int& minW, int& minH) {
            const Rect r = ThumbnailSize(W, H, size);
            minW = r.w;
            minH = r.h;
        },
        &fullW, &fullH);
    if (!ok) {
        image::ClearImage(rec);
        return false;
    }
    const Rect r = ThumbnailSize(fullW, fullH, size);
    if (r.w > 0 && r.h > 0) {
        rgb.assign(std::size_t(r.w) * std::size_t(r.h) * 3, 0);
        DrawScaled({rgb.data(), std::ptrdiff_t(r.w) * 3, r.w, r.h}, {0, 0, r.w, r.h}, rec);
        w = r.w;
        h = r.h;
    }
    image::ClearImage(rec);
    return w > 0;
}

void PutCellPicture(const RgbView& v, Rect cell, const CellPicture& p) {
    if (!p.loaded || p.rgb.empty()) return;
    const int x0 = cell.x + p.place.x, y0 = cell.y + p.place.y;
    // Clipped like every other drawing into the block.
    const int left = std::max(x0, 0), right = std::min(x0 + p.place.w, v.width);
    if (right <= left) return;
    for (int y = std::max(y0, 0); y < std::min(y0 + p.place.h, v.height); ++y) {
        // Skips what was clipped off: with x0 = −5, left is 0 and the row is read from 15 bytes
        // in.
        const std::uint8_t* in =
            p.rgb.data() + (std::size_t(y - y0) * p.place.w + std::size_t(left - x0)) * 3;
        std::copy(in, in + std::size_t(right - left) * 3, v.Pixel(left, y));
    }
}

int CellWorkers::ThreadsFor(int requested, int entries) {
    // hardware_concurrency may return 0, which the clamp raises to 1. Threads beyond the number of
    // entries would idle: 8 cores and 3 entries give 3.
    int n = requested > 0 ? requested : int(std::thread::hardware_concurrency());
    return std::clamp(n, 1, std::max(1, entries));
}

CellWorkers::CellWorkers(std::vector<std::string> paths, std::vector<bool> skip, int d, int threads)
    : paths_(std::move(paths)), skip_(std::move(skip)), d_(d), slots_(paths_.size()) {
    skip_.resize(paths_.size(), false);
    const int n = ThreadsFor(threads, int(paths_.size()));
    lookahead_ = 4 * n;
    threads_.reserve(std::size_t(n));
    // Threads start last, once skip_ and lookahead_ have their final values. slots_ keeps its size
    // from then on, so references into it stay valid.
    for (int i = 0; i < n; ++i) threads_.emplace_back([this] { Work(); });
}

CellWorkers::~CellWorkers() {
    // Stop comes first: join would otherwise wait forever for a worker held back on takenCv_.
    Stop();
    for (std::thread& t : threads_) t.join();
}

void CellWorkers::Stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex although atomic: a worker that has tested the wait condition but is
        // not yet asleep would otherwise miss the wake-up.
        stop_ = true;
    }
    takenCv_.notify_all();
}

void CellWorkers::Work() {
    const int count = int(paths_.size());
    for (int k; !stop_ && (k = next_++) < count;) {
        {
            // Made pictures wait for the user-interface thread, which may
            // sit in a message box: only a few files are read ahead of it.
            std::unique_lock<std::mutex> lock(mutex_);
            // With 4 workers lookahead_ is 16: entries 0 to 15 may be begun before anything is
            // taken, and Take(0) opens entry 16.
            takenCv_.wait(lock, [&] { return stop_ || k < taken_ + lookahead_; });
            if (stop_) break;
        }
        // Filled without the lock: the atomic next_++ gave k to this worker alone, and Take reads
        // the slot only after done was set under the mutex. A skipped entry is marked done too, so
        // Take does not hang on it.
        Slot& s = slots_[std::size_t(k)];
        if (!skip_[std::size_t(k)]) {
            const platform::ThreadMessageSink to(&s.said);
            MakeCellPicture(paths_[std::size_t(k)], d_, s.picture);
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            s.done = true;
        }
        doneCv_.notify_all();
    }
}

bool CellWorkers::WaitFor(int k, std::chrono::milliseconds timeout) {
    if (k < 0 || k >= int(slots_.size())) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    return doneCv_.wait_for(lock, timeout, [&] { return slots_[std::size_t(k)].done; });
}

CellPicture CellWorkers::Take(int k) {
    Slot& s = slots_[std::size_t(k)];
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // There is no timeout, and an entry left unbegun by Stop does not become done, so after
        // Stop ask WaitFor first. k must be a valid index.
        doneCv_.wait(lock, [&] { return s.done; });
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The maximum keeps an out-of-order Take from moving the reading window back.
        taken_ = std::max(taken_, k + 1);
    }
    takenCv_.notify_all();
    // Done outside the lock, because showing messages may block on the user while workers need the
    // mutex to mark entries done. The picture is then moved out, so take an entry only once.
    s.said.Replay();
    s.said.messages.clear();
    return std::move(s.picture);
}

}  // namespace lists
