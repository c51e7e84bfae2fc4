// Helpers of the TIFF tests: a small TIFF builder for hand-made files (the
// classes and faults no tool writes), a PNM reader for the reference decodes
// and the γ table the RGB classes go through.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tifftest {

using Bytes = std::vector<std::uint8_t>;

// Gray input is spread to three equal samples on reading, so a test can index rgb as 3 * (y *
// width + x) whatever the file held.
struct Pnm {
    int width = 0, height = 0;
    Bytes rgb;  // 3 bytes per pixel, rows from the top
};

// P5 or P6 with maxval 255.
inline bool ReadPnm(const std::string& path, Pnm& out) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    // The fields of out are filled while the header is being parsed, so they mean something only
    // after a return of true. A header comment makes the number extraction fail and so refuses the
    // file.
    if (!(f >> magic >> out.width >> out.height >> maxval) || maxval != 255) return false;
    // Exactly one whitespace byte separates maxval from the samples. Without this get() every
    // sample would be shifted by one byte and the last read would come up short.
    f.get();
    int channels = magic == "P6" ? 3 : magic == "P5" ? 1 : 0;
    if (!channels) return false;
    Bytes raw(std::size_t(out.width) * out.height * channels);
    if (!f.read(reinterpret_cast<char*>(raw.data()), std::streamsize(raw.size()))) return false;
    out.rgb.resize(std::size_t(out.width) * out.height * 3);
    for (std::size_t i = 0; i < std::size_t(out.width) * out.height; ++i)
        for (int c = 0; c < 3; ++c)
            out.rgb[3 * i + c] = raw[i * channels + (channels == 3 ? c : 0)];
    return true;
}

inline Bytes ReadBytes(const std::string& path) {
    // A file that cannot be opened gives an empty vector, the same as a file of no bytes, so
    // comparisons against known content fail in both cases.
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

inline void WriteBytes(const std::string& path, const Bytes& b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The RGB classes' table: 8 bits to 16 with γ 2.2 and back.
inline std::vector<int> Gamma() {
    // Entry 0 has to stay 0 and is left out of the loop: the 0.5 added to lin would lift it to 1.
    // The same term moves the dark end, for example 1 gives lin of about 0.83, then 255 * (0.83 /
    // 65535)^(1/2.2) of about 1.52, which rounds to 2. At the top 255 stays 255.
    std::vector<int> t(256, 0);
    for (int i = 1; i < 256; ++i) {
        double lin = 0.5 + 65535.0 * std::pow(i / 255.0, 2.2);
        t[i] = std::min(255, int(std::floor(255.0 * std::pow(lin / 65535.0, 1 / 2.2) + 0.5)));
    }
    return t;
}

// Builds a one-directory TIFF. Values that do not fit into their entry go
// after the directory; strips after them (or at `stripAt` when given).
class Builder {
  public:
    // The flag picks the byte order of the header, the directory and all numbers packed by Put16
    // and Put32. Bytes handed to Raw and Strip are copied as they are, so the test must supply
    // them in the right order.
    explicit Builder(bool big = false) : big_(big) {}

    // Values are taken as 32 bits but stored as 16, so anything above 65535 keeps only its low
    // half.
    Builder& Short(std::uint16_t tag, std::vector<std::uint32_t> v) { return Num(tag, 3, v); }
    Builder& Long(std::uint16_t tag, std::vector<std::uint32_t> v) { return Num(tag, 4, v); }
    Builder& Rational(std::uint16_t tag, std::uint32_t num, std::uint32_t den) {
        Bytes b;
        Put32(b, num);
        Put32(b, den);
        return Raw(tag, 5, 1, b);
    }
    // A tag given again replaces the earlier value.
    Builder& Raw(std::uint16_t tag, std::uint16_t type, std::uint32_t count, Bytes bytes) {
        // The count goes into the entry as given and is not compared with the size of the bytes,
        // which lets a test write a directory that disagrees with its data.
        Drop(tag);
        entries_.push_back({tag, type, count, std::move(bytes)});
        return *this;
    }
    // Strip data; StripOffsets and StripByteCounts (LONG) are added unless
    // the test gave its own.
    Builder& Strip(Bytes b) {
        strips_.push_back(std::move(b));
        return *this;
    }
    Builder& StripAt(std::uint32_t at) {
        // Zero stands for no fixed position. The value can only push the strips further back; one
        // that lies before the end of the directory and its values changes nothing.
        stripAt_ = at;
        return *this;
    }
    Builder& NoByteCounts() {
        noCounts_ = true;
        return *this;
    }

    Bytes Build() const {
        std::vector<E> es = entries_;
        auto has = [&](std::uint16_t t) {
            return std::any_of(es.begin(), es.end(), [&](const E& e) { return e.tag == t; });
        };
        // Tag 273 alone decides: once a test supplies it, neither automatic strip entry is added,
        // but the strip data is still appended.
        bool ownOffsets = has(273);
        // TIFF wants directory entries in ascending tag order, while tests may add them in any
        // order. Sorting a copy keeps Build const and repeatable.
        std::stable_sort(es.begin(), es.end(),
                         [](const E& a, const E& b) { return a.tag < b.tag; });
        // Two passes: the first finds where the strips go.
        std::uint32_t firstStrip = 0;
        Bytes out;
        // The first pass writes offsets counted from 0. They are wrong but take the same room, so
        // the file has its final layout and firstStrip is right for the second pass. Two little
        // strips of 10 and 5 bytes with no other entry give 38 bytes of header and directory plus
        // 16 of values, so the offsets become 54 and 64.
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<E> all = es;
            if (!ownOffsets && !strips_.empty()) {
                std::vector<std::uint32_t> offs, counts;
                std::uint32_t at = firstStrip;
                for (const Bytes& s : strips_) {
                    offs.push_back(at);
                    counts.push_back(std::uint32_t(s.size()));
                    at += std::uint32_t(s.size());
                }
                all.push_back(NumEntry(273, 4, offs));
                if (!noCounts_) all.push_back(NumEntry(279, 4, counts));
                std::stable_sort(all.begin(), all.end(),
                                 [](const E& a, const E& b) { return a.tag < b.tag; });
            }
            out.clear();
            out.push_back(big_ ? 'M' : 'I');
            out.push_back(big_ ? 'M' : 'I');
            Put16(out, 42);
            Put32(out, 8);
            Put16(out, std::uint16_t(all.size()));
            // Header of 8 bytes, entry count of 2, 12 per entry and 4 for the offset of the next
            // directory.
            std::uint32_t valuesAt = std::uint32_t(8 + 2 + 12 * all.size() + 4);
            Bytes values;
            for (const E& e : all) {
                Put16(out, e.tag);
                Put16(out, e.type);
                Put32(out, e.count);
                if (e.bytes.size() <= 4) {
                    Bytes v = e.bytes;
                    // A value of up to four bytes sits in the entry itself, at the left of the
                    // field in either byte order: a big-endian SHORT 3 becomes 00 03 00 00.
                    v.resize(4, 0);
                    out.insert(out.end(), v.begin(), v.end());
                } else {
                    Put32(out, valuesAt + std::uint32_t(values.size()));
                    values.insert(values.end(), e.bytes.begin(), e.bytes.end());
                    // The pad byte keeps the next value on an even offset, as TIFF asks; it is not
                    // part of the entry's count.
                    if (values.size() & 1) values.push_back(0);
                }
            }
            Put32(out, 0);
            out.insert(out.end(), values.begin(), values.end());
            if (stripAt_ && out.size() < stripAt_) out.resize(stripAt_, 0);
            firstStrip = std::uint32_t(out.size());
            for (const Bytes& s : strips_) out.insert(out.end(), s.begin(), s.end());
        }
        return out;
    }

  private:
    struct E {
        std::uint16_t tag, type;
        std::uint32_t count;
        Bytes bytes;
    };
    // The count is in values, not bytes. Type 3 packs 16 bits each; any other type passed here is
    // packed as 32 bits.
    E NumEntry(std::uint16_t tag, std::uint16_t type, const std::vector<std::uint32_t>& v) const {
        Bytes b;
        for (std::uint32_t x : v) {
            if (type == 3)
                Put16(b, std::uint16_t(x));
            else
                Put32(b, x);
        }
        return {tag, type, std::uint32_t(v.size()), b};
    }
    void Drop(std::uint16_t tag) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [&](const E& e) { return e.tag == tag; }),
                       entries_.end());
    }
    Builder& Num(std::uint16_t tag, std::uint16_t type, const std::vector<std::uint32_t>& v) {
        Drop(tag);
        entries_.push_back(NumEntry(tag, type, v));
        return *this;
    }
    void Put16(Bytes& b, std::uint16_t v) const {
        if (big_)
            b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
        else
            b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    }
    void Put32(Bytes& b, std::uint32_t v) const {
        if (big_) {
            Put16(b, std::uint16_t(v >> 16));
            Put16(b, std::uint16_t(v));
        } else {
            Put16(b, std::uint16_t(v));
            Put16(b, std::uint16_t(v >> 16));
        }
    }

    bool big_;
    std::vector<E> entries_;
    std::vector<Bytes> strips_;
    std::uint32_t stripAt_ = 0;
    bool noCounts_ = false;
};

// LZW codes packed most significant bit first at a fixed width.
inline Bytes PackCodes(const std::vector<int>& codes, int width) {
    Bytes out;
    // The low n bits of acc are still to be written; older bits drift upwards and are cut off by
    // the cast. Each code must fit into width, or it would spill into its predecessor. Codes 256
    // and 257 at width 9 give 80 40 40, the last byte holding two bits and six zeros of padding.
    std::uint32_t acc = 0;
    int n = 0;
    for (int c : codes) {
        acc = (acc << width) | std::uint32_t(c);
        n += width;
        while (n >= 8) {
            out.push_back(std::uint8_t(acc >> (n - 8)));
            n -= 8;
        }
    }
    if (n) out.push_back(std::uint8_t(acc << (8 - n)));
    return out;
}

}  // namespace tifftest
