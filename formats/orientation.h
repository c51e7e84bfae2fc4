// Turning a freshly read record upright by the orientation its file
// records (EXIF in JPEG, the Orientation tag in TIFF), so that every
// operation, store and print sees the picture as the camera meant it.
//
// Orientation values (TIFF 6.0 tag 274): where the stored row 0 and
// column 0 lie in the upright picture.
//   1 top, left       (as stored)      5 left, top     (transposed)
//   2 top, right      (mirrored)       6 right, top    (turn 90° clockwise)
//   3 bottom, right   (turned 180°)    7 right, bottom (transverse)
//   4 bottom, left    (flipped)        8 left, bottom  (turn 90° counter-clockwise)
#pragma once

#include <string>

#include "image/image_record.h"

namespace formats {

// IMAGEPARA/Orientation (default 1): 0 keeps the stored pixels as they are.
bool OrientationEnabled();

// Turns the record for `orientation`; 0, 1 and values outside 1–8 leave
// it as it is. 2–4 work in place; 5–8 swap width and height into a new
// record (with backup when the old one had one). False, with the record
// released, when the new record cannot be had: a picture-sized block says
// "<name>--画像が大きすぎてﾒﾓﾘｰに入りません" with the size (see
// AllocFailure), a small one "メモリが確保できません。".
bool OrientRecord(image::ImageRecord& rec, int orientation, const std::string& name = {});

}  // namespace formats
