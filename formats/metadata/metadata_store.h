// What a store writes of the metadata a picture carries: the record as read,
// made true for the new pixels. The EXIF block gets Orientation 1 when the
// reader turned the pixels upright, the stored size, "Mirell" as Software,
// the time of the store as ModifyDate and no embedded thumbnail (it shows
// the old pixels); date taken, camera, lens, exposure and GPS stay as they
// were. Writers then put the prepared record's bytes in their format's own
// place and judge nothing themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/metadata.h"

namespace formats {

struct MetadataPolicy {
    bool strip = false;   // write no metadata at all (the old behaviour)
    bool keepGps = true;  // thumbnails leave the place a photo was taken out unless asked
    // For the message that names a block that cannot be written back.
    std::string path;
};

// Once at start, before any worker thread: the XMP toolkit's set-up is not
// thread-safe, and the library's log (one for the process) is routed to the
// program's notes. Later calls do nothing.
void InitMetadataLibrary();

// While it lives, what the metadata library logs on the calling thread
// names `name` (which must outlive it).
class MetadataLogName {
  public:
    explicit MetadataLogName(const std::string& name);
    ~MetadataLogName();
    MetadataLogName(const MetadataLogName&) = delete;
    MetadataLogName& operator=(const MetadataLogName&) = delete;

  private:
    const std::string* old_;
};

// The record as the stored file carries it, for a picture of width × height.
// An EXIF block the library cannot take apart is left out, with one message.
image::Metadata PrepareForStore(const image::Metadata& md, int width, int height,
                                const MetadataPolicy& policy);

// The record a reader keeps of an EXIF block: false (and nothing kept) when
// the block is damaged, loops or points outside itself; the reader then
// says so once, naming the file.
bool ExifBlockUsable(const std::vector<std::uint8_t>& exif);
void ReportDroppedExif(const std::string& path);

// Reader side in one step: keeps `exif` in the record when usable, else
// drops it with the message. Orientation found in a dropped block is not
// trusted either.
void KeepExif(image::Metadata& md, std::vector<std::uint8_t> exif, const std::string& path);

inline constexpr const char* kDamagedExifMessage =
    "--EXIF情報が壊れているため、読み込みませんでした。";
inline constexpr const char* kExifNotWrittenMessage =
    "--EXIF情報が壊れているため、書き込みませんでした。";

}  // namespace formats
