// Placeholder until the real reader and writer land.
#include "formats/jpeg.h"
#include "formats/io.h"

namespace formats {

namespace {
bool NotYet(const std::string& path) {
    ShowIOError(path + "--この形式のファイルはサポートしていません。");
    return false;
}
}  // namespace

bool ReadJpeg(const std::string& p, image::ImageRecord&, bool) { return NotYet(p); }
bool WriteJpeg(const std::string& p, const image::ImageRecord&, int) { return NotYet(p); }

}  // namespace formats
