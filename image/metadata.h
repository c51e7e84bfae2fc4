// What a photo carries besides its pixels, kept as the file held it so that
// a store can put it back: the EXIF block, the XMP packet, the IPTC data,
// the colour profile and the print resolution. Readers fill it, the
// document keeps it beside its picture, writers write it in their format's
// own place. A picture made in the program (new, pasted) carries none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace image {

struct Resolution {
    enum class Unit : std::uint8_t { None, Inch, Centimetre };
    // Pixels per unit; 0 when the file says nothing. With Unit::None the
    // two only give the pixels' aspect.
    double x = 0;
    double y = 0;
    Unit unit = Unit::None;
    bool Known() const { return x > 0 && y > 0; }
    bool operator==(const Resolution&) const = default;
};

// How the picture reached the record, for the decisions a store makes: a
// JPEG that only was turned or mirrored since it was read can be written by
// transforming its coefficients instead of encoding it again.
struct SourceFacts {
    std::string format;          // "JPEG", "PNG", … as the format table names it; empty: none
    int jpegQuality = 0;         // estimated from the quantisation tables; 0: unknown
    int storedOrientation = 1;   // the file's EXIF/TIFF orientation (1–8) as it was read
    bool turnedUpright = false;  // the reader applied storedOrientation to the pixels
    // The file as it was when read, so that a store that goes back to it
    // (the lossless JPEG turn) can tell that it did not change since.
    std::string path;
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = -1, mtimeNs = 0;
    // Since the read: the whole-picture turns and mirrors, composed (a
    // formats::Turn value, 0 none), and whether anything else changed the
    // pixels (an edit, a resize, a paste).
    std::uint8_t turnSinceRead = 0;
    bool pixelsChanged = false;
    bool operator==(const SourceFacts&) const = default;
};

struct Metadata {
    // The TIFF-structured EXIF block: from its byte-order mark ("II*\0" or
    // "MM\0*") on, without the "Exif\0\0" of JPEG's APP1.
    std::vector<std::uint8_t> exif;
    // The XMP packet, UTF-8 XML (JPEG's extended XMP joined into one).
    std::string xmp;
    // Photoshop image resources ("8BIM" blocks, JPEG APP13 without its
    // "Photoshop 3.0\0" prefix) or, from TIFF tag 33723, bare IPTC-IIM
    // records; iptcIsResources says which.
    std::vector<std::uint8_t> iptc;
    bool iptcIsResources = true;
    // The embedded ICC profile, whole; empty: the picture is sRGB.
    std::vector<std::uint8_t> icc;
    Resolution resolution;
    SourceFacts source;

    bool Empty() const {
        return exif.empty() && xmp.empty() && iptc.empty() && icc.empty() && !resolution.Known();
    }
    void Clear() { *this = Metadata(); }
    bool operator==(const Metadata&) const = default;
};

}  // namespace image
