// A printer device that draws pages into an image: print previews, and the
// page routines' tests. Drawing works at once (a preview needs no page
// bracket); StartPage clears the page to white, EndPage keeps a copy.
#pragma once

#include <QImage>
#include <QPainter>
#include <vector>

#include "printing/qt/painter_device.h"

namespace printing {

class RasterDevice : public PainterDevice {
  public:
    // A page of width × height pixels at `dpi` dots per inch.
    RasterDevice(int width, int height, int dpi = 96);
    ~RasterDevice() override;

    int HorzRes() const override { return image_.width(); }
    int VertRes() const override { return image_.height(); }
    int StartDoc(const std::string& docName) override;
    int EndDoc() override;
    int StartPage() override;
    int EndPage() override;

    // The page being drawn.
    const QImage& Image() const { return image_; }
    // Pages finished with EndPage, in order (kept unless told otherwise: a
    // preview that only shows the page being drawn needs no copies).
    const std::vector<QImage>& Pages() const { return pages_; }
    void SetKeepPages(bool keep) { keepPages_ = keep; }
    const std::string& DocumentName() const { return docName_; }
    // 0x00BBGGRR of a pixel of the page being drawn.
    Colour PixelAt(int x, int y) const;

  private:
    QImage image_;
    QPainter painter_;
    std::vector<QImage> pages_;
    std::string docName_;
    bool keepPages_ = true;
};

}  // namespace printing
