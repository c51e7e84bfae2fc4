// Turning and mirroring a JPEG file by moving its DCT coefficients
// (TurboJPEG's transform), so that nothing of the picture is lost. Only
// perfect transforms are made: where the width or height is not a whole
// number of MCUs the edge blocks cannot move, and the caller encodes the
// pixels instead of trimming rows away.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/metadata/turn.h"

namespace formats {

enum class LosslessResult { Ok, NotPerfect, Failed };

// Transforms the JPEG bytes `src` into `out` without any of its markers
// (the caller splices the metadata it means to keep). No message: the
// caller decides what to do when this cannot be done. With `strict`, any
// warning of the library (a file cut short, damaged data) fails it too.
// `room`: bytes to keep free after the result, for the markers to come.
LosslessResult TransformJpeg(const std::vector<std::uint8_t>& src, Turn turn,
                             std::vector<std::uint8_t>& out, bool strict = false,
                             std::size_t room = 0);

// Whether a JPEG of this header could be turned perfectly.
bool PerfectTurnPossible(int width, int height, int mcuWidth, int mcuHeight, Turn turn);

}  // namespace formats

#include "formats/file_result.h"
#include "formats/metadata/metadata_store.h"
#include "image/image_record.h"
#include "image/metadata.h"

namespace formats {

// The file's identity now, into the record's source facts (path, device,
// inode, size, modification time); false when it cannot be asked.
bool RecordSourceFile(const std::string& path, image::SourceFacts& facts);
// Whether the file the facts name is still the one that was read.
bool SourceFileUnchanged(const image::SourceFacts& facts);

// The turn a store of this record can make on its source file's
// coefficients instead of encoding its pixels: the reader's turn upright
// followed by the turns since. False when the picture did not come from a
// JPEG, changed otherwise, or neither was turned nor needs turning.
// `rec` is the picture to be stored: where the record keeps a fingerprint,
// it must still be that picture.
bool LosslessTurnFor(const image::Metadata& md, const image::ImageRecord& rec, Turn& turn);

// Whether the record's fingerprint (if it keeps one) is that of `rec`:
// nothing but tracked turns changed the picture since the read.
bool PixelsAsRecorded(const image::Metadata& md, const image::ImageRecord& rec);
// After a whole-picture turn or mirror that found the pixels as recorded
// (`wasClean`, asked before it): the turn joins the record's and the
// fingerprint follows the new pixels. Otherwise the record stays as it is.
void NoteTurned(image::Metadata& md, bool wasClean, const image::ImageRecord& after, Turn turn);

// Stores `path` as the source JPEG turned by `turn`, with the metadata of
// `md` made true for the result (PrepareForStore for width × height).
// NotPerfect and Failed write nothing and say nothing (the caller encodes
// the pixels instead); a failed write of the result gives its message and
// `written` the code. `strict` as for TransformJpeg.
LosslessResult StoreJpegLossless(const std::string& path, const image::Metadata& md, Turn turn,
                                 int width, int height, const MetadataPolicy& policy,
                                 FileResult& written, bool strict = false);

}  // namespace formats
