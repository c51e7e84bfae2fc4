#include "formats/heif_grid.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace formats {

namespace {

// The 'meta' box holds item names, locations and small item data; real ones
// are a few kilobytes. One larger than this is not read into memory.
constexpr std::uint64_t kMaxMetaBytes = 16u << 20;
// Top-level boxes before 'meta' ('ftyp', perhaps a few free ones).
constexpr int kMaxTopLevelBoxes = 64;

// Big-endian fields of a byte span; a read past its end marks it bad and
// gives 0, so that the parser needs one check at the end of each step.
class Span {
  public:
    Span(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    std::uint64_t Uint(int bytes) {
        if (bytes < 0 || std::size_t(bytes) > n_ - at_ || at_ > n_) {
            bad_ = true;
            at_ = n_;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | p_[at_++];
        return v;
    }
    void Skip(std::size_t n) {
        if (n > n_ - at_) {
            bad_ = true;
            at_ = n_;
        } else {
            at_ += n;
        }
    }
    std::size_t left() const { return n_ - at_; }
    std::size_t at() const { return at_; }
    const std::uint8_t* here() const { return p_ + at_; }
    bool bad() const { return bad_; }

  private:
    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t at_ = 0;
    bool bad_ = false;
};

struct Box {
    std::string_view type;
    const std::uint8_t* body = nullptr;  // after the header
    std::size_t size = 0;                // of the body
};

// The boxes one after another in a span; false on a box that overruns it.
bool Children(Span s, std::vector<Box>& out) {
    while (s.left() >= 8) {
        std::uint64_t size = s.Uint(4);
        const char* type = reinterpret_cast<const char*>(s.here());
        s.Skip(4);
        std::size_t header = 8;
        if (size == 1) {
            size = s.Uint(8);
            header = 16;
        } else if (size == 0) {
            size = s.left() + header;
        }
        if (s.bad() || size < header || size - header > s.left()) return false;
        out.push_back(Box{std::string_view(type, 4), s.here(), std::size_t(size - header)});
        s.Skip(std::size_t(size - header));
    }
    return true;
}

const Box* Find(const std::vector<Box>& boxes, std::string_view type) {
    for (const Box& b : boxes)
        if (b.type == type) return &b;
    return nullptr;
}

struct Extent {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};
struct Location {
    int method = 0;  // 0: file offset, 1: inside 'idat', 2: another item
    std::vector<Extent> extents;
};

bool FindLocation(const Box& iloc, std::uint32_t item, Location& found) {
    Span s(iloc.body, iloc.size);
    const int version = int(s.Uint(1));
    s.Skip(3);
    const int sizes = int(s.Uint(1));
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15;
    const int more = int(s.Uint(1));
    const int baseSize = more >> 4, indexSize = version >= 1 ? more & 15 : 0;
    if (version > 2) return false;
    const std::uint64_t count = s.Uint(version < 2 ? 2 : 4);
    for (std::uint64_t k = 0; k < count && !s.bad(); ++k) {
        const std::uint64_t id = s.Uint(version < 2 ? 2 : 4);
        Location loc;
        if (version >= 1) loc.method = int(s.Uint(2) & 15);
        s.Skip(2);  // data reference
        const std::uint64_t base = s.Uint(baseSize);
        const std::uint64_t extents = s.Uint(2);
        for (std::uint64_t e = 0; e < extents && !s.bad(); ++e) {
            s.Uint(indexSize);
            Extent x;
            x.offset = base + s.Uint(offsetSize);
            x.length = s.Uint(lengthSize);
            loc.extents.push_back(x);
        }
        if (!s.bad() && id == item) {
            found = std::move(loc);
            return true;
        }
    }
    return false;
}

bool IsGridItem(const Box& iinf, std::uint32_t item, bool& known) {
    Span s(iinf.body, iinf.size);
    const int version = int(s.Uint(1));
    s.Skip(3);
    s.Skip(version == 0 ? 2 : 4);  // entry count: the boxes say it
    std::vector<Box> entries;
    if (s.bad() || !Children(Span(s.here(), s.left()), entries)) return false;
    for (const Box& b : entries) {
        if (b.type != "infe") continue;
        Span e(b.body, b.size);
        const int v = int(e.Uint(1));
        e.Skip(3);
        if (v < 2) continue;  // old entries name no item type
        const std::uint64_t id = e.Uint(v == 2 ? 2 : 4);
        e.Skip(2);  // protection index
        if (e.left() < 4 || e.bad() || id != item) continue;
        known = true;
        return std::memcmp(e.here(), "grid", 4) == 0;
    }
    return false;
}

}  // namespace

HeifGrid FindHeifPrimaryGrid(const ReadAt& read, std::uint64_t fileSize) {
    HeifGrid out;
    // Find 'meta' among the top-level boxes.
    std::uint64_t at = 0;
    std::uint64_t metaAt = 0, metaSize = 0;
    for (int n = 0; n < kMaxTopLevelBoxes && at + 8 <= fileSize; ++n) {
        std::uint8_t h[16];
        const std::size_t got = read(at, sizeof h, h);
        if (got < 8) return out;
        Span s(h, got);
        std::uint64_t size = s.Uint(4);
        const bool isMeta = std::memcmp(h + 4, "meta", 4) == 0;
        s.Skip(4);
        std::uint64_t header = 8;
        if (size == 1) {
            size = s.Uint(8);
            header = 16;
        } else if (size == 0) {
            size = fileSize - at;
        }
        if (s.bad() || size < header || size > fileSize - at) return out;
        if (isMeta) {
            metaAt = at + header;
            metaSize = size - header;
            break;
        }
        at += size;
    }
    if (metaSize < 4 || metaSize > kMaxMetaBytes) return out;
    std::vector<std::uint8_t> meta(metaSize);
    if (read(metaAt, meta.size(), meta.data()) != meta.size()) return out;

    std::vector<Box> boxes;
    if (!Children(Span(meta.data() + 4, meta.size() - 4), boxes)) return out;  // after version
    const Box* pitm = Find(boxes, "pitm");
    const Box* iinf = Find(boxes, "iinf");
    if (!pitm || !iinf) return out;
    Span p(pitm->body, pitm->size);
    const int pv = int(p.Uint(1));
    p.Skip(3);
    const std::uint32_t primary = std::uint32_t(p.Uint(pv == 0 ? 2 : 4));
    if (p.bad()) return out;
    bool known = false;
    if (!IsGridItem(*iinf, primary, known)) {
        if (known) out.kind = HeifGridKind::NotAGrid;
        return out;
    }

    // The grid's record: version, flags, rows − 1, columns − 1, then the
    // output width and height in 16 bits, or in 32 where flag 1 says so.
    const Box* iloc = Find(boxes, "iloc");
    Location loc;
    if (!iloc || !FindLocation(*iloc, primary, loc) || loc.method > 1) return out;
    const Box* idat = Find(boxes, "idat");
    std::uint8_t record[12] = {};
    std::size_t have = 0;
    for (const Extent& x : loc.extents) {
        if (have == sizeof record) break;
        std::uint64_t want = std::min<std::uint64_t>(x.length, sizeof record - have);
        // An extent of length 0 runs to the end of its data.
        if (x.length == 0) want = sizeof record - have;
        if (loc.method == 0) {
            have += read(x.offset, std::size_t(want), record + have);
        } else {
            if (!idat || x.offset >= idat->size) return out;
            want = std::min<std::uint64_t>(want, idat->size - x.offset);
            std::memcpy(record + have, idat->body + x.offset, std::size_t(want));
            have += std::size_t(want);
        }
    }
    Span g(record, have);
    g.Skip(1);
    const int fieldBytes = (g.Uint(1) & 1) ? 4 : 2;
    g.Skip(2);
    const std::uint64_t w = g.Uint(fieldBytes);
    const std::uint64_t h = g.Uint(fieldBytes);
    if (g.bad()) return out;
    out.kind = HeifGridKind::Grid;
    out.width = std::int64_t(w);
    out.height = std::int64_t(h);
    return out;
}

HeifGrid FindHeifPrimaryGrid(const std::uint8_t* data, std::size_t size) {
    return FindHeifPrimaryGrid(
        [&](std::uint64_t offset, std::size_t n, std::uint8_t* out) -> std::size_t {
            if (offset >= size) return 0;
            const std::size_t k = std::min<std::size_t>(n, std::size_t(size - offset));
            std::memcpy(out, data + offset, k);
            return k;
        },
        size);
}

}  // namespace formats
