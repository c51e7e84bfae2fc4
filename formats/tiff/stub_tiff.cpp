// Placeholder until the real reader and writer land.
#include "formats/tiff/tiff.h"
#include "formats/io.h"

namespace formats {

namespace {
bool NotYet(const std::string& path) {
    ShowIOError(path + "--この形式のファイルはサポートしていません。");
    return false;
}
}  // namespace

bool ReadTiff(const std::string& p, image::ImageRecord&, bool) { return NotYet(p); }
bool WriteTiff(const std::string& p, const image::ImageRecord&, const std::string&) { return NotYet(p); }

}  // namespace formats
