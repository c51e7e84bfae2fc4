#include "formats/io.h"

#include <sys/stat.h>

#include "platform/message.h"

namespace formats {

void ShowIOError(const std::string& text) {
    platform::ShowMessage(text, kIOErrorCaption, platform::MsgButtons::Ok,
                          platform::MsgIcon::Warning);
}

FileResult IOFailure(FileResult code, const std::string& text) {
    ShowIOError(text);
    return code;
}

bool WriteBlock(platform::File& f, const void* data, std::size_t n) {
    if (f.Write(data, n) == n) return true;
    f.Close();
    ShowIOError(kDiskFullMessage);
    return false;
}

bool RefuseNonRegular(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return false;
    ShowIOError(kCannotOpenMessage);
    return true;
}

}  // namespace formats
