// The clipboard bitmap (CF_DIB): a 40-byte BITMAPINFOHEADER followed by the
// pixel rows, bottom-up. Built from the processing rectangle for copying out,
// decoded into an image record for pasting and merging.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/document.h"
#include "image/image_record.h"
#include "platform/memory.h"

namespace processing {

inline constexpr int kCfDib = 8;

// A block of 40 + stride·Hc bytes, Wc × Hc = the rectangle's own size, each
// row of 3·Wc bytes padded with zeros to a multiple of 4 (stride), rows from
// the rectangle's bottom row up. The header is a copy of the
// image's own with the size fields set, so the image's header never changes.
// Null when the block cannot be allocated (no message: the caller words it).
platform::MemHandle BuildClipboardBitmap(const CMirellDoc& doc, int left, int top, int right,
                                         int bottom);

enum class DibResult { Ok, Unsupported, Truncated, NoMemory };

// Decodes a CF_DIB block of `size` bytes (4-, 8- and 24-bit uncompressed;
// also 32-bit, which other programs put on the clipboard) into `rec` as a
// 24-bit record whose picture fills the top-left corner of a buffer rounded
// up to multiples of 4. Never reads a byte beyond the block, whatever its
// header claims; a colour index beyond the table gives black.
DibResult DecodeClipboardBitmap(const std::uint8_t* data, std::size_t size, image::ImageRecord& rec,
                                bool withBackup);

}  // namespace processing
