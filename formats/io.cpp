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

bool OpenSink(Sink& out) {
    if (out.Open()) return true;
    ShowIOError(kCannotOpenMessage);
    return false;
}

bool PutBlock(Sink& out, const void* data, std::size_t n) {
    if (n == 0 || out.Write(data, n)) return true;
    out.Abort();
    ShowIOError(kDiskFullMessage);
    return false;
}

FileResult CommitSink(Sink& out) {
    if (out.Commit()) return FileResult::Ok;
    out.Abort();
    return IOFailure(FileResult::DiskFull, kDiskFullMessage);
}

FileResult CancelWrite(Sink& out) {
    out.Abort();
    return FileResult::Cancelled;
}

bool RefuseNonRegular(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return false;
    ShowIOError(kCannotOpenMessage);
    return true;
}

}  // namespace formats
