// PNG files on libspng: every colour type and depth, palette with
// transparency and Adam7 interlace into the 24-bit record (16-bit samples
// keep their high byte; transparency is composited over white). The writer
// stores 8-bit RGB.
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

FileResult ReadPng(Source& in, const ReadRequest& request, image::ImageRecord& rec);
FileResult ReadPng(const std::string& path, image::ImageRecord& rec, bool withBackup);
// `md` (request.options.metadata): the metadata as the file is to carry it
// (eXIf, iTXt "XML:com.adobe.xmp", iCCP, pHYs); null writes what it always
// wrote. Into a sink, asking request.progress between row bands (see bmp.h).
// The filtered rows are deflated on request.options.threads cores (see
// png_idat.h).
FileResult WritePng(Sink& out, const WriteRequest& request, const image::ImageRecord& rec);
// The same file from picture rows, pulled top to bottom.
FileResult WritePngRows(Sink& out, const WriteRequest& request, RowSource& rows);
FileResult WritePng(const std::string& path, const image::ImageRecord& rec,
                    const image::Metadata* md = nullptr);
// The picture of a non-interlaced file as rows decoded as they are asked
// for (in order), request.metadata filled as a whole read fills it. Null
// with `result` Ok when the file is one to read whole (interlaced, or with
// metadata after its picture data); null with another result when it
// cannot be read, its message shown as a whole read shows it. `in` must
// outlive the rows.
std::unique_ptr<RowSource> OpenPngRows(Source& in, const ReadRequest& request, FileResult& result);

}  // namespace formats
