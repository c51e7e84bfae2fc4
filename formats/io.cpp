/*
 * Turns failures met while reading or writing a picture into a message box and, in most cases, a
 * FileResult for the caller to pass on. Messages go through ShowIOError, which the texts for
 * oversized pictures and failed allocations reach by way of IOFailure. A sink is used in the order
 * OpenSink, PutBlock or PutBlockAt, then CommitSink or CancelWrite; a failed put has already
 * aborted the sink and told the user, so the caller only has to stop.
 */
#include "formats/io.h"

#include <sys/stat.h>

#include <cstdio>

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

std::string TooLargeText(const std::string& name, std::int64_t width, std::int64_t height) {
    std::string text = name.empty() ? std::string() : name + "--";
    text += kTooLargeMessage;
    char size[96];
    // A negative byte count drops the size and leaves only the dimensions. Otherwise 1024 MB is
    // where the unit changes: 1536 MB reads "1.5 GB", 300 MB reads "300 MB".
    const std::int64_t bytes = image::BufferBytes(width, height);
    const double mb = double(bytes) / double(1 << 20);
    if (bytes < 0)
        std::snprintf(size, sizeof size, "\n(%lld x %lld)", static_cast<long long>(width),
                      static_cast<long long>(height));
    else if (mb >= 1024)
        std::snprintf(size, sizeof size, "\n(%lld x %lld, %.1f GB)", static_cast<long long>(width),
                      static_cast<long long>(height), mb / 1024);
    else
        std::snprintf(size, sizeof size, "\n(%lld x %lld, %.0f MB)", static_cast<long long>(width),
                      static_cast<long long>(height), mb);
    return text + size;
}

FileResult TooLargeFailure(const std::string& name, std::int64_t width, std::int64_t height) {
    return IOFailure(FileResult::OutOfMemory, TooLargeText(name, width, height));
}

std::string AllocFailureText(image::AllocResult r, const std::string& name, std::int64_t width,
                             std::int64_t height) {
    // A small block that could not be had says memory ran out; a picture's
    // block of tens of megabytes that could not be had is the picture not
    // fitting.
    constexpr std::int64_t kPictureSized = std::int64_t(64) << 20;
    // NoHeader is kept out of the size test, so it gives the short-of-memory text even for a huge
    // picture. For other failures the block decides: 60 MB says memory ran out, 64 MB names the
    // picture.
    if (r == image::AllocResult::TooLarge ||
        (r != image::AllocResult::NoHeader && image::BufferBytes(width, height) >= kPictureSized))
        return TooLargeText(name, width, height);
    return kNoMemoryMessage;
}

FileResult AllocFailure(image::AllocResult r, const std::string& name, std::int64_t width,
                        std::int64_t height) {
    return IOFailure(FileResult::OutOfMemory, AllocFailureText(r, name, width, height));
}

FileResult TooLargeForFormat(const std::string& path, const char* format) {
    return IOFailure(
        FileResult::CannotOpen,
        path + "--画像が大きすぎてこの形式では保存できません。\n(" + format + ": 4 GB)");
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
    // An empty block succeeds without reaching the sink, so `data` is not looked at when n is 0.
    if (n == 0 || out.Write(data, n)) return true;
    out.Abort();
    ShowIOError(kDiskFullMessage);
    return false;
}

bool PutBlockAt(Sink& out, std::uint64_t offset, const void* data, std::size_t n) {
    if (n == 0 || out.WriteAt(offset, data, n)) return true;
    out.Abort();
    ShowIOError(kDiskFullMessage);
    return false;
}

// Any failed commit is reported as DiskFull, after the sink is aborted.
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
    // stat follows symbolic links, so a link to a FIFO is refused like the FIFO itself. A path
    // that cannot be examined, or a directory, returns false without a message, which leaves the
    // caller's own open to deal with it.
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return false;
    ShowIOError(kCannotOpenMessage);
    return true;
}

}  // namespace formats
