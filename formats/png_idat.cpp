#include "formats/png_idat.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace formats::png {

namespace {

// Filtered bytes of one band: large enough that the sync flush, the fresh
// Huffman tables and the matches lost at its start cost well under one per
// cent, small enough that a photo gives every core many bands.
constexpr std::size_t kBandBytes = std::size_t(256) << 10;
// What the serial stream hands on at once.
constexpr std::size_t kSerialOut = std::size_t(256) << 10;

constexpr int kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4;

inline std::uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return std::uint8_t(a);
    if (pb <= pc) return std::uint8_t(b);
    return std::uint8_t(c);
}

// One filter over the row into out[0 … n−1].
void Filter(int type, const std::uint8_t* prev, const std::uint8_t* cur, std::size_t n,
            unsigned bpp, std::uint8_t* out) {
    const std::size_t first = std::min<std::size_t>(bpp, n);
    switch (type) {
        case kSub:
            std::memcpy(out, cur, first);
            for (std::size_t i = first; i < n; ++i) out[i] = std::uint8_t(cur[i] - cur[i - bpp]);
            break;
        case kUp:
            for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(cur[i] - prev[i]);
            break;
        case kAverage:
            for (std::size_t i = 0; i < first; ++i) out[i] = std::uint8_t(cur[i] - prev[i] / 2);
            for (std::size_t i = first; i < n; ++i)
                out[i] = std::uint8_t(cur[i] - ((unsigned(cur[i - bpp]) + prev[i]) >> 1));
            break;
        case kPaeth:
            // With no pixel to the left the predictor is the byte above.
            for (std::size_t i = 0; i < first; ++i) out[i] = std::uint8_t(cur[i] - prev[i]);
            for (std::size_t i = first; i < n; ++i)
                out[i] = std::uint8_t(cur[i] - Paeth(cur[i - bpp], prev[i], prev[i - bpp]));
            break;
        default:
            std::memcpy(out, cur, n);
            break;
    }
}

// libspng's measure of a filtered row: each byte's distance from zero read
// as a signed byte.
std::int64_t Score(const std::uint8_t* p, std::size_t n) {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += p[i] < 128 ? p[i] : 256 - p[i];
    return sum;
}

}  // namespace

void FilterRow(const std::uint8_t* prev, const std::uint8_t* cur, std::size_t n, unsigned bpp,
               int filterChoice, std::uint8_t* out, std::uint8_t* spare) {
    const int choices = filterChoice & 0xF8;
    int only = -1;
    if (choices == 0) only = kNone;
    for (int t = 0; t < 5; ++t)
        if (choices == (8 << t)) only = t;
    // libspng gives up measuring rows past this (every sum counts as the
    // largest) and keeps them unfiltered.
    if (only < 0 && n > std::size_t(INT32_MAX / 128)) only = kNone;
    if (only >= 0) {
        out[0] = std::uint8_t(only);
        Filter(only, prev, cur, n, bpp, out + 1);
        return;
    }
    // Each candidate is made into `out` and kept only while it is the best;
    // the best so far lives beside it so that the winner is never made twice.
    std::uint8_t* best = nullptr;
    std::uint8_t* trial = out + 1;
    std::uint8_t* other = spare;
    std::int64_t bestScore = 0;
    int bestType = kNone;
    for (int t = 0; t < 5; ++t) {
        if (!(choices & (8 << t))) continue;
        Filter(t, prev, cur, n, bpp, trial);
        const std::int64_t s = Score(trial, n);
        // The first of equal sums wins, as in libspng.
        if (!best || s < bestScore) {
            bestScore = s;
            bestType = t;
            std::swap(trial, other);
            best = other;
        }
    }
    if (best != out + 1) std::memcpy(out + 1, best, n);
    out[0] = std::uint8_t(bestType);
}

namespace {

// A zlib deflate state, ended with its owner.
struct Deflater {
    z_stream z{};
    bool ready = false;
    bool Init(const DeflateSettings& s, int windowBits) {
        ready = deflateInit2(&z, s.level, Z_DEFLATED, windowBits, s.memLevel, s.strategy) == Z_OK;
        return ready;
    }
    ~Deflater() {
        if (ready) deflateEnd(&z);
    }
};

// Deflates n bytes with `flush`, appending the output to `out`.
bool DeflateInto(z_stream& z, const std::uint8_t* data, std::size_t n, int flush,
                 std::vector<std::uint8_t>& out) {
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(n);
    for (;;) {
        const std::size_t used = out.size();
        const std::size_t room = std::max<std::size_t>(deflateBound(&z, z.avail_in) + 64, 4096);
        out.resize(used + room);
        z.next_out = out.data() + used;
        z.avail_out = uInt(room);
        const int r = deflate(&z, flush);
        out.resize(used + (room - z.avail_out));
        if (r == Z_STREAM_END) return true;
        if (r != Z_OK && r != Z_BUF_ERROR) return false;
        if (z.avail_in == 0 && z.avail_out > 0) return true;
    }
}

// The two bytes zlib itself opens a stream with for these settings.
bool StreamHeader(const DeflateSettings& s, std::uint8_t header[2]) {
    Deflater d;
    if (!d.Init(s, s.windowBits)) return false;
    std::vector<std::uint8_t> out;
    if (!DeflateInto(d.z, nullptr, 0, Z_FINISH, out) || out.size() < 2) return false;
    header[0] = out[0];
    header[1] = out[1];
    return true;
}

}  // namespace

struct IdatEncoder::Impl {
    Impl(std::size_t rowBytes, std::int64_t height, unsigned bpp, const DeflateSettings& s,
         int threads, StreamOut out)
        : rowBytes(rowBytes),
          height(height),
          bpp(bpp),
          settings(s),
          threads(threads),
          out(std::move(out)) {}
    virtual ~Impl() = default;
    virtual std::uint8_t* NextRow() = 0;
    virtual bool RowDone() = 0;
    virtual bool Finish() = 0;

    const std::size_t rowBytes;
    const std::int64_t height;
    const unsigned bpp;
    const DeflateSettings settings;
    const int threads;
    StreamOut out;
    bool failed = false;
};

namespace {

// One stream on the calling thread, as libspng makes it.
struct SerialEncoder final : IdatEncoder::Impl {
    using Impl::Impl;

    bool Start() {
        try {
            prev.assign(rowBytes, 0);
            cur.assign(rowBytes, 0);
            filtered.resize(rowBytes + 1);
            spare.resize(rowBytes);
            packed.reserve(kSerialOut + rowBytes + 4096);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return d.Init(settings, settings.windowBits);
    }
    std::uint8_t* NextRow() override { return cur.data(); }
    bool RowDone() override {
        if (failed) return false;
        FilterRow(prev.data(), cur.data(), rowBytes, bpp, settings.filterChoice, filtered.data(),
                  spare.data());
        std::swap(prev, cur);
        return Put(filtered.data(), filtered.size(), Z_NO_FLUSH);
    }
    bool Finish() override {
        if (failed) return false;
        if (!Put(nullptr, 0, Z_FINISH)) return false;
        if (!packed.empty() && !out(packed.data(), packed.size())) return failed = true, false;
        packed.clear();
        return true;
    }
    bool Put(const std::uint8_t* data, std::size_t n, int flush) {
        if (!DeflateInto(d.z, data, n, flush, packed)) return failed = true, false;
        if (packed.size() >= kSerialOut) {
            if (!out(packed.data(), packed.size())) return failed = true, false;
            packed.clear();
        }
        return true;
    }

    Deflater d;
    std::vector<std::uint8_t> prev, cur, filtered, spare, packed;
};

// Bands of rows deflated on worker threads and joined in order.
struct ParallelEncoder final : IdatEncoder::Impl {
    struct Band {
        // `history` rows before the band's own (the raw rows its dictionary
        // is filtered from, and the row above the first of them), then
        // the band's rows.
        std::vector<std::uint8_t> raw;
        std::int64_t firstRow = 0;
        int rows = 0;
        bool last = false;
        bool done = false;
        bool ok = false;
        std::vector<std::uint8_t> filtered, spare, packed;
        std::uint32_t adler = 1;
        std::size_t dataBytes = 0;
    };

    ParallelEncoder(std::size_t rowBytes, std::int64_t height, unsigned bpp,
                    const DeflateSettings& s, int threads, StreamOut out)
        : Impl(rowBytes, height, bpp, s, threads, std::move(out)) {
        const std::size_t filteredRow = rowBytes + 1;
        window = std::size_t(1) << std::clamp(s.windowBits, 8, 15);
        history = int((window + filteredRow - 1) / filteredRow) + 1;
        bandRows = int(std::max<std::size_t>(1, (kBandBytes + filteredRow - 1) / filteredRow));
    }

    ~ParallelEncoder() override {
        {
            std::lock_guard<std::mutex> lock(m);
            stopping = true;
        }
        work.notify_all();
        for (auto& t : workers) t.join();
    }

    bool Start() {
        if (!StreamHeader(settings, header)) return false;
        try {
            for (int i = 0; i < threads; ++i) workers.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    std::uint8_t* NextRow() override {
        if (!current) {
            current = TakeBand();
            if (!current) return scratch();
            current->firstRow = rowsGiven;
            current->rows = 0;
            current->done = false;
            current->last = false;
            if (rowsGiven == 0) std::fill(current->raw.begin(), current->raw.end(), 0);
        }
        return current->raw.data() + std::size_t(history + current->rows) * rowBytes;
    }

    bool RowDone() override {
        if (failed || !current) return false;
        ++current->rows;
        ++rowsGiven;
        if (current->rows < bandRows && rowsGiven < height) return true;
        return Submit();
    }

    bool Finish() override {
        if (failed) return false;
        if (current && current->rows > 0 && !Submit()) return false;
        while (!inFlight.empty())
            if (!WriteHead()) return false;
        std::uint8_t tail[4] = {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16),
                                std::uint8_t(adler >> 8), std::uint8_t(adler)};
        if (!out(tail, 4)) return failed = true, false;
        return true;
    }

  private:
    // Room for rows that will never be used, once the stream has failed.
    std::uint8_t* scratch() {
        lost.resize(rowBytes);
        return lost.data();
    }

    std::unique_ptr<Band> TakeBand() {
        // Few bands wait at once: what streams in stays small.
        while (int(inFlight.size()) >= 2 * threads)
            if (!WriteHead()) return nullptr;
        std::unique_ptr<Band> b;
        if (!spares.empty()) {
            b = std::move(spares.back());
            spares.pop_back();
            return b;
        }
        try {
            b = std::make_unique<Band>();
            b->raw.resize(std::size_t(history + bandRows) * rowBytes);
        } catch (const std::bad_alloc&) {
            failed = true;
            return nullptr;
        }
        return b;
    }

    bool Submit() {
        Band* b = current.get();
        b->last = rowsGiven >= height;
        // The next band's history is this band's last rows (with those
        // before it where the band is short).
        std::unique_ptr<Band> next;
        if (!b->last) {
            next = TakeBand();
            if (!next) return false;
            const std::size_t keep = std::size_t(history) * rowBytes;
            const std::size_t end = std::size_t(history + b->rows) * rowBytes;
            std::memcpy(next->raw.data(), b->raw.data() + end - keep, keep);
            next->firstRow = rowsGiven;
            next->rows = 0;
            next->done = false;
            next->last = false;
        }
        {
            std::lock_guard<std::mutex> lock(m);
            queue.push_back(b);
            inFlight.push_back(std::move(current));
        }
        work.notify_one();
        current = std::move(next);
        return true;
    }

    // Waits for the oldest band and hands its bytes on.
    bool WriteHead() {
        std::unique_ptr<Band> b;
        {
            std::unique_lock<std::mutex> lock(m);
            finished.wait(lock, [&] { return inFlight.front()->done; });
            b = std::move(inFlight.front());
            inFlight.pop_front();
        }
        if (!b->ok) return failed = true, false;
        if (!headerWritten) {
            if (!out(header, 2)) return failed = true, false;
            headerWritten = true;
        }
        if (!b->packed.empty() && !out(b->packed.data(), b->packed.size()))
            return failed = true, false;
        adler = adler32_combine(adler, b->adler, z_off_t(b->dataBytes));
        b->packed.clear();
        spares.push_back(std::move(b));
        return true;
    }

    void Work() {
        Deflater d;
        bool ready = false;
        for (;;) {
            Band* b;
            {
                std::unique_lock<std::mutex> lock(m);
                work.wait(lock, [&] { return stopping || !queue.empty(); });
                // A stopped stream's bands are dropped unmade.
                if (stopping || queue.empty()) return;
                b = queue.front();
                queue.pop_front();
            }
            if (!ready) ready = d.Init(settings, -settings.windowBits);
            const bool ok = ready && Deflate(d.z, *b);
            {
                std::lock_guard<std::mutex> lock(m);
                b->ok = ok;
                b->done = true;
            }
            finished.notify_all();
        }
    }

    bool Deflate(z_stream& z, Band& b) const {
        const std::size_t filteredRow = rowBytes + 1;
        // Rows of the history that are picture rows; the row above the
        // first of them is a real row or, at the top, the zeros libspng
        // filters the first row against.
        const int real = int(std::min<std::int64_t>(history - 1, b.firstRow));
        const int rows = real + b.rows;
        try {
            b.filtered.resize(std::size_t(rows) * filteredRow);
            b.spare.resize(rowBytes);
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (int i = 0; i < rows; ++i) {
            const std::size_t at = std::size_t(history - real + i);
            FilterRow(b.raw.data() + (at - 1) * rowBytes, b.raw.data() + at * rowBytes, rowBytes,
                      bpp, settings.filterChoice, b.filtered.data() + std::size_t(i) * filteredRow,
                      b.spare.data());
        }
        const std::size_t dictBytes = std::min(window, std::size_t(real) * filteredRow);
        const std::uint8_t* data = b.filtered.data() + std::size_t(real) * filteredRow;
        b.dataBytes = std::size_t(b.rows) * filteredRow;
        if (deflateReset(&z) != Z_OK) return false;
        if (dictBytes > 0 && deflateSetDictionary(&z, data - dictBytes, uInt(dictBytes)) != Z_OK)
            return false;
        b.packed.clear();
        try {
            if (!DeflateInto(z, data, b.dataBytes, b.last ? Z_FINISH : Z_SYNC_FLUSH, b.packed))
                return false;
        } catch (const std::bad_alloc&) {
            return false;
        }
        b.adler = std::uint32_t(adler32(1, data, uInt(b.dataBytes)));
        return true;
    }

    std::size_t window = 32768;
    int history = 2;
    int bandRows = 1;
    std::uint8_t header[2] = {0x78, 0x9C};
    bool headerWritten = false;
    std::uint32_t adler = 1;
    std::int64_t rowsGiven = 0;
    std::unique_ptr<Band> current;
    std::vector<std::unique_ptr<Band>> spares;
    std::deque<std::unique_ptr<Band>> inFlight;
    std::vector<std::uint8_t> lost;

    std::mutex m;
    std::condition_variable work, finished;
    std::deque<Band*> queue;
    bool stopping = false;
    std::vector<std::thread> workers;
};

}  // namespace

IdatEncoder::IdatEncoder(std::size_t rowBytes, std::int64_t height, unsigned bpp,
                         const DeflateSettings& settings, int threads, StreamOut out) {
    threads = std::max(threads, 1);
    // A picture of one band gains nothing from threads, and its stream is
    // then the serial one.
    const std::size_t filtered = (rowBytes + 1) * std::size_t(std::max<std::int64_t>(height, 0));
    if (threads > 1 && filtered > kBandBytes) {
        auto p = std::make_unique<ParallelEncoder>(rowBytes, height, bpp, settings, threads,
                                                   std::move(out));
        if (!p->Start()) p->failed = true;
        impl_ = std::move(p);
    } else {
        auto s =
            std::make_unique<SerialEncoder>(rowBytes, height, bpp, settings, 1, std::move(out));
        if (!s->Start()) s->failed = true;
        impl_ = std::move(s);
    }
}

IdatEncoder::~IdatEncoder() = default;

std::uint8_t* IdatEncoder::NextRow() { return impl_->NextRow(); }
bool IdatEncoder::RowDone() { return !impl_->failed && impl_->RowDone(); }
bool IdatEncoder::Finish() { return !impl_->failed && impl_->Finish(); }

}  // namespace formats::png
