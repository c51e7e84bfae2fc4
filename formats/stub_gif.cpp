// Placeholder until the real reader and writer land.
#include "formats/gif.h"
#include "formats/io.h"

namespace formats {

namespace {
bool NotYet(const std::string& path) {
    ShowIOError(path + "--この形式のファイルはサポートしていません。");
    return false;
}
}  // namespace

bool ReadGif(const std::string& p, image::ImageRecord&, bool) { return NotYet(p); }
bool WriteGif(const std::string& p, const image::ImageRecord&, bool) { return NotYet(p); }

}  // namespace formats
