// What a reader or writer tells its caller besides the message it showed:
// one code per kind of failure, so that scripts and batch work can react
// (mirell-cli turns each into its own exit status).
#pragma once

#include <iosfwd>

namespace formats {

enum class FileResult {
    Ok,
    Unsupported,  // a file of a kind or variant no reader or writer handles
    Corrupt,      // the bytes contradict the format
    CutShort,     // the file ends before the picture does
    OutOfMemory,  // a pixel, backup or work block could not be had
    CannotOpen,   // the file could not be opened, read or created
    DiskFull,     // fewer bytes were written than asked
    Cancelled,    // the caller's progress callback asked to stop
};

// "ok", "unsupported", "corrupt", "cut short", "out of memory",
// "cannot open", "disk full", "cancelled".
const char* FileResultText(FileResult result);
// The text, so that test failures and logs name the code.
std::ostream& operator<<(std::ostream& out, FileResult result);

}  // namespace formats
