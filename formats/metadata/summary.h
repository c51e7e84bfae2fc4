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

// The lines a person reads, alike in the command-line tool and the window:
// a number without trailing zeros ("5.6", "300"), the camera ("Canon EOS
// R6": the make once), the exposure ("1/250 s, f/5.6, ISO 200, 50 mm") and
// the position ("35.681236 N, 139.767125 E"); empty when the file says none.
std::string PlainNumber(double v);
std::string CameraText(const PhotoSummary& s);
std::string ExposureText(const PhotoSummary& s);
std::string GpsText(const PhotoSummary& s);

// The description of an ICC profile (its 'desc' tag, v2 text or v4
// multi-localised), or empty. Every offset is checked against the profile.
std::string IccDescription(const std::vector<std::uint8_t>& icc);

}  // namespace formats
