// The two I/O routines every reader and writer shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/file_result.h"
#include "formats/sink.h"
#include "image/image_record.h"
#include "platform/files.h"

namespace formats {

inline constexpr const char* kIOErrorCaption = "画像ﾌｧｲﾙI/Oｴﾗｰ";
inline constexpr const char* kDiskFullMessage =
    "転送先のドライブはいっぱいです。\n保存は失敗しました。";
inline constexpr const char* kNoMemoryMessage = "メモリが確保できません。";
inline constexpr const char* kCannotOpenMessage = "ファイルが開けません。";
// A picture whose pixel block the machine (or the limit set for it) cannot
// give: said with the file and the picture's size, since nothing else ran
// short.
inline constexpr const char* kTooLargeMessage = "画像が大きすぎてﾒﾓﾘｰに入りません";

// Message box without owner, caption "画像ﾌｧｲﾙI/Oｴﾗｰ", OK button.
void ShowIOError(const std::string& text);

// Shows `text` in that box and returns `code`: the one line of every
// failure of a reader or writer.
FileResult IOFailure(FileResult code, const std::string& text);

// "<name>--画像が大きすぎてﾒﾓﾘｰに入りません\n(W x H, size)"; without the
// name when there is none.
std::string TooLargeText(const std::string& name, std::int64_t width, std::int64_t height);
// Shows TooLargeText in the I/O error box; returns FileResult::OutOfMemory.
FileResult TooLargeFailure(const std::string& name, std::int64_t width, std::int64_t height);
// The failure of image::AllocateImage for a picture of width × height:
// a size beyond the limits, or a picture-sized block (64 MB and more) that
// could not be had, says the picture is too large; a smaller block that
// failed says memory ran short.
FileResult AllocFailure(image::AllocResult r, const std::string& name, std::int64_t width,
                        std::int64_t height);
// The text AllocFailure shows.
std::string AllocFailureText(image::AllocResult r, const std::string& name, std::int64_t width,
                             std::int64_t height);

// A store the format's own size fields cannot describe, said before a byte
// is written: "<path>--画像が大きすぎてこの形式では保存できません。\n(BMP: 4 GB)".
FileResult TooLargeForFormat(const std::string& path, const char* format);
// Largest file the 32-bit size and offset fields of BMP and TIFF can describe.
inline constexpr std::uint64_t kMaxFileBytes32 = 0xFFFFFFFFull;

// True, after the cannot-open message, when `path` names a FIFO, socket or
// device: readers that open a file by name call it first, since such an
// open would wait for a writer, and such a file may never end.
bool RefuseNonRegular(const std::string& path);

// Writes n bytes in one call; on a short write closes the file, shows the
// disk-full message and returns false.
bool WriteBlock(platform::File& f, const void* data, std::size_t n);

// The same steps of a writer over a sink. OpenSink: false after the
// cannot-open message. PutBlock: n bytes; on a short write the sink is
// given up and the disk-full message shown. CommitSink: Ok, or DiskFull
// after that message. CancelWrite: the sink given up without a word, as
// the caller asked (Cancelled).
bool OpenSink(Sink& out);
bool PutBlock(Sink& out, const void* data, std::size_t n);
// The same at a place in the file (Sink::WriteAt).
bool PutBlockAt(Sink& out, std::uint64_t offset, const void* data, std::size_t n);
FileResult CommitSink(Sink& out);
FileResult CancelWrite(Sink& out);

}  // namespace formats
