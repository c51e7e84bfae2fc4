// Colour profiles through Little CMS 2: what a picture's embedded ICC
// profile is called, and its pixels brought to sRGB on request (the web,
// thumbnails, formats that cannot carry a profile). Pixels otherwise stay
// in the file's own colour space: every operation works on the numbers as
// stored and every store writes them back with the same profile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/image_record.h"
#include "image/metadata.h"

namespace formats {

// The profile's own description ('desc'), "sRGB" for a picture without
// one, empty when the profile cannot be read.
std::string ProfileDescription(const std::vector<std::uint8_t>& icc);

// The sRGB profile (lcms2's own, D65, v4 parametric curves).
const std::vector<std::uint8_t>& SrgbProfile();

enum class ColourResult { Converted, AlreadySrgb, BadProfile };

// Converts the record's rows from md.icc to sRGB (perceptual intent, as
// colour-managed tools convert by default) and makes md.icc the sRGB
// profile. A picture without a profile is sRGB already and is left alone.
// A profile lcms2 refuses leaves the pixels as they are (taken as sRGB),
// drops the profile and says so once, naming `name`.
ColourResult ConvertToSrgb(image::ImageRecord& rec, image::Metadata& md, const std::string& name);

// Rows of four bytes a pixel, blue, green, red and one left alone (QImage's
// RGB32 as it lies in memory), converted in place from the profile `from`
// to the profile `to` (empty: sRGB). Relative colorimetric with black-point
// compensation keeps paper white as white; perceptual squeezes a wider gamut
// in. False, with the rows untouched, when a profile is refused or is not
// RGB or grey (a grey `from` reads the green byte); nothing to do when
// `from` is empty and `to` is sRGB.
enum class ColourIntent { Perceptual, RelativeColorimetric };
bool ConvertBgrxRows(std::uint8_t* base, std::ptrdiff_t stride, int width, int height,
                     const std::vector<std::uint8_t>& from, const std::vector<std::uint8_t>& to,
                     ColourIntent intent);

}  // namespace formats
