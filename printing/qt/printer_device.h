// The printer device on a QPrinter: a CUPS queue or a PDF file.
#pragma once

#include <QPainter>
#include <QPrinter>
#include <memory>

#include "printing/qt/page_picture.h"
#include "printing/qt/painter_device.h"

namespace printing {

class QtPrinterDevice : public PainterDevice {
  public:
    explicit QtPrinterDevice(std::unique_ptr<QPrinter> printer);
    ~QtPrinterDevice() override;

    // The printable area in device pixels at the printer's resolution.
    int HorzRes() const override;
    int VertRes() const override;
    int StartDoc(const std::string& docName) override;
    int EndDoc() override;
    int StartPage() override;
    int EndPage() override;
    // Area-averaged to the printed size, one image per distinct picture.
    int DrawPicture(int xDest, int yDest, int wDest, int hDest, const PagePicture& p) override;
    // Distinct pictures of the document so far.
    std::size_t PictureCount() const { return pictures_.Size(); }

    QPrinter& printer() { return *printer_; }

  private:
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    PagePictures pictures_;
    bool inDoc_ = false;
    int pagesStarted_ = 0;
};

}  // namespace printing
