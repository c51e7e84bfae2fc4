/*
 * Hands the two settings to and from the platform's store, keeping no copy here, and bounds the
 * quality.
 */
#include "formats/format_settings.h"

#include "platform/settings.h"

namespace formats {

int ClampJpegQuality(int quality) {
    if (quality < kJpegQualityMin) return kJpegQualityMin;
    if (quality > kJpegQualityMax) return kJpegQualityMax;
    return quality;
}

int LoadJpegQuality() { return platform::ReadSetting(platform::setting::kJpegQuality); }

// The number is passed on unclamped: 120 goes out as 120, where ClampJpegQuality would give 95.
void StoreJpegQuality(int quality) {
    platform::WriteSetting(platform::setting::kJpegQuality, quality);
}

bool LoadGifInterlace() { return platform::ReadSetting(platform::setting::kGifInterlace); }

void StoreGifInterlace(bool interlace) {
    platform::WriteSetting(platform::setting::kGifInterlace, interlace);
}

}  // namespace formats
