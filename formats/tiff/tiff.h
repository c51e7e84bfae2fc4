// TIFF reader (baseline classes, PackBits, LZW, CCITT 1-D) and writer.
#pragma once

#include <memory>
#include <string>

#include "formats/file_result.h"
#include "formats/request.h"
#include "formats/row_source.h"
#include "formats/sink.h"
#include "formats/source.h"
#include "image/image_record.h"
#include "image/metadata.h"

namespace formats {

FileResult ReadTiff(Source& in, const ReadRequest& request, image::ImageRecord& rec);
FileResult ReadTiff(const std::string& path, image::ImageRecord& rec, bool withBackup);
// The rows of a file the own reader decodes, read strip by strip as they
// are asked for (front to back), so that converting it never holds the
// picture: each row exactly as ReadTiff's record holds it. `md` (when
// given) is filled as ReadTiff fills it. Null, without a message, for a file
// to read whole instead: one the own reader refuses (ReadTiff then tells
// why, or has libtiff read it) and one whose Orientation turns it.
std::unique_ptr<RowSource> OpenTiffRows(const std::string& path, const ReadRequest& request,
                                        image::Metadata* md);
// `software` goes into the Software tag (unless the metadata's EXIF names
// one). `md`: the metadata as the file is to carry it; null writes the file
// it always wrote, behind its fixed head.
FileResult WriteTiff(const std::string& path, const image::ImageRecord& rec,
                     const std::string& software, const image::Metadata* md = nullptr);
// Into a sink, with request.options.metadata, asking request.progress
// between row bands (see bmp.h); without `software` the name is "Mirell",
// as every store gives it.
inline constexpr const char* kTiffSoftware = "Mirell";
FileResult WriteTiff(Sink& out, const WriteRequest& request, const image::ImageRecord& rec);
FileResult WriteTiff(Sink& out, const WriteRequest& request, const image::ImageRecord& rec,
                     const std::string& software);
// The same file from picture rows.
FileResult WriteTiffRows(Sink& out, const WriteRequest& request, RowSource& rows);
FileResult WriteTiffRows(Sink& out, const WriteRequest& request, RowSource& rows,
                         const std::string& software);

}  // namespace formats
