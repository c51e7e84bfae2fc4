// Choice of reader and writer by file-name extension, and the document-level
// open. Every part of the program that reads or writes an image file goes
// through LoadImage and SaveImage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "formats/file_result.h"
#include "formats/format_table.h"
#include "formats/metadata/metadata_store.h"
#include "image/document.h"
#include "image/image_record.h"
#include "image/metadata.h"

namespace formats {

// Resets the record and calls the reader chosen by extension (compared
// without case over the table entry's length: ".tiffx" reads as TIFF).
// Unknown extension: I/O error box "<path>--この形式のファイルはサポートしていません。".
// `result`, if given, receives the kind of failure (Unsupported for an
// unknown extension), or Ok.
// With `md`, the file's metadata goes there (cleared first; empty for a
// format that keeps none or on failure), with the file's identity for a
// later lossless store.
// `progress`, when given, is asked between row bands and can stop the read
// inside the file (Cancelled, nothing shown).
bool LoadImage(const std::string& path, image::ImageRecord& rec, bool withBackup,
               FileResult* result = nullptr, image::Metadata* md = nullptr,
               const Progress& progress = {});

// Writes the record with the writer chosen by extension; a name without
// extension gets ".bmp" appended and is written as BMP. Unknown extension:
// "<path>--ファイル名が不適当です。". `writtenPath`, if given, receives the path
// actually written, `result` the kind of failure or Ok. Never changes the
// record. Every writer replaces the target only after its last byte was
// written.
// With `md`, the file carries the picture's metadata as `policy` says
// (PrepareForStore), each format in its own place; a JPEG that was only
// turned or mirrored since it was read from a JPEG is written by turning
// its source file's coefficients when that can be done perfectly.
// `progress`, when given, is asked between row bands: when it says stop,
// the write ends with Cancelled, nothing shown, the target as it was and no
// temporary left.
bool SaveImage(const std::string& path, const image::ImageRecord& rec, bool interlace, int quality,
               std::string* writtenPath = nullptr, FileResult* result = nullptr,
               const image::Metadata* md = nullptr, const MetadataPolicy& policy = {},
               const Progress& progress = {});

// LoadImage of `in` without backup, then SaveImage to `out`, with the same
// file, messages and results; but where ConvertRows can, the rows go from
// one file to the other a few at a time, without the whole picture in
// memory.
// The metadata of `in` goes to `out` as `policy` says; `progress` is asked
// by the read and the write as LoadImage's and SaveImage's.
bool ConvertImage(const std::string& in, const std::string& out, bool interlace, int quality,
                  std::string* writtenPath = nullptr, FileResult* result = nullptr,
                  const MetadataPolicy& policy = {}, const Progress& progress = {});

// The conversion of a file into `target` (a name with its extension) as
// LoadImage, ColoursForStore (with `toSrgb`) and SaveImage make it — the
// same bytes, messages and result — with the rows passed through: a plain
// 24-bit BMP, a JPEG, a non-interlaced PNG or a TIFF of strips the own
// reader decodes into a BMP, JPEG, PNG, Targa or TIFF. Nothing (nothing shown, nothing written)
// when the picture must be held whole for it: rows to be turned upright, colours to be converted,
// metadata that follows the picture data.
std::optional<FileResult> ConvertRows(const std::string& in, const std::string& target,
                                      bool interlace, int quality, const MetadataPolicy& policy,
                                      bool toSrgb, const Progress& progress = {});

// The byte forms of LoadImage and SaveImage, for sources and sinks that
// are no named file (standard input and output, memory). The reader is
// chosen by the extension of request.name as LoadImage chooses it; a name
// without a known extension ("-") is read by what its first bytes say it
// is. Messages and results are those of LoadImage; with request.messages
// set, the read's messages go there.
FileResult ReadImage(Source& in, const ReadRequest& request, image::ImageRecord& rec);
// Writes the record in the format of table row `format` (its name, "PNG").
FileResult WriteImage(Sink& out, const WriteRequest& request, const FormatRow& format,
                      const image::ImageRecord& rec);

// The row whose bytes begin `head` (magic numbers; Targa, which has none,
// by its footer or a plausible header), or null.
const FormatRow* FormatForContent(const std::uint8_t* head, std::size_t size,
                                  const std::uint8_t* tail = nullptr, std::size_t tailSize = 0);
// The written row named `name` ("png", "JPEG", "jpg": a row's name or one of
// its extensions without the dot, without case), or null.
const FormatRow* WrittenFormatNamed(const std::string& name);

// What the file carries besides its pixels, with its source facts: the
// JPEG header alone, other formats through their reader. False, md empty,
// when it cannot be read (the reader's message shown for other formats).
bool ReadMetadataOnly(const std::string& path, image::Metadata& md);

// Which format a path names, for listing and information: "BMP", "GIF",
// "TIFF", "JPEG", "TGA", or empty.
std::string FormatOfPath(const std::string& path);

// The document's open: loads the file with backup into a fresh record; only
// when that succeeded does it replace the current picture, record the path,
// clear the clipboard flag and build the folder list. A failed read (its
// reader has shown the message) leaves the document exactly as it was.
bool OpenDocument(CMirellDoc& doc, const std::string& path);

// Rebuilds doc.folderAll (every image file of the path's folder, sorted
// without case; names that differ only in case in byte order) and the
// window doc.folderList around the path's entry (doc.folderIndex in it;
// the first entry when the path is not listed); makes the folder the
// current directory.
void BuildFolderList(CMirellDoc& doc, const std::string& path);
// Makes doc.folderList the ≤ 500 entries of doc.folderAll around entry
// `at`, with `at` in the middle where the folder allows, and the current one.
void CentreFolderWindow(CMirellDoc& doc, int at);
// The second half of OpenDocument, for a picture read aside by other means
// (a background read): the document gives up its picture for `fresh`
// (whose blocks it takes over), records the path and builds the folder list.
// `md`: the picture's metadata (moved into the document); null: none.
void AdoptOpenedPicture(CMirellDoc& doc, const std::string& absolutePath, image::ImageRecord& fresh,
                        image::Metadata* md = nullptr);
// The document takes `md` (null: none) for the picture it holds now, with
// the fingerprint a lossless store checks.
void KeepOpenedMetadata(CMirellDoc& doc, image::Metadata* md);

}  // namespace formats
