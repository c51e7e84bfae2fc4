// The one table of image file formats. The reader and writer dispatch, the
// open and store dialogs' filters, the store check, the folder list, the
// start-up intake, the list folder dialog and the desktop file's MIME list
// all derive from it; adding a format is its codec and one row here.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "formats/file_result.h"
#include "formats/request.h"
#include "formats/sink.h"
#include "formats/source.h"
#include "image/image_record.h"
#include "image/metadata.h"

namespace formats {

// A format's reader: bytes in, picture (and what the request asks for)
// out. Called with a path it reads that file with today's defaults, as the
// dispatch's LoadImage does, so a caller that has a file name needs no
// source of its own.
class FormatReader {
  public:
    using Read = FileResult (*)(Source& in, const ReadRequest& request, image::ImageRecord& rec);
    constexpr FormatReader() = default;
    constexpr FormatReader(std::nullptr_t) {}
    constexpr FormatReader(Read read) : read_(read) {}

    FileResult operator()(Source& in, const ReadRequest& request, image::ImageRecord& rec) const {
        return read_(in, request, rec);
    }
    FileResult operator()(const std::string& path, image::ImageRecord& rec, bool withBackup) const;

    explicit operator bool() const { return read_ != nullptr; }
    bool operator==(std::nullptr_t) const { return read_ == nullptr; }
    bool operator==(Read read) const { return read_ == read; }

  private:
    Read read_ = nullptr;
};

// A format's writer: picture (and the request's metadata) in, bytes into
// the sink, committed after the last one. With a path it writes that file
// through a FileSink.
class FormatWriter {
  public:
    using Write = FileResult (*)(Sink& out, const WriteRequest& request,
                                 const image::ImageRecord& rec);
    constexpr FormatWriter() = default;
    constexpr FormatWriter(std::nullptr_t) {}
    constexpr FormatWriter(Write write) : write_(write) {}

    FileResult operator()(Sink& out, const WriteRequest& request,
                          const image::ImageRecord& rec) const {
        return write_(out, request, rec);
    }
    FileResult operator()(const std::string& path, const image::ImageRecord& rec,
                          const WriteOptions& options) const;

    explicit operator bool() const { return write_ != nullptr; }
    bool operator==(std::nullptr_t) const { return write_ == nullptr; }
    bool operator==(Write write) const { return write_ == write; }

  private:
    Write write_ = nullptr;
};
// A reader that also keeps the file's metadata in `md` (cleared first).
using MetadataReader = FileResult (*)(const std::string& path, image::ImageRecord& rec,
                                      bool withBackup, image::Metadata* md);

// Where an extension counts (bits of FormatExtension::uses).
enum ExtensionUse : unsigned {
    // Chosen by the reader and writer dispatch, the folder list and the
    // intake (as the row allows), and a line of its own in the open dialog.
    kDispatched = 1u << 0,
    // A line of the store dialog; a stored name passes the store check when
    // its extension begins with it, case and all (so ".tiff" passes as
    // ".tif", while ".jpeg" and ".JPG" do not).
    kStored = 1u << 1,
    // A pattern of the list folder dialog, matched at the end of the name.
    kListed = 1u << 2,
    // Only a pattern of the open dialog's all-formats line.
    kOpenAllOnly = 1u << 3,
};

struct FormatExtension {
    const char* text;  // ".tif": the dot included, lower case
    unsigned uses;     // ExtensionUse bits
};

struct FormatRow {
    const char* name;         // "TIFF", as FormatOfPath and mirell-cli info give it
    const char* displayName;  // "TIFFﾌｫｰﾏｯﾄ"; filters read displayName + "(*.tif)"
    const char* listLabel;    // "TIFF" in the list folder dialog's format box
    int listPosition;         // 1-based place in that box; 0: the dialog does not take it
    std::vector<FormatExtension> extensions;  // in the order every list shows them
    const char* mimeTypes;                    // "image/tiff", ';'-separated, for the desktop file
    FormatReader reader;                      // null: never read
    FormatWriter writer;                      // null: never written
    bool folderList;                          // the folder list of the opened picture takes it
    bool intake;                              // command-line and dropped paths take it
};

// Rows in the order of the open and store dialogs; the dispatch takes the
// first extension that matches. No extension of one row begins with an
// extension of another, so the order never changes which format is chosen.
const std::vector<FormatRow>& FormatTable();

// Whether the extension `ext` (from the path's last '.', dot included)
// begins with `entry`, letters compared without case. Shorter never matches.
bool ExtensionBeginsWith(const std::string& ext, const char* entry);

// The row that reads and writes files with this extension: the first
// dispatched extension that `ext` begins with, without case; null if none.
const FormatRow* FormatForExtension(const std::string& ext);

// "*.tif": the pattern the dialogs show for an extension.
std::string ExtensionPattern(const FormatExtension& e);

}  // namespace formats
