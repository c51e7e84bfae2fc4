// The one place where a picture reaches a page on a real printer or in a
// PDF file: the picture is reduced by area averaging to no more than its
// printed size at the device's resolution (and never beyond the resolution
// a photo print can show), and each distinct picture becomes one image of
// the document however often a page shows it. A colour transform for the
// printer belongs here too, so that it runs once per picture and document.
#pragma once

#include <QImage>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "formats/colour.h"
#include "printing/device.h"

namespace printing {

// Pixels beyond this many per inch of paper show nothing a print can hold;
// the page picture is reduced to it even on a finer device.
inline constexpr int kPagePictureMaxPpi = 300;

class PagePictures {
  public:
    // The picture for a destination of wDest × hDest device pixels (both
    // positive) on a device of `dpi`: the image to draw, and whether it is
    // line art (few colours: kept lossless in a PDF, where photos are
    // JPEG). Null when the source cannot be read as a 24-bit DIB.
    struct Prepared {
        const QImage* image = nullptr;
        bool lineArt = false;
    };
    // Colours are converted from the picture's profile to `output` (empty:
    // sRGB) with `intent`.
    Prepared Prepare(const PagePicture& picture, int wDest, int hDest, int dpi,
                     const std::vector<std::uint8_t>& output = {},
                     formats::ColourIntent intent = formats::ColourIntent::Perceptual);
    // A new document: nothing is shared with the previous one.
    void Clear() {
        cache_.clear();
        held_ = 0;
        made_ = 0;
    }
    // Distinct pictures of the document so far.
    std::size_t Size() const { return made_; }

    // Prepared pictures kept for drawing again, at most this many bytes: a
    // sheet of 200 photos holds a few, a calendar its one picture. One
    // dropped and met again is prepared (and embedded) anew.
    static constexpr std::size_t kKeepBytes = std::size_t(16) << 20;

  private:
    struct Entry {
        QImage image;
        bool lineArt = false;
        std::uint64_t used = 0;
    };
    void Trim(std::uint64_t keep);
    std::unordered_map<std::uint64_t, Entry> cache_;
    std::size_t held_ = 0;
    std::size_t made_ = 0;
    std::uint64_t clock_ = 0;
};

// A hash of the bytes (64 bits, four lanes, not cryptographic).
std::uint64_t HashBytes(const std::uint8_t* data, std::size_t size, std::uint64_t seed);

}  // namespace printing
