// The picture below actual size as the view shows it: at zoom 1/n every
// screen pixel is the mean of the n × n picture pixels under it (area
// averaged, so fine patterns turn grey instead of into false patterns).
// Built on the band threads for the part around what the window shows,
// anew only when the pixels, the zoom or the transform changed or the
// window scrolled out of the built part; a scroll step inside it copies.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>

namespace app {

// A change the view applies to every picture image it builds before it is
// shown (for instance a conversion to the monitor's colours), in place on
// RGB32 pixels. Empty: the pixels as stored.
using DisplayTransform = std::function<void(QImage&)>;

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
               const QRect& visible, const QSize& margin, const DisplayTransform& transform,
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

}  // namespace app
