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

// Whether lcms2 opens the profile; true for none.
bool ProfileReadable(const std::vector<std::uint8_t>& icc);

// The sRGB profile (lcms2's own, D65, v4 parametric curves).
const std::vector<std::uint8_t>& SrgbProfile();

// Whether the profile means sRGB: bringing colours from it to sRGB moves
// none by more than 2 levels (what sRGB profiles of different makers
// differ by). True for no profile; false for one lcms2 refuses.
bool ProfileIsSrgb(const std::vector<std::uint8_t>& icc);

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

// BMP, GIF and Targa have no place for a profile: readers take their
// numbers as sRGB. `format` is a format table name ("BMP").
bool FormatHoldsProfile(const std::string& format);

// Before a store of a record the caller owns into `format` (a table name;
// empty, as FormatOfPath gives for a name without extension: BMP): the
// colours go to sRGB when `toSrgb` asks or when the format holds no
// profile, so that they look the same in the stored file; a profile that
// means sRGB already is kept with its numbers. `source` names the picture
// in messages.
void ColoursForStore(image::ImageRecord& rec, image::Metadata& md, const std::string& source,
                     const std::string& format, bool toSrgb);

// The same for a record the store may not change (the open document),
// when the format of table row `format` holds no profile: Converted, with
// `out` a copy of `rec` in sRGB, for a picture in another space; AsItIs
// when `rec` can go as it is (no profile, sRGB, one lcms2 refuses — said
// once, naming `name`); NoMemory when the copy cannot be made.
enum class StoreCopy { AsItIs, Converted, NoMemory };
StoreCopy SrgbCopyForStore(const image::ImageRecord& rec, const image::Metadata& md,
                           const std::string& format, const std::string& name,
                           image::ImageRecord& out);

}  // namespace formats
