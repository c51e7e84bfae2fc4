// What a person wants to know of a photo, from its metadata record: when
// and with what it was taken, where, its colour profile, print resolution
// and rating. Empty fields: the file does not say.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "image/metadata.h"

namespace formats {

struct PhotoSummary {
    std::string dateTaken;  // "2024:05:06 07:08:09", as EXIF writes it
    std::string make, model, lens;
    std::string exposureTime;  // "1/250"
    double fNumber = 0;
    int iso = 0;
    double focalLength = 0;                     // mm
    std::optional<double> latitude, longitude;  // degrees, north and east positive
    std::string profile;                        // the ICC profile's description
    image::Resolution resolution;
    int rating = -1;  // XMP rating, -1 … 5; -1 also when absent (see hasRating)
    bool hasRating = false;
};

PhotoSummary Summarize(const image::Metadata& md);

// The description of an ICC profile (its 'desc' tag, v2 text or v4
// multi-localised), or empty. Every offset is checked against the profile.
std::string IccDescription(const std::vector<std::uint8_t>& icc);

}  // namespace formats
