// Targa files: reader of types 1, 2, 3, 9, 10, 11; 24-bit top-left writer.
#pragma once

#include <string>

#include "formats/file_result.h"
#include "formats/jpeg.h"
#include "formats/request.h"
#include "formats/row_source.h"
#include "formats/sink.h"
#include "formats/source.h"
#include "image/image_record.h"

namespace formats {

FileResult ReadTarga(Source& in, const ReadRequest& request, image::ImageRecord& rec);
FileResult ReadTarga(const std::string& path, image::ImageRecord& rec, bool withBackup);
// For pictures shown much smaller than they are, without backup: a file of
// uncompressed rows keeps only every n-th row and column, n the largest step
// whose picture still covers four times the size `cover` asks for (run-length
// files read whole). `fullWidth`/`fullHeight` receive the stored size.
FileResult ReadTargaCovering(const std::string& path, image::ImageRecord& rec,
                             const CoverFor& cover, int* fullWidth, int* fullHeight);
FileResult ReadTargaCovering(Source& in, const ReadRequest& request, image::ImageRecord& rec,
                             const CoverFor& cover, int* fullWidth, int* fullHeight);
// Into a sink, asking request.progress between row bands (see bmp.h).
FileResult WriteTarga(Sink& out, const WriteRequest& request, const image::ImageRecord& rec);
FileResult WriteTarga(const std::string& path, const image::ImageRecord& rec);
// The same file from picture rows.
FileResult WriteTargaRows(Sink& out, const WriteRequest& request, RowSource& rows);
FileResult WriteTargaRows(const std::string& path, RowSource& rows);

}  // namespace formats
