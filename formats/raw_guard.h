// Checks made on a RAW file's bytes before LibRaw parses them, for files
// that would make the system's LibRaw end the program rather than fail.
#pragma once

#include <cstddef>
#include <cstdint>

namespace formats {

// True when a TIFF-based RAW names a Hasselblad (or Imacon) camera in
// name fields so long that LibRaw 0.20's Hasselblad naming appends past
// its 64-byte buffers (the C library's overflow check then aborts the
// process). The fields are read the way LibRaw reads them: up to 63 bytes
// at the tag's place, to a newline, whatever the tag's count says.
bool RawCameraNamesOverflow(const std::uint8_t* data, std::size_t size);

}  // namespace formats
