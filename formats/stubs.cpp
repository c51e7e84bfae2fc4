// Formats whose readers and writers have not landed yet refuse politely.
#include "formats/bmp.h"
#include "formats/gif.h"
#include "formats/io.h"
#include "formats/jpeg.h"
#include "formats/targa.h"
#include "formats/tiff/tiff.h"

namespace formats {

namespace {
// Puts the path before the fixed text and always returns false, so each entry point reports and
// fails in a single return.
bool NotYet(const std::string& path) {
    ShowIOError(path + "--この形式のファイルはサポートしていません。");
    return false;
}
}  // namespace

// The record is left untouched, not cleared: a picture already in it survives the failure.
bool ReadBmp(const std::string& p, image::ImageRecord&, bool) { return NotYet(p); }
// Nothing is opened at the path, so a file already there keeps its contents.
bool WriteBmp(const std::string& p, const image::ImageRecord&) { return NotYet(p); }
bool WriteReducedBmp(const std::string& p, const image::ImageRecord&) { return NotYet(p); }
bool ReadGif(const std::string& p, image::ImageRecord&, bool) { return NotYet(p); }
bool WriteGif(const std::string& p, const image::ImageRecord&, bool) { return NotYet(p); }
bool ReadJpeg(const std::string& p, image::ImageRecord&, bool) { return NotYet(p); }
// The quality is ignored; any value gives the same refusal.
bool WriteJpeg(const std::string& p, const image::ImageRecord&, int) { return NotYet(p); }
bool ReadTarga(const std::string& p, image::ImageRecord&, bool) { return NotYet(p); }
bool WriteTarga(const std::string& p, const image::ImageRecord&) { return NotYet(p); }
bool ReadTiff(const std::string& p, image::ImageRecord&, bool) { return NotYet(p); }
// Only the first string reaches the message.
bool WriteTiff(const std::string& p, const image::ImageRecord&, const std::string&) { return NotYet(p); }

}  // namespace formats
