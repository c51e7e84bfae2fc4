/*
 * Turns a raw metadata record into the short texts and numbers a person reads of a photo.
 * Summarize fills a PhotoSummary from three independent sources: the ICC profile, parsed here by
 * hand, and the EXIF block and XMP packet, decoded by exiv2. A source that is missing or cannot be
 * decoded leaves its fields at their defaults, and the text functions below take an empty string,
 * a zero or an unset position as nothing to show. They work on the summary alone and never go back
 * to the record.
 */
#include "formats/metadata/summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exiv2/exiv2.hpp>

#include "formats/metadata/metadata_store.h"

namespace formats {

namespace {

// Each high byte is widened before its shift: as a plain int, a byte of 0x80 or more shifted by 24
// would run into the sign bit.
std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// UTF-16BE to UTF-8, stopping at the first zero.
std::string Utf8Of(const std::uint8_t* p, std::size_t units) {
    std::string out;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t c = std::uint32_t(p[2 * i]) << 8 | p[2 * i + 1];
        if (c == 0) break;
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
        // test of i + 1 keeps the low half's read inside the text, and the extra ++i skips that
        // half.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
            const std::uint32_t lo = std::uint32_t(p[2 * i + 2]) << 8 | p[2 * i + 3];
            if (lo >= 0xDC00 && lo < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            // Two bytes, five bits and then six: 0xE9 becomes C3 A9.
            out.push_back(char(0xC0 | c >> 6));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | c >> 12));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | c >> 18));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// A missing key and a blank value both come back empty, so callers need only one test. Padding is
// cut at the end only.
std::string Text(const Exiv2::ExifData& ed, const char* key) {
    auto it = ed.findKey(Exiv2::ExifKey(key));
    if (it == ed.end()) return {};
    std::string s = it->toString();
    while (!s.empty() && (s.back() == '\0' || s.back() == ' ')) s.pop_back();
    return s;
}

// Reads value n of the tag. On a missing key or too few values v is left untouched, so a caller's
// default survives.
bool Number(const Exiv2::ExifData& ed, const char* key, double& v, long n = 0) {
    auto it = ed.findKey(Exiv2::ExifKey(key));
    if (it == ed.end() || it->count() <= n) return false;
    v = double(it->toFloat(n));
    return v == v;  // not NaN
}

// Degrees, minutes and seconds must all be there: 35, 40, 52.45 gives 35 + 0.666667 + 0.014569 =
// 35.681236. The value turns negative only when the reference starts with the given letter;
// without a reference it stays positive.
std::optional<double> Degrees(const Exiv2::ExifData& ed, const char* key, const char* refKey,
                              char negative) {
    double d, m, s;
    if (!Number(ed, key, d, 0) || !Number(ed, key, m, 1) || !Number(ed, key, s, 2)) return {};
    double v = d + m / 60 + s / 3600;
    const std::string ref = Text(ed, refKey);
    if (!ref.empty() && ref[0] == negative) v = -v;
    return v;
}

}  // namespace

std::string IccDescription(const std::vector<std::uint8_t>& icc) {
    const std::size_t n = icc.size();
    // 128 bytes of header and the 4-byte tag count; the 12-byte table entries start at 132.
    if (n < 132) return {};
    const std::uint8_t* p = icc.data();
    const std::uint32_t count = Be32(p + 128);
    // Dividing the room left, rather than multiplying the count, cannot overflow, and it keeps
    // every entry read in the loop inside the profile.
    if (count > (n - 132) / 12) return {};
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = p + 132 + 12 * std::size_t(i);
        if (std::memcmp(e, "desc", 4) != 0) continue;
        const std::uint32_t at = Be32(e + 4), size = Be32(e + 8);
        // The order matters: at > n is ruled out first, so n - at cannot wrap. Twelve bytes cover
        // the type, the reserved word and the length read next.
        if (at > n || size > n - at || size < 12) return {};
        const std::uint8_t* t = p + at;
        if (std::memcmp(t, "desc", 4) == 0) {
            const std::uint32_t len = Be32(t + 8);
            // The length comes from the file, so it is held against what remains of the tag after
            // its 12 leading bytes.
            if (len == 0 || len > size - 12) return {};
            std::string s(reinterpret_cast<const char*>(t + 12), len);
            const std::size_t z = s.find('\0');
            if (z != std::string::npos) s.resize(z);
            return s;
        }
        if (std::memcmp(t, "mluc", 4) == 0 && size >= 16) {
            const std::uint32_t records = Be32(t + 8), recordSize = Be32(t + 12);
            // The product is taken in 64 bits, as two 32-bit factors could wrap to a small number
            // and pass. Afterwards every record lies inside the tag.
            if (records == 0 || recordSize < 12 || std::uint64_t(records) * recordSize > size - 16)
                return {};
            // The first record; English where there is one.
            std::uint32_t pick = 0;
            for (std::uint32_t r = 0; r < records; ++r)
                if (std::memcmp(t + 16 + std::size_t(r) * recordSize, "en", 2) == 0) {
                    pick = r;
                    break;
                }
            const std::uint8_t* rec = t + 16 + std::size_t(pick) * recordSize;
            const std::uint32_t len = Be32(rec + 4), off = Be32(rec + 8);
            // The text's offset counts from the start of the tag, not from the record; its length
            // is in bytes, hence the halving into UTF-16 units.
            if (off > size || len > size - off) return {};
            return Utf8Of(t + off, len / 2);
        }
        return {};
    }
    return {};
}

PhotoSummary Summarize(const image::Metadata& md) {
    InitMetadataLibrary();
    PhotoSummary s;
    s.resolution = md.resolution;
    s.profile = IccDescription(md.icc);
    if (!md.exif.empty()) {
        // Fields read before an exception keep their values, and the XMP part below still runs.
        try {
            Exiv2::ExifData ed;
            Exiv2::ExifParser::decode(ed, md.exif.data(), std::uint32_t(md.exif.size()));
            s.dateTaken = Text(ed, "Exif.Photo.DateTimeOriginal");
            s.make = Text(ed, "Exif.Image.Make");
            s.model = Text(ed, "Exif.Image.Model");
            s.lens = Text(ed, "Exif.Photo.LensModel");
            auto t = ed.findKey(Exiv2::ExifKey("Exif.Photo.ExposureTime"));
            if (t != ed.end() && t->count() > 0) {
                // Widened: a file may hold any 32-bit pair, and rounding adds to it.
                const Exiv2::Rational q = t->toRational(0);
                const std::int64_t num = q.first, den = q.second;
                // Both must be positive, which also rules out a division by zero. 10/2500 is under
                // a second and becomes "1/250", as (2500 + 5) / 10 = 250; 2/1 becomes "2", and 5/2
                // stays "5/2". Adding half of num rounds to the nearest whole denominator.
                if (den > 0 && num > 0)
                    s.exposureTime =
                        num == 1 || num >= den
                            ? (num % den == 0 ? std::to_string(num / den)
                                              : std::to_string(num) + "/" + std::to_string(den))
                            : "1/" + std::to_string((den + num / 2) / num);
            }
            Number(ed, "Exif.Photo.FNumber", s.fNumber);
            double iso = 0;
            // A converted double out of int's range is undefined; no camera reaches it.
            if (Number(ed, "Exif.Photo.ISOSpeedRatings", iso) && iso >= 0 && iso <= 1e9)
                s.iso = int(iso);
            Number(ed, "Exif.Photo.FocalLength", s.focalLength);
            s.latitude =
                Degrees(ed, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'S');
            s.longitude =
                Degrees(ed, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", 'W');
            // Half a position is no position: both are kept or neither.
            if (!s.latitude || !s.longitude) s.latitude = s.longitude = std::nullopt;
        } catch (const std::exception&) {
        }
    }
    if (!md.xmp.empty()) {
        InitMetadataLibrary();
        try {
            Exiv2::XmpData xd;
            if (Exiv2::XmpParser::decode(xd, md.xmp) == 0) {
                auto it = xd.findKey(Exiv2::XmpKey("Xmp.xmp.Rating"));
                if (it != xd.end()) {
                    // Clamped while still a long, so that the narrowing to int cannot change the
                    // value; a rating of 99 becomes 5.
                    s.rating = int(std::clamp<long>(it->toLong(), -1, 5));
                    s.hasRating = true;
                }
            }
        } catch (const std::exception&) {
        }
    }
    return s;
}

std::string PlainNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", v);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// rfind from position 0 matches only at the start, so the make is dropped just when the model
// begins with it. With no model the make stands alone, without a trailing space.
std::string CameraText(const PhotoSummary& s) {
    if (s.make.empty() || s.model.rfind(s.make, 0) == 0) return s.model;
    return s.make + (s.model.empty() ? "" : " " + s.model);
}

std::string ExposureText(const PhotoSummary& s) {
    std::string e;
    // The separator goes before a part only when something is already there, so absent values
    // leave no stray comma.
    auto add = [&e](const std::string& part) { e += (e.empty() ? "" : ", ") + part; };
    if (!s.exposureTime.empty()) add(s.exposureTime + " s");
    if (s.fNumber > 0) add("f/" + PlainNumber(s.fNumber));
    if (s.iso > 0) add("ISO " + std::to_string(s.iso));
    if (s.focalLength > 0) add(PlainNumber(s.focalLength) + " mm");
    return e;
}

// The sign moves into the letter: -33.5 reads "33.5 S". Zero counts as north or east.
std::string GpsText(const PhotoSummary& s) {
    if (!s.latitude || !s.longitude) return {};
    return PlainNumber(std::fabs(*s.latitude)) + (*s.latitude < 0 ? " S, " : " N, ") +
           PlainNumber(std::fabs(*s.longitude)) + (*s.longitude < 0 ? " W" : " E");
}

}  // namespace formats
