// EXIF and XMP are taken apart and put together again by exiv2, after the
// block passed the bounded walk of exif_check.cpp; the library reports its
// own failures by exceptions, each of which drops the block it met.
#include "formats/metadata/metadata_store.h"

#include <ctime>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "formats/io.h"
#include "formats/metadata/exif_check.h"
#include "formats/raw_guard.h"
#include "platform/message.h"

namespace formats {

namespace {

std::once_flag gInitOnce;

// The file whose metadata the calling thread works on, for the library's
// log, which is one for the whole process.
thread_local const std::string* tLogName = nullptr;

// exiv2 logs what it meets in a block on its own; a warning changes
// nothing here (a block it cannot take apart throws, and the program says
// so), an error is a remark that names the file. Nothing reaches standard
// error past the program's messages.
void OnLibraryLog(int level, const char* text) {
    if (level < Exiv2::LogMsg::error || !text) return;
    std::string line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty()) return;
    if (tLogName && !tLogName->empty()) line = *tLogName + "--" + line;
    platform::Note(line, kIOErrorCaption);
}

void InitOnce() {
    std::call_once(gInitOnce, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
        Exiv2::LogMsg::setHandler(OnLibraryLog);
        Exiv2::XmpParser::initialize();
    });
}

std::string Now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    {
        // Not while another thread copies the program to identify a RAW file.
        const std::shared_lock<std::shared_mutex> quiet(ForkLock());
        localtime_r(&t, &tm);
    }
    char text[32];
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &tm);
    return text;
}

void EraseGroup(Exiv2::ExifData& ed, const char* group) {
    for (auto it = ed.begin(); it != ed.end();) {
        if (it->groupName() == group)
            it = ed.erase(it);
        else
            ++it;
    }
}

bool RewriteExif(const image::Metadata& md, int width, int height, const MetadataPolicy& policy,
                 std::vector<std::uint8_t>& out) {
    out.clear();
    if (!ExifBlockUsable(md.exif)) return false;
    InitOnce();
    try {
        Exiv2::ExifData ed;
        const Exiv2::ByteOrder order =
            Exiv2::ExifParser::decode(ed, md.exif.data(), std::uint32_t(md.exif.size()));
        if (ed.empty()) return true;
        Exiv2::ExifThumb(ed).erase();
        if (md.source.turnedUpright) {
            auto it = ed.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
            if (it != ed.end()) *it = std::uint16_t(1);
        }
        ed["Exif.Photo.PixelXDimension"] = std::uint32_t(width);
        ed["Exif.Photo.PixelYDimension"] = std::uint32_t(height);
        ed["Exif.Image.Software"] = std::string("Mirell");
        ed["Exif.Image.DateTime"] = Now();
        if (!policy.keepGps) {
            EraseGroup(ed, "GPSInfo");
            auto it = ed.findKey(Exiv2::ExifKey("Exif.Image.GPSTag"));
            if (it != ed.end()) ed.erase(it);
        }
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(
            blob, order == Exiv2::invalidByteOrder ? Exiv2::littleEndian : order, ed);
        out.assign(blob.begin(), blob.end());
        return true;
    } catch (const std::exception&) {
        out.clear();
        return false;
    }
}

// The XMP packet with the values that describe the pixels made true; the
// packet is left as it was when it says nothing about them.
std::string RewriteXmp(const image::Metadata& md, int width, int height,
                       const MetadataPolicy& policy) {
    const std::string& in = md.xmp;
    const bool orientation = md.source.turnedUpright && in.find("Orientation") != std::string::npos;
    const bool size = in.find("PixelXDimension") != std::string::npos ||
                      in.find("PixelYDimension") != std::string::npos;
    const bool gps = !policy.keepGps && in.find("GPS") != std::string::npos;
    if (!orientation && !size && !gps) return in;
    InitOnce();
    try {
        Exiv2::XmpData xd;
        if (Exiv2::XmpParser::decode(xd, in) != 0) return in;
        auto set = [&xd](const char* key, const std::string& value) {
            auto it = xd.findKey(Exiv2::XmpKey(key));
            if (it != xd.end()) it->setValue(value);
        };
        if (orientation) set("Xmp.tiff.Orientation", "1");
        set("Xmp.exif.PixelXDimension", std::to_string(width));
        set("Xmp.exif.PixelYDimension", std::to_string(height));
        if (gps)
            for (auto it = xd.begin(); it != xd.end();) {
                if (it->groupName() == "exif" && it->tagName().compare(0, 3, "GPS") == 0)
                    it = xd.erase(it);
                else
                    ++it;
            }
        std::string out;
        if (Exiv2::XmpParser::encode(out, xd, Exiv2::XmpParser::useCompactFormat) != 0) return in;
        return out;
    } catch (const std::exception&) {
        return in;
    }
}

}  // namespace

void InitMetadataLibrary() { InitOnce(); }

MetadataLogName::MetadataLogName(const std::string& name) : old_(tLogName) { tLogName = &name; }
MetadataLogName::~MetadataLogName() { tLogName = old_; }

bool ExifBlockUsable(const std::vector<std::uint8_t>& exif) {
    if (exif.empty() || exif.size() > 0xFFFFFFFFu) return false;
    if (!ExifBlockSound(exif.data(), exif.size())) return false;
    InitOnce();
    try {
        Exiv2::ExifData ed;
        Exiv2::ExifParser::decode(ed, exif.data(), std::uint32_t(exif.size()));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void ReportDroppedExif(const std::string& path) {
    platform::ShowMessage(path + kDamagedExifMessage, kIOErrorCaption, platform::MsgButtons::Ok,
                          platform::MsgIcon::Warning);
}

void KeepExif(image::Metadata& md, std::vector<std::uint8_t> exif, const std::string& path) {
    if (exif.empty()) return;
    const MetadataLogName named(path);
    if (ExifBlockUsable(exif))
        md.exif = std::move(exif);
    else
        ReportDroppedExif(path);
}

image::Metadata PrepareForStore(const image::Metadata& md, int width, int height,
                                const MetadataPolicy& policy) {
    image::Metadata out;
    out.source = md.source;
    if (policy.strip) return out;
    const MetadataLogName named(policy.path);
    out.icc = md.icc;
    out.iptc = md.iptc;
    out.iptcIsResources = md.iptcIsResources;
    out.resolution = md.resolution;
    if (!md.exif.empty() && !RewriteExif(md, width, height, policy, out.exif))
        platform::ShowMessage(policy.path + kExifNotWrittenMessage, kIOErrorCaption,
                              platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    if (!md.xmp.empty()) out.xmp = RewriteXmp(md, width, height, policy);
    return out;
}

}  // namespace formats
