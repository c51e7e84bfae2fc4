/*
 * Passes the two settings to and from the profile as integers. Loading and storing leave the JPEG
 * number unclamped; ClampJpegQuality turns 200 into 95.
 */
#include "formats/format_settings.h"

#include "platform/profile.h"

namespace formats {

int ClampJpegQuality(int quality) {
    if (quality < kJpegQualityMin) return kJpegQualityMin;
    if (quality > kJpegQualityMax) return kJpegQualityMax;
    return quality;
}

int LoadJpegQuality() {
    return platform::ProfileGetInt(kImageParaSection, kJpegQualityKey, kJpegQualityDefault);
}

void StoreJpegQuality(int quality) {
    platform::ProfileWriteInt(kImageParaSection, kJpegQualityKey, quality);
}

bool LoadGifInterlace() {
    // Any nonzero number counts as interlaced, not just the 1 that StoreGifInterlace writes.
    return platform::ProfileGetInt(kImageParaSection, kGifInterlaceKey, 0) != 0;
}

void StoreGifInterlace(bool interlace) {
    platform::ProfileWriteInt(kImageParaSection, kGifInterlaceKey, interlace ? 1 : 0);
}

}  // namespace formats
