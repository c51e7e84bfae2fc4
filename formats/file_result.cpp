/*
 * Turns a result code into fixed text, which the stream operator prints too, so both give the same
 * words.
 */
#include "formats/file_result.h"

#include <ostream>

namespace formats {

const char* FileResultText(FileResult result) {
    switch (result) {
        case FileResult::Ok:
            return "ok";
        case FileResult::Unsupported:
            return "unsupported";
        case FileResult::Corrupt:
            return "corrupt";
        case FileResult::CutShort:
            return "cut short";
        case FileResult::OutOfMemory:
            return "out of memory";
        case FileResult::CannotOpen:
            return "cannot open";
        case FileResult::DiskFull:
            return "disk full";
        case FileResult::Cancelled:
            return "cancelled";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer, so a
    // caller never gets null.
    return "unknown";
}

std::ostream& operator<<(std::ostream& out, FileResult result) {
    return out << FileResultText(result);
}

}  // namespace formats
