// Placeholder until the real reader and writer land.
#include "formats/bmp.h"
#include "formats/io.h"

namespace formats {

namespace {
bool NotYet(const std::string& path) {
    ShowIOError(path + "--この形式のファイルはサポートしていません。");
    return false;
}
}  // namespace

bool ReadBmp(const std::string& p, image::ImageRecord&, bool) { return NotYet(p); }
bool WriteBmp(const std::string& p, const image::ImageRecord&) { return NotYet(p); }
bool WriteReducedBmp(const std::string& p, const image::ImageRecord&) { return NotYet(p); }

}  // namespace formats
