// The two I/O routines every reader and writer shares.
#pragma once

#include <cstddef>
#include <string>

#include "formats/file_result.h"
#include "formats/sink.h"
#include "platform/files.h"

namespace formats {

inline constexpr const char* kIOErrorCaption = "画像ﾌｧｲﾙI/Oｴﾗｰ";
inline constexpr const char* kDiskFullMessage =
    "転送先のドライブはいっぱいです。\n保存は失敗しました。";
inline constexpr const char* kNoMemoryMessage = "メモリが確保できません。";
inline constexpr const char* kCannotOpenMessage = "ファイルが開けません。";

// Message box without owner, caption "画像ﾌｧｲﾙI/Oｴﾗｰ", OK button.
void ShowIOError(const std::string& text);

// Shows `text` in that box and returns `code`: the one line of every
// failure of a reader or writer.
FileResult IOFailure(FileResult code, const std::string& text);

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
FileResult CommitSink(Sink& out);
FileResult CancelWrite(Sink& out);

}  // namespace formats
