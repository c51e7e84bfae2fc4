#include "formats/metadata/tiff_metadata.h"

#include <algorithm>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <set>

#include "formats/ifd_walk.h"
#include "formats/io.h"
#include "formats/metadata/metadata_store.h"
#include "platform/message.h"

namespace formats {

namespace {

// IFD0 tags that describe the stored picture itself, or point at parts a
// writer lays out anew: never copied from one file to another.
const std::set<std::uint16_t>& StructureTags() {
    static const std::set<std::uint16_t> tags = {
        254, 255, 256, 257, 258, 259, 262,   266,   273,   274,   277,   278,   279, 280, 281,
        282, 283, 284, 296, 317, 320, 322,   323,   324,   325,   338,   339,   340, 341, 513,
        514, 529, 530, 531, 532, 700, 33723, 34377, 34665, 34675, 34853, 40965, 330};
    return tags;
}

void Take(const Exiv2::ExifData& ed, const char* group, std::vector<TiffTagValue>& out, bool ifd0) {
    for (const auto& d : ed) {
        if (d.groupName() != group) continue;
        const std::uint16_t tag = d.tag();
        if (ifd0 && tag != 274 && StructureTags().count(tag)) continue;
        if (!ifd0 && (tag == 0xA005 || tag == 0x927C)) continue;  // interop pointer, maker note
        const int type = int(d.typeId());
        if (type < 1 || type > 12) continue;
        TiffTagValue v;
        v.tag = tag;
        v.type = std::uint16_t(type);
        v.count = std::uint32_t(d.count());
        v.bytes.resize(d.size());
        if (!v.bytes.empty()) d.copy(v.bytes.data(), Exiv2::littleEndian);
        if (v.count == 0) continue;
        out.push_back(std::move(v));
    }
    std::sort(out.begin(), out.end(),
              [](const TiffTagValue& a, const TiffTagValue& b) { return a.tag < b.tag; });
    out.erase(
        std::unique(out.begin(), out.end(),
                    [](const TiffTagValue& a, const TiffTagValue& b) { return a.tag == b.tag; }),
        out.end());
}

TiffTagValue Blob(std::uint16_t tag, std::uint16_t type, const void* p, std::size_t n) {
    TiffTagValue v;
    v.tag = tag;
    v.type = type;
    v.count = std::uint32_t(n);
    v.bytes.assign(static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + n);
    return v;
}

std::uint32_t Word(const std::uint8_t* p, bool big) {
    return big ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
                     p[3]
               : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 |
                     p[0];
}

void PutWord(std::uint8_t* p, bool big, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[big ? 3 - i : i] = std::uint8_t(v >> (8 * i));
}

// The maker note as exiv2 lays it out in an EXIF block of `ed`: its bytes
// and where they lie in the block; false when the block holds none.
bool EncodedNote(const Exiv2::ExifData& ed, std::vector<std::uint8_t>& bytes, std::uint32_t& at) {
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, ed);
    TiffBlock b;
    std::uint32_t ifd0 = 0, exifAt = 0;
    if (!OpenTiffBlock(blob.data(), blob.size(), b, ifd0)) return false;
    WalkIfd(b, ifd0, [&](const IfdEntry& e) {
        if (e.tag != 34665) return true;
        exifAt = e.value;
        return false;
    });
    bool found = false;
    if (exifAt != 0)
        WalkIfd(b, exifAt, [&](const IfdEntry& e) {
            if (e.tag != 0x927C) return true;
            const std::size_t from = e.count <= 4 ? e.at + 8 : e.value;
            if ((e.type == 1 || e.type == 7) && from <= blob.size() &&
                blob.size() - from >= e.count) {
                bytes.assign(blob.begin() + long(from), blob.begin() + long(from + e.count));
                at = std::uint32_t(from);
                found = true;
            }
            return false;
        });
    return found;
}

// The words of `a` that are those of `b` moved by `shift`, every other byte
// alike; false when some difference is no such word.
bool MovedWords(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                std::uint32_t shift, bool big, std::vector<std::uint32_t>& words) {
    words.clear();
    const std::size_t n = a.size();
    std::size_t covered = 0;
    for (std::size_t i = 0; i < n;) {
        if (a[i] == b[i]) {
            ++i;
            continue;
        }
        // A shift that is no multiple of 256 changes a word's lowest byte:
        // the word begins at the first changed byte, or up to three before
        // it when its most significant byte comes first.
        bool found = false;
        for (std::size_t s = big && i >= covered + 3 ? i - 3 : big ? covered : i; s <= i; ++s) {
            if (n - s < 4) break;
            if (std::uint32_t(Word(&b[s], big) - Word(&a[s], big)) != shift) continue;
            words.push_back(std::uint32_t(s));
            covered = i = s + 4;
            found = true;
            break;
        }
        if (!found) return false;
    }
    return true;
}

bool HasMakerNote(const Exiv2::ExifData& ed) {
    for (const auto& d : ed)
        if ((d.groupName() == "Photo" && d.tag() == 0x927C) ||
            Exiv2::ExifTags::isMakerGroup(d.groupName()))
            return true;
    return false;
}

// exiv2 knows how the notes of many makers are built, and lays them out anew
// wherever they go; some count their offsets from the start of the file.
// Laid out twice, at two places, the note shows which of its words are such
// offsets, so that the writer can move them to where the note lands. A note
// with differences that are no such words is left out, with one note.
void TakeMakerNote(const Exiv2::ExifData& ed, TiffMetadataTags& out, const std::string& name) {
    if (!HasMakerNote(ed)) return;
    bool kept = false;
    try {
        std::vector<std::uint8_t> a, b;
        std::uint32_t atA = 0, atB = 0;
        Exiv2::ExifData moved = ed;
        // About 300 bytes further on: a shift past 255 whose lowest byte is
        // far from 0 changes the two lowest bytes of every offset word, so
        // a word read in the wrong byte order cannot pass for one.
        moved["Exif.Image.0xFE00"] = std::string(299, ' ');
        if (EncodedNote(ed, a, atA) && EncodedNote(moved, b, atB) && a.size() == b.size()) {
            TiffMovedOffsets offsets;
            offsets.tag = 0x927C;
            offsets.laidAt = atA;
            const std::uint32_t shift = atB - atA;
            kept = shift != 0 && a == b;
            const std::uint32_t low = shift & 0xFF;
            if (!kept && shift >= 256 && shift < 0x10000 && low >= 8 && low <= 248) {
                kept = MovedWords(a, b, shift, false, offsets.words);
                if (!kept) {
                    offsets.bigEndian = true;
                    kept = MovedWords(a, b, shift, true, offsets.words);
                }
            }
            if (kept) {
                if (!offsets.words.empty()) out.exifOffsets = std::move(offsets);
                TiffTagValue v;
                v.tag = 0x927C;
                v.type = 7;
                v.count = std::uint32_t(a.size());
                v.bytes = std::move(a);
                out.exif.push_back(std::move(v));
                std::sort(
                    out.exif.begin(), out.exif.end(),
                    [](const TiffTagValue& x, const TiffTagValue& y) { return x.tag < y.tag; });
            }
        }
    } catch (const std::exception&) {
        kept = false;
    }
    if (!kept) platform::Note(name + kMakerNoteNotWrittenMessage, kIOErrorCaption);
}

}  // namespace

void MoveOffsets(const TiffMovedOffsets& moved, std::uint32_t at, std::uint8_t* bytes,
                 std::size_t size) {
    for (const std::uint32_t w : moved.words)
        if (w <= size && size - w >= 4)
            PutWord(bytes + w, moved.bigEndian,
                    Word(bytes + w, moved.bigEndian) + (at - moved.laidAt));
}

bool SplitPhotoshopIptc(const std::vector<std::uint8_t>& resources, std::vector<std::uint8_t>& iim,
                        std::vector<std::uint8_t>& rest) {
    iim.clear();
    rest.clear();
    std::size_t at = 0;
    const std::size_t n = resources.size();
    while (at < n) {
        if (n - at < 7 || std::memcmp(&resources[at], "8BIM", 4) != 0) return false;
        const std::size_t start = at;
        const int id = resources[at + 4] << 8 | resources[at + 5];
        std::size_t nameBytes = 1 + std::size_t(resources[at + 6]);
        if (nameBytes & 1) ++nameBytes;
        at += 6;
        if (n - at < nameBytes + 4) return false;
        at += nameBytes;
        const std::size_t size = std::size_t(resources[at]) << 24 |
                                 std::size_t(resources[at + 1]) << 16 |
                                 std::size_t(resources[at + 2]) << 8 | resources[at + 3];
        at += 4;
        if (n - at < size) return false;
        const std::size_t data = at;
        at += size + (size & 1);
        if (at > n) at = n;  // a last odd block without its fill byte
        if (id == 0x0404 && iim.empty())
            iim.assign(resources.begin() + long(data), resources.begin() + long(data + size));
        else
            rest.insert(rest.end(), resources.begin() + long(start), resources.begin() + long(at));
    }
    return true;
}

TiffMetadataTags TiffTagsFor(const image::Metadata& md, const std::string& name) {
    InitMetadataLibrary();
    TiffMetadataTags out;
    if (!md.exif.empty()) {
        try {
            Exiv2::ExifData ed;
            Exiv2::ExifParser::decode(ed, md.exif.data(), std::uint32_t(md.exif.size()));
            Take(ed, "Image", out.ifd0, true);
            Take(ed, "Photo", out.exif, false);
            Take(ed, "GPSInfo", out.gps, false);
            TakeMakerNote(ed, out, name);
        } catch (const std::exception&) {
            out = {};
        }
    }
    if (!md.xmp.empty()) out.ifd0.push_back(Blob(700, 1, md.xmp.data(), md.xmp.size()));
    // IPTC has its own tag in TIFF; Photoshop's other resources keep theirs.
    std::vector<std::uint8_t> iim, rest;
    if (md.iptcIsResources && SplitPhotoshopIptc(md.iptc, iim, rest)) {
        if (!iim.empty()) out.ifd0.push_back(Blob(33723, 7, iim.data(), iim.size()));
        if (!rest.empty()) out.ifd0.push_back(Blob(34377, 1, rest.data(), rest.size()));
    } else if (!md.iptc.empty()) {
        out.ifd0.push_back(md.iptcIsResources ? Blob(34377, 1, md.iptc.data(), md.iptc.size())
                                              : Blob(33723, 7, md.iptc.data(), md.iptc.size()));
    }
    if (!md.icc.empty()) out.ifd0.push_back(Blob(34675, 7, md.icc.data(), md.icc.size()));
    std::sort(out.ifd0.begin(), out.ifd0.end(),
              [](const TiffTagValue& a, const TiffTagValue& b) { return a.tag < b.tag; });
    return out;
}

void ReadTiffMetadata(const std::string& path, image::Metadata& md) {
    InitMetadataLibrary();
    try {
        auto img = Exiv2::ImageFactory::open(path);
        if (!img.get()) return;
        img->readMetadata();
        Exiv2::ExifData ed = img->exifData();
        const Exiv2::DataBuf* icc = img->iccProfile();
        if (icc && icc->size_ > 0) md.icc.assign(icc->pData_, icc->pData_ + icc->size_);
        md.xmp = img->xmpPacket();
        if (!img->iptcData().empty()) {
            const Exiv2::DataBuf iim = Exiv2::IptcParser::encode(img->iptcData());
            if (iim.size_ > 0) {
                md.iptc.assign(iim.pData_, iim.pData_ + iim.size_);
                md.iptcIsResources = false;
            }
        }
        auto number = [&ed](const char* key, double& v) {
            auto it = ed.findKey(Exiv2::ExifKey(key));
            if (it == ed.end() || it->count() == 0) return false;
            v = it->toFloat(0);
            return true;
        };
        double x = 0, y = 0, unit = 2;
        if (number("Exif.Image.XResolution", x) && number("Exif.Image.YResolution", y) && x > 0 &&
            y > 0 && x < 1e6 && y < 1e6) {
            number("Exif.Image.ResolutionUnit", unit);
            md.resolution.x = x;
            md.resolution.y = y;
            md.resolution.unit = unit == 3   ? image::Resolution::Unit::Centimetre
                                 : unit == 1 ? image::Resolution::Unit::None
                                             : image::Resolution::Unit::Inch;
        }
        double orientation = 1;
        if (number("Exif.Image.Orientation", orientation) && orientation >= 1 && orientation <= 8)
            md.source.storedOrientation = int(orientation);
        // Only the camera's part goes into the block: what describes this
        // file's picture is the writer's to say.
        for (auto it = ed.begin(); it != ed.end();) {
            const bool structure =
                it->groupName() == "Image" && it->tag() != 274 && StructureTags().count(it->tag());
            if (structure || it->groupName() == "Thumbnail" ||
                it->groupName().rfind("SubImage", 0) == 0)
                it = ed.erase(it);
            else
                ++it;
        }
        bool camera = false;
        for (const auto& d : ed)
            if (d.groupName() != "Image" || (d.tag() != 274 && d.tag() != 305)) camera = true;
        if (camera) {
            Exiv2::Blob blob;
            Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, ed);
            KeepExif(md, std::vector<std::uint8_t>(blob.begin(), blob.end()), path);
        }
    } catch (const std::exception&) {
        // What was taken before the library gave up stays; the picture
        // itself is the reader's.
    }
}

}  // namespace formats
