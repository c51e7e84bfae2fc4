/*
 * Moves metadata between JPEG marker segments and the metadata record, in both directions. For
 * reading, JpegMetadataCollector::Add sorts each payload by marker and signature into buffers, and
 * Finish, called once after the last Add because it moves those buffers out, joins the pieces and
 * chooses the resolution. For writing, JpegMetadataSegments cuts the record into payloads that fit
 * a marker, and SpliceJpegSegments puts them into an encoded JPEG behind its JFIF header. Md5Hex
 * supplies the name that ties an extended XMP packet to its standard one.
 */
#include "formats/metadata/jpeg_markers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <exiv2/exiv2.hpp>

#include "formats/io.h"
#include "formats/metadata/exif_check.h"
#include "formats/metadata/metadata_store.h"
#include "platform/message.h"

namespace formats {

namespace {

constexpr char kExif[] = "Exif\0";  // with the second zero of the array: 6 bytes
constexpr std::size_t kExifLen = 6;
constexpr char kXmp[] = "http://ns.adobe.com/xap/1.0/";  // + its zero: 29 bytes
constexpr std::size_t kXmpLen = sizeof kXmp;
constexpr char kXmpExt[] = "http://ns.adobe.com/xmp/extension/";  // + zero: 35 bytes
constexpr std::size_t kXmpExtLen = sizeof kXmpExt;
constexpr char kIcc[] = "ICC_PROFILE";  // + zero: 12 bytes, then sequence and count
constexpr std::size_t kIccLen = sizeof kIcc;
constexpr char kPhotoshop[] = "Photoshop 3.0";  // + zero: 14 bytes
constexpr std::size_t kPhotoshopLen = sizeof kPhotoshop;
constexpr char kJfif[] = "JFIF";  // + zero
constexpr std::size_t kJfifLen = sizeof kJfif;

// The most a marker's payload may hold: its 16-bit length counts itself.
constexpr std::size_t kMaxPayload = 65533;
// XMP larger than this is an extended packet.
constexpr std::size_t kMaxStandardXmp = kMaxPayload - kXmpLen;
// Each extension piece also carries a 32-character GUID and two 4-byte numbers, the total length
// and its own offset, so 65533 - 35 - 40 = 65458 bytes of XMP remain.
constexpr std::size_t kExtChunk = kMaxPayload - kXmpExtLen - 32 - 8;
constexpr std::size_t kIccChunk = kMaxPayload - kIccLen - 2;
constexpr std::size_t kPhotoshopChunk = kMaxPayload - kPhotoshopLen;
// A file can hold a few megabytes of extended XMP; a crafted length field
// must not make a reader allocate gigabytes for it.
constexpr std::uint32_t kMaxExtendedXmp = 64u << 20;

// The size is tested before the bytes are compared, so a short payload is not read past its end.
// The callers' n includes the signature's closing zero, so a longer word with the same beginning
// does not match.
bool Starts(const std::uint8_t* data, std::size_t size, const char* prefix, std::size_t n) {
    return size >= n && std::memcmp(data, prefix, n) == 0;
}

std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void PutBe32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    v.push_back(std::uint8_t(x >> 24));
    v.push_back(std::uint8_t(x >> 16));
    v.push_back(std::uint8_t(x >> 8));
    v.push_back(std::uint8_t(x));
}

void Append(std::vector<std::uint8_t>& v, const char* s, std::size_t n) {
    v.insert(v.end(), reinterpret_cast<const std::uint8_t*>(s),
             reinterpret_cast<const std::uint8_t*>(s) + n);
}

// The GUID the standard packet names for its extension, or empty.
std::string ExtendedGuid(const std::string& xmp) {
    // The name is searched for as plain text, without parsing the XML. The offset 14 used below is
    // its length, and the search for the opening delimiter ends 40 characters from its start, so
    // that a distant quote is not taken for it.
    const std::size_t at = xmp.find("HasExtendedXMP");
    if (at == std::string::npos) return {};
    // Attribute form (="GUID") or element form (>GUID<).
    std::size_t i = at + 14;
    while (i < xmp.size() && i < at + 40 && xmp[i] != '"' && xmp[i] != '\'' && xmp[i] != '>') ++i;
    if (i >= xmp.size()) return {};
    ++i;
    std::string guid;
    while (i < xmp.size() && guid.size() < 32 && std::isxdigit(static_cast<unsigned char>(xmp[i])))
        guid.push_back(xmp[i++]);
    // Exactly 32 hex digits are required. The letters keep their case, as Finish looks the GUID up
    // by its exact text.
    return guid.size() == 32 ? guid : std::string();
}

// Both packets' properties in one, as the standard says a reader joins them.
std::string JoinXmp(const std::string& standard, const std::string& extension) {
    // Each failure from here on, whether a packet that does not parse or an exception, returns the
    // standard packet unchanged, so a bad extension costs only its own properties.
    InitMetadataLibrary();
    try {
        Exiv2::XmpData xd;
        if (Exiv2::XmpParser::decode(xd, standard) != 0) return standard;
        Exiv2::XmpData ext;
        if (Exiv2::XmpParser::decode(ext, extension) != 0) return standard;
        for (const auto& d : ext) xd.add(d);
        // The joined packet contains the extension's properties, so the pointer to an extension is
        // dropped; kept, it would name a packet that no longer stands apart.
        auto it = xd.findKey(Exiv2::XmpKey("Xmp.xmpNote.HasExtendedXMP"));
        if (it != xd.end()) xd.erase(it);
        std::string out;
        if (Exiv2::XmpParser::encode(out, xd, Exiv2::XmpParser::useCompactFormat) != 0)
            return standard;
        return out;
    } catch (const std::exception&) {
        return standard;
    }
}

void TooLarge(const std::string& path) {
    platform::ShowMessage(path + kMetadataTooLargeMessage, kIOErrorCaption,
                          platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

}  // namespace

void JpegMetadataCollector::Add(int marker, const std::uint8_t* data, std::size_t size) {
    if (!data) return;
    // After the 5-byte signature come two version bytes, the unit at 7 and the two densities at 8
    // and 10, high byte first: 0x01 0x2C is 300. The last of them ends at byte 11, hence the
    // minimum of 12.
    if (marker == 0xE0 && Starts(data, size, kJfif, kJfifLen) && size >= 12) {
        const int unit = data[7];
        const int x = data[8] << 8 | data[9], y = data[10] << 8 | data[11];
        // A plain 1:1 aspect says nothing a store should keep.
        if (x > 0 && y > 0 && (unit == 1 || unit == 2 || x != y)) {
            jfif_.x = x;
            jfif_.y = y;
            jfif_.unit = unit == 1   ? image::Resolution::Unit::Inch
                         : unit == 2 ? image::Resolution::Unit::Centimetre
                                     : image::Resolution::Unit::None;
        }
    } else if (marker == 0xE1 && Starts(data, size, kExif, kExifLen)) {
        // The first EXIF block wins and later ones are ignored; the same holds for the standard
        // XMP packet below.
        if (!haveExif_) exif_.assign(data + kExifLen, data + size);
        haveExif_ = true;
    } else if (marker == 0xE1 && Starts(data, size, kXmp, kXmpLen)) {
        if (!haveXmp_) xmp_.assign(reinterpret_cast<const char*>(data) + kXmpLen, size - kXmpLen);
        haveXmp_ = true;
    } else if (marker == 0xE1 && Starts(data, size, kXmpExt, kXmpExtLen) &&
               size >= kXmpExtLen + 40) {
        const std::string guid(reinterpret_cast<const char*>(data) + kXmpExtLen, 32);
        const std::uint32_t length = Be32(data + kXmpExtLen + 32);
        const std::uint32_t offset = Be32(data + kXmpExtLen + 36);
        const std::size_t n = size - kXmpExtLen - 40;
        // The offset is compared with the length before the subtraction, which would otherwise
        // wrap. With length 100 and offset 60, a piece of 50 bytes is dropped because only 40 fit.
        if (length == 0 || length > kMaxExtendedXmp || offset > length || length - offset < n)
            return;
        Extended& e = extended_[guid];
        // The first piece of a GUID sizes the buffers for the whole packet, so the others may come
        // in any order. A later piece that declares another length is ignored.
        if (e.bytes.empty()) {
            e.length = length;
            e.bytes.assign(length, 0);
            e.got.assign(length, false);
        }
        if (e.length != length) return;
        // Bytes are marked one by one, so repeated or overlapping pieces count once and the first
        // arrival stays. gotBytes therefore reaches length only when no gap is left.
        for (std::size_t i = 0; i < n; ++i)
            if (!e.got[offset + i]) {
                e.got[offset + i] = true;
                e.bytes[offset + i] = data[kXmpExtLen + 40 + i];
                ++e.gotBytes;
            }
    } else if (marker == 0xE2 && Starts(data, size, kIcc, kIccLen) && size >= kIccLen + 2) {
        const int seq = data[kIccLen], count = data[kIccLen + 1];
        // Pieces are numbered from 1 and must agree on their count. One bad or repeated number
        // spoils the profile for good: iccBroken_ is not reset here, and Finish then leaves md.icc
        // alone.
        if (seq < 1 || count < 1 || seq > count || (iccCount && count != iccCount) ||
            icc_.count(seq))
            iccBroken_ = true;
        iccCount = count;
        icc_[seq].assign(data + kIccLen + 2, data + size);
    } else if (marker == 0xED && Starts(data, size, kPhotoshop, kPhotoshopLen)) {
        // Payloads are joined in order of arrival without being parsed, since a resource may begin
        // in one segment and end in the next.
        photoshop_.insert(photoshop_.end(), data + kPhotoshopLen, data + size);
    }
}

void JpegMetadataCollector::Finish(image::Metadata& md, const std::string& path) {
    if (haveExif_) KeepExif(md, std::move(exif_), path);
    if (haveXmp_) {
        md.xmp = std::move(xmp_);
        const std::string guid = ExtendedGuid(md.xmp);
        auto it = guid.empty() ? extended_.end() : extended_.find(guid);
        // The extension is used only when complete; otherwise the standard packet stands alone.
        if (it != extended_.end() && it->second.gotBytes == it->second.length)
            md.xmp = JoinXmp(md.xmp, std::string(it->second.bytes.begin(), it->second.bytes.end()));
    }
    // Add accepted only distinct numbers from 1 to the count, so as many pieces as the count means
    // that none is missing.
    if (!iccBroken_ && iccCount > 0 && int(icc_.size()) == iccCount) {
        md.icc.clear();
        for (auto& [seq, bytes] : icc_) md.icc.insert(md.icc.end(), bytes.begin(), bytes.end());
    }
    if (!photoshop_.empty()) {
        md.iptc = std::move(photoshop_);
        md.iptcIsResources = true;
    }
    // A JFIF density with a real unit comes first, then the EXIF resolution, and a JFIF pair
    // without a unit, which gives only an aspect ratio, comes last. The empty branch is
    // deliberate: ExifResolution has already filled md.resolution in the condition.
    if (jfif_.Known() && jfif_.unit != image::Resolution::Unit::None)
        md.resolution = jfif_;
    else if (!md.exif.empty() && ExifResolution(md.exif.data(), md.exif.size(), md.resolution))
        ;
    else if (jfif_.Known())
        md.resolution = jfif_;
}

bool JfifDensity(const image::Resolution& r, int& unit, int& x, int& y) {
    if (!r.Known()) return false;
    const double rx = std::round(r.x), ry = std::round(r.y);
    if (rx < 1 || ry < 1 || rx > 65535 || ry > 65535) return false;
    unit = r.unit == image::Resolution::Unit::Inch         ? 1
           : r.unit == image::Resolution::Unit::Centimetre ? 2
                                                           : 0;
    x = int(rx);
    y = int(ry);
    return true;
}

// Builds the segments in the order EXIF, XMP, ICC, Photoshop resources. A part that cannot fit is
// left out while the others are still written, and a single warning at the end covers all
// omissions.
std::vector<JpegSegment> JpegMetadataSegments(const image::Metadata& md, const std::string& path) {
    std::vector<JpegSegment> out;
    bool tooLarge = false;
    if (!md.exif.empty()) {
        if (md.exif.size() + kExifLen > kMaxPayload) {
            tooLarge = true;
        } else {
            JpegSegment s{0xE1, {}};
            Append(s.payload, kExif, kExifLen);
            s.payload.insert(s.payload.end(), md.exif.begin(), md.exif.end());
            out.push_back(std::move(s));
        }
    }
    if (!md.xmp.empty()) {
        std::string standard = md.xmp;
        std::vector<JpegSegment> extension;
        if (md.xmp.size() > kMaxStandardXmp) {
            if (md.xmp.size() > kMaxExtendedXmp) {
                tooLarge = true;
                standard.clear();
            } else {
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(md.xmp.data());
                const std::string guid = Md5Hex(bytes, md.xmp.size());
                // The standard packet becomes a stub that holds only the GUID, and the whole
                // original packet travels as the extension. ExtendedGuid finds this attribute
                // again on reading.
                standard =
                    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                    "<rdf:Description rdf:about=\"\" "
                    "xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" xmpNote:HasExtendedXMP=\"" +
                    guid + "\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
                // 100000 bytes make two pieces, 65458 at offset 0 and 34542 at offset 65458. Each
                // repeats the full length, which Add compares between pieces.
                for (std::size_t at = 0; at < md.xmp.size(); at += kExtChunk) {
                    JpegSegment s{0xE1, {}};
                    Append(s.payload, kXmpExt, kXmpExtLen);
                    Append(s.payload, guid.data(), 32);
                    PutBe32(s.payload, std::uint32_t(md.xmp.size()));
                    PutBe32(s.payload, std::uint32_t(at));
                    const std::size_t n = std::min(kExtChunk, md.xmp.size() - at);
                    s.payload.insert(s.payload.end(), bytes + at, bytes + at + n);
                    extension.push_back(std::move(s));
                }
            }
        }
        // Empty here means the packet was too large even for an extension, so no XMP is written at
        // all.
        if (!standard.empty()) {
            JpegSegment s{0xE1, {}};
            Append(s.payload, kXmp, kXmpLen);
            Append(s.payload, standard.data(), standard.size());
            out.push_back(std::move(s));
        }
        for (auto& s : extension) out.push_back(std::move(s));
    }
    if (!md.icc.empty()) {
        // Rounds up: 65519 bytes need one segment, 65520 need two. Number and count are single
        // bytes, so more than 255 segments cannot be expressed.
        const std::size_t count = (md.icc.size() + kIccChunk - 1) / kIccChunk;
        if (count > 255) {
            tooLarge = true;
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                JpegSegment s{0xE2, {}};
                Append(s.payload, kIcc, kIccLen);
                s.payload.push_back(std::uint8_t(i + 1));
                s.payload.push_back(std::uint8_t(count));
                const std::size_t at = i * kIccChunk, n = std::min(kIccChunk, md.icc.size() - at);
                s.payload.insert(s.payload.end(), md.icc.begin() + long(at),
                                 md.icc.begin() + long(at + n));
                out.push_back(std::move(s));
            }
        }
    }
    if (!md.iptc.empty()) {
        std::vector<std::uint8_t> resources;
        if (md.iptcIsResources) {
            resources = md.iptc;
        } else {
            // Bare IPTC-IIM (from TIFF) becomes the resource that holds it.
            Append(resources, "8BIM\x04\x04\0\0", 8);
            // The size is that of the data alone. An odd length gets a padding byte that is not
            // counted: 5 bytes are stored as 6 with a size of 5.
            PutBe32(resources, std::uint32_t(md.iptc.size()));
            resources.insert(resources.end(), md.iptc.begin(), md.iptc.end());
            if (md.iptc.size() & 1) resources.push_back(0);
        }
        // Cuts fall wherever a segment is full, even inside a resource; Add's plain joining
        // restores them.
        for (std::size_t at = 0; at < resources.size(); at += kPhotoshopChunk) {
            JpegSegment s{0xED, {}};
            Append(s.payload, kPhotoshop, kPhotoshopLen);
            const std::size_t n = std::min(kPhotoshopChunk, resources.size() - at);
            s.payload.insert(s.payload.end(), resources.begin() + long(at),
                             resources.begin() + long(at + n));
            out.push_back(std::move(s));
        }
    }
    if (tooLarge) TooLarge(path);
    return out;
}

bool SpliceJpegSegments(std::vector<std::uint8_t>& jpeg, const std::vector<JpegSegment>& segments,
                        const image::Resolution& resolution) {
    // The start-of-image marker must come first; without it nothing is changed.
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return false;
    std::size_t at = 2;
    if (jpeg.size() >= 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0) {
        const std::size_t n = std::size_t(jpeg[4]) << 8 | jpeg[5];
        // The length counts its own two bytes, which begin at offset 4, so a JFIF header of length
        // 16 ends at 20 and the new segments go there. If the length runs past the data, they go
        // directly after the start marker.
        if (n >= 2 && jpeg.size() - 4 >= n) at = 4 + n;
        // JFIF's density says the resolution the record keeps.
        int unit = 0, x = 0, y = 0;
        // The payload starts at 6, so its unit byte is at 13 and the densities at 14 and 16, the
        // same layout Add reads. When JfifDensity refuses, the density already in the file stays.
        if (n >= 16 && jpeg.size() - 4 >= n && std::memcmp(&jpeg[6], kJfif, kJfifLen) == 0 &&
            JfifDensity(resolution, unit, x, y)) {
            jpeg[13] = std::uint8_t(unit);
            jpeg[14] = std::uint8_t(x >> 8);
            jpeg[15] = std::uint8_t(x);
            jpeg[16] = std::uint8_t(y >> 8);
            jpeg[17] = std::uint8_t(y);
        }
    }
    std::vector<std::uint8_t> bytes;
    for (const auto& s : segments) {
        // The length field counts itself, so a payload must not exceed kMaxPayload or the 16 bits
        // below would lose the top of n.
        const std::size_t n = s.payload.size() + 2;
        bytes.push_back(0xFF);
        bytes.push_back(std::uint8_t(s.marker));
        bytes.push_back(std::uint8_t(n >> 8));
        bytes.push_back(std::uint8_t(n));
        bytes.insert(bytes.end(), s.payload.begin(), s.payload.end());
    }
    // The segments are gathered first so that the image data behind them is shifted only once.
    jpeg.insert(jpeg.begin() + long(at), bytes.begin(), bytes.end());
    return true;
}

namespace {

constexpr std::uint32_t kMd5K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kMd5S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                           5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                           4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                           6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Needs c from 1 to 31, as a shift by 32 would be undefined; kMd5S holds 4 to 23.
std::uint32_t Rotl(std::uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

}  // namespace

// MD5 as 32 upper-case hex digits. Words and the bit count are put together low byte first by
// shifts, so the result does not depend on the machine's byte order.
std::string Md5Hex(const std::uint8_t* data, std::size_t size) {
    std::uint32_t h[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::vector<std::uint8_t> m(data, data + size);
    // One 0x80 byte, zeros up to 56 modulo 64 and the 8-byte bit count fill whole blocks. 3 bytes
    // grow to 64, but 60 grow to 128, because the count no longer fits in the first block.
    m.push_back(0x80);
    while (m.size() % 64 != 56) m.push_back(0);
    const std::uint64_t bits = std::uint64_t(size) * 8;
    for (int i = 0; i < 8; ++i) m.push_back(std::uint8_t(bits >> (8 * i)));
    for (std::size_t off = 0; off < m.size(); off += 64) {
        std::uint32_t w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t(m[off + 4 * i]) | std::uint32_t(m[off + 4 * i + 1]) << 8 |
                   std::uint32_t(m[off + 4 * i + 2]) << 16 |
                   std::uint32_t(m[off + 4 * i + 3]) << 24;
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        // Four rounds of 16 steps, each with its own mixing function and its own order of message
        // words: step 16 takes word (5 * 16 + 1) % 16 = 1, step 32 word 5, step 48 word 0.
        for (int i = 0; i < 64; ++i) {
            std::uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            // The old d is saved because it becomes the new a. The new b needs the old a, so a is
            // overwritten last.
            const std::uint32_t t = d;
            d = c;
            c = b;
            b = b + Rotl(a + f + kMd5K[i] + w[g], kMd5S[i]);
            a = t;
        }
        // Each block's result is added to the running state, from which the next block starts.
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint32_t v : h)
        for (int i = 0; i < 4; ++i) {
            // Each word is written low byte first, so 0x67452301 would appear as 01234567.
            const std::uint8_t byte = std::uint8_t(v >> (8 * i));
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        }
    return out;
}

}  // namespace formats
