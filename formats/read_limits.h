// What every reader checks before it trusts the sizes a file declares, and
// the messages it gives when the file does not hold what it declares.
//
// A header can ask for a picture of gigabytes in a file of a few bytes. A
// reader works out the least number of bytes the declared picture can take
// in its coding and calls RefuseTooShort before allocating: when the buffer
// would be large and the file holds less than that least, the read is
// refused at once instead of allocating gigabytes for a black picture. The
// threshold and the cut-short text are those of formats/codec_support.h, so
// that every reader judges and words it alike.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "formats/codec_support.h"
#include "formats/file_result.h"
#include "formats/partial_reads.h"
#include "formats/request.h"

namespace formats {

inline constexpr const char* kTooShortMessage =
    "ﾌｧｲﾙが画像の大きさに対して短すぎます\nﾌｧｲﾙを展開できません。";
// True, after the I/O error box kTooShortMessage, when the picture's buffer
// would exceed kPlausibilityFloor and `available` (the bytes the file holds
// for the picture) is below `least` (the fewest its coding can take).
bool RefuseTooShort(std::int64_t width, std::int64_t height, std::int64_t available,
                    std::int64_t least);

// Least sizes of the usual codings, for `units` (pixels, or bytes of
// decoded rows) of picture.
// Run-length coding whose best packet gives `maxRun` units for
// `packetBytes` bytes (BMP RLE8: 255 and 2; Targa: 128 and 1 + pixel bytes;
// PackBits: 128 and 2).
std::int64_t LeastRunLengthBytes(std::int64_t units, int maxRun, int packetBytes);
// LZW with codes of at most 12 bits: no code stands for more than 4096
// units, so no byte holds more than 4096 / 1.5 of them.
std::int64_t LeastLzwBytes(std::int64_t units);

// The messages of one read, each distinct text shown once: a file of
// thousands of broken frames gives one box per fault, not thousands.
class ReadMessages {
  public:
    // `report`, when given, learns that the file was cut short.
    explicit ReadMessages(ReadReport* report = nullptr) : report_(report) {}
    void Show(const std::string& text);
    // Shows the text (once) and returns the code, for a read's failures.
    FileResult Fail(FileResult code, const std::string& text) {
        Show(text);
        return code;
    }
    // Says once that the file ended before its picture did.
    void CutShort() {
        NoteCutShort(report_);
        Show(kCutShortMessage);
    }

  private:
    ReadReport* report_;
    std::set<std::string> shown_;
};

}  // namespace formats
