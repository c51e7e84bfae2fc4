// BMP files: reader of 4/8-bit (RLE too), 16/24/32-bit files; 24-bit writer;
// reduced-colour (≤ 254 colours, 8-bit) writer for the wallpaper.
#pragma once

#include <memory>
#include <string>

#include "formats/file_result.h"
#include "formats/jpeg.h"
#include "formats/request.h"
#include "formats/row_source.h"
#include "formats/sink.h"
#include "formats/source.h"
#include "image/image_record.h"

namespace formats {

FileResult ReadBmp(Source& in, const ReadRequest& request, image::ImageRecord& rec);
FileResult ReadBmp(const std::string& path, image::ImageRecord& rec, bool withBackup);
// A packed DIB (the clipboard's CF_DIB block): the info header, the colour
// table and the rows, without the file header; read as a file that holds
// them is, with the same limits, messages and results.
FileResult ReadPackedDib(Source& in, const ReadRequest& request, image::ImageRecord& rec);
// For pictures shown much smaller than they are, without backup: a plain
// 24-bit file keeps only every n-th row and column, n the largest step whose
// picture still covers four times the size `cover` asks for (other files read
// whole). `fullWidth`/`fullHeight` receive the stored size.
FileResult ReadBmpCovering(const std::string& path, image::ImageRecord& rec, const CoverFor& cover,
                           int* fullWidth, int* fullHeight);
FileResult ReadBmpCovering(Source& in, const ReadRequest& request, image::ImageRecord& rec,
                           const CoverFor& cover, int* fullWidth, int* fullHeight);
// The writers put their bytes into a sink and commit it after the last one;
// between row bands they ask request.progress whether to go on (Cancelled,
// the sink given up, when it says no). The forms with a path write that
// file through a FileSink.
FileResult WriteBmp(Sink& out, const WriteRequest& request, const image::ImageRecord& rec);
FileResult WriteBmp(const std::string& path, const image::ImageRecord& rec);
FileResult WriteReducedBmp(Sink& out, const WriteRequest& request, const image::ImageRecord& rec);
FileResult WriteReducedBmp(const std::string& path, const image::ImageRecord& rec);

// The 24-bit writer's file from picture rows (what WriteBmp writes of a
// record holding them).
FileResult WriteBmpRows(Sink& out, const WriteRequest& request, RowSource& rows);
FileResult WriteBmpRows(const std::string& path, RowSource& rows);
// The rows of a file the reader would take byte for byte: 24 bits, no
// compression, every row present, a record of its size possible. Null for
// any other file (and for one that cannot be opened): read it whole.
std::unique_ptr<RowSource> OpenBmpRows(const std::string& path);

}  // namespace formats
