// The display bitmap on Qt: the record's bottom-up 24-bit rows are converted
// once per refresh into a top-down RGB32 image, which the view then only
// copies and stretches. Painting never converts pixels.
#pragma once

#include <QImage>

#include "image/display.h"

namespace app {

class QtDisplaySurface : public image::DisplaySurface {
  public:
    QtDisplaySurface(int bufferWidth, int bufferHeight);
    void Refresh(const std::uint8_t* pixels, const image::BitmapInfoHeader& header) override;
    // Buffer width × buffer height; the picture is its top-left corner.
    const QImage& Image() const { return image_; }

  private:
    QImage image_;
};

class QtDisplayFactory : public image::DisplayFactory {
  public:
    image::DisplaySurface* Create(int bufferWidth, int bufferHeight) override;
};

// The surface of a record, or null when it has none (or not ours).
const QImage* DisplayImage(const image::DisplaySurface* surface);

}  // namespace app
