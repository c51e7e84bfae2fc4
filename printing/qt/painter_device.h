// The drawing operations of a printer device on a QPainter, shared by the
// QPrinter device and the raster page. Subclasses own the paint device and
// the painter's life (Attach while painting, Detach before it ends).
#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPoint>

#include "printing/device.h"

namespace printing {

class PainterDevice : public PrinterDevice {
  public:
    int LogPixelsX() const override;
    int LogPixelsY() const override;

    int SetMapMode(int mode) override;
    int SetStretchBltMode(int mode) override;
    int StretchDIBits(int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
                      int hSrc, const std::uint8_t* bits, std::size_t bitsBytes,
                      const image::BitmapInfoHeader& header) override;

    void SelectFont(const LOGFONTA& font) override;
    Colour SetTextColor(Colour c) override;
    unsigned SetTextAlign(unsigned align) override;
    int SetBkMode(int mode) override;
    bool TextOut(int x, int y, const std::string& text) override;
    int DrawText(const std::string& text, Rect& rect, unsigned format) override;
    Size GetTextExtent(const std::string& text) override;

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH) override;
    Pen SelectPen(const Pen& pen) override;
    Brush SelectBrush(const Brush& brush) override;

    // The font the device draws with now.
    const QFont& CurrentFont() const { return font_; }

  protected:
    explicit PainterDevice(const QPaintDevice* metrics);
    // Starts drawing through `painter` (active on the device).
    void Attach(QPainter* painter);
    void Detach() { painter_ = nullptr; }
    // The device whose metrics fonts follow (for subclasses that make it
    // after this base); resets the font to the default one.
    void ResetMetrics(const QPaintDevice* metrics);
    QPainter* painter() const { return painter_; }

  private:
    void ApplyShapeStyle();
    void DrawLine(const QString& line, double left, double top);

    const QPaintDevice* metrics_;
    QPainter* painter_ = nullptr;
    QFont font_;
    int stretchMode_ = BLACKONWHITE;
    Colour textColour_ = 0;
    unsigned textAlign_ = TA_LEFT | TA_TOP;
    int bkMode_ = OPAQUE;
    int escapement_ = 0;  // tenths of a degree, from the selected font
    QPoint pos_;
    Pen pen_;
    Brush brush_;
};

}  // namespace printing
