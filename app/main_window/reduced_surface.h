// The picture below actual size as the view shows it: at zoom 1/n every
// screen pixel is the mean of the n × n picture pixels under it (area
// averaged, so fine patterns turn grey instead of into false patterns).
// Built on the band threads for the part around what the window shows,
// anew only when the pixels, the zoom or the transform changed or the
// window scrolled out of the built part; a scroll step inside it copies.
// The colour conversion to the monitor runs on what is built, once.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>

#include "formats/colour_transform.h"

namespace app {

// The conversion the view applies to what it shows (the picture's colours
// to the monitor's), once for each image it builds, never at a plain
// repaint. Null: the pixels as stored.
using DisplayTransform = std::shared_ptr<const formats::ColourTransform>;

// Converts an RGB32 image in place, its rows shared among the band threads.
void ConvertImage(const formats::ColourTransform& transform, QImage& image);

// Bottom-up 24-bit rows of a picture (row 0 of the picture is the buffer's
// last row), as the display surface and a picture arriving hold them.
struct StoredRows {
    const std::uint8_t* pixels = nullptr;
    int width = 0, height = 0;        // picture
    int bufWidth = 0, bufHeight = 0;  // buffer
    unsigned generation = 0;          // grows whenever the pixels change
};

class ReducedSurface {
  public:
    // Makes `visible` (in reduced pixels: the picture at 1/n is
    // reducedWidth × reducedHeight, its top-left at 0, 0) available, built
    // with `margin` around it where the picture reaches. False when the
    // reduction cannot be made (no memory, a size it refuses).
    bool Cover(const StoredRows& rows, int n, int reducedWidth, int reducedHeight,
               const QRect& visible, const QSize& margin, const formats::ColourTransform* transform,
               unsigned transformGeneration);
    // The built part and where its top-left lies in reduced pixels.
    const QImage& Image() const { return image_; }
    QPoint Offset() const { return built_.topLeft(); }
    void Clear();

  private:
    struct Key {
        const std::uint8_t* pixels = nullptr;
        unsigned generation = 0, transform = 0;
        int n = 0, width = 0, height = 0, bufWidth = 0, bufHeight = 0, reducedWidth = 0,
            reducedHeight = 0;
        bool operator==(const Key&) const = default;
    };
    Key key_;
    QRect built_;
    QImage image_;
};

// The picture's pixels around what the window shows, converted, for the
// zooms at which the view samples single pixels (from actual size up): the
// conversion runs once for the part, and scrolling inside it samples the
// converted rows as it would sample the stored ones.
class ConvertedPart {
  public:
    // Makes picture pixels `visible` (clipped to the picture) available,
    // with `margin` around them where the picture reaches. False when the
    // rows do not describe a picture or there is no memory.
    bool Cover(const StoredRows& rows, const QRect& visible, const QSize& margin,
               const formats::ColourTransform& transform, unsigned transformGeneration);
    // The converted part as bottom-up rows of Part().width() × Part().height()
    // pixels (3 bytes: blue, green, red), as the stored rows are laid out.
    const std::uint8_t* Pixels() const { return pixels_.get(); }
    const QRect& Part() const { return built_; }
    void Clear();

  private:
    struct Key {
        const std::uint8_t* pixels = nullptr;
        unsigned generation = 0, transform = 0;
        int width = 0, height = 0, bufWidth = 0, bufHeight = 0;
        bool operator==(const Key&) const = default;
    };
    Key key_;
    QRect built_;
    std::unique_ptr<std::uint8_t[]> pixels_;
};

}  // namespace app
