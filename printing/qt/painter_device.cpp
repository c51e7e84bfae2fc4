/*
 * Carries out GDI-style drawing calls with a QPainter. Font, colours, alignment, pen, brush and
 * position are kept in the device and put on the painter when something is drawn, between a save
 * and a restore, so one call's settings do not leak into the next. Text is measured against a
 * separate metrics device, which lets layout run before a painter is attached. Drawing needs
 * Attach first; without a painter the drawing calls put nothing on the page, and those with a
 * result return 0 or false.
 */
#include "printing/qt/painter_device.h"

#include <QFontMetrics>
#include <QImage>
#include <QPen>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "printing/qt/font_map.h"

namespace printing {

namespace {

// The lowest byte is red, then green, then blue: 0x0000FF is pure red.
QColor ToQColor(Colour c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Text lines as DrawText breaks them: at CR LF, LF or CR.
QStringList HardLines(const QString& text) {
    QString t = text;
    // The pair goes first; otherwise CR LF would count as two breaks. A break at the very end
    // yields an empty last line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// Greedy wrapping: after the last blank that fits, else before the first
// character that does not (every line keeps at least one character).
QStringList WrapLine(const QString& line, const QFontMetrics& fm, int width) {
    QStringList out;
    QString rest = line;
    while (fm.horizontalAdvance(rest) > width && rest.size() > 1) {
        // The number of leading characters that fit, at least one, so that the loop moves forward
        // even in a very narrow width.
        qsizetype fit = 1;
        while (fit < rest.size() && fm.horizontalAdvance(rest.left(fit + 1)) <= width) ++fit;
        if (fit < rest.size() && rest[fit - 1].isHighSurrogate()) ++fit;  // never half a pair
        // Looks one character past the fit, since a blank just beyond the edge is still a good
        // place to break. If two characters of "ab cd" fit, the blank at index 2 is found and the
        // lines are "ab" and "cd".
        qsizetype blank = rest.left(fit + 1).lastIndexOf(QLatin1Char(' '));
        // A blank at index 0 is not used, as it would give an empty line.
        qsizetype cut = blank > 0 ? blank : fit;
        out << rest.left(cut);
        rest = rest.mid(cut);
        // Only the blank at the break is swallowed; further ones open the next line.
        if (blank > 0) rest = rest.mid(1);
    }
    out << rest;
    return out;
}

}  // namespace

// The zeroed LOGFONTA gives the default 10-point font, so text can be measured before SelectFont
// is called. The metrics device is used through this pointer later and must stay alive.
PainterDevice::PainterDevice(const QPaintDevice* metrics) : metrics_(metrics) {
    font_ = MakeQFont(LOGFONTA{}, metrics_);
}

// Font sizes depend on the device's metrics, so the selected font is replaced by the default one
// and callers must select theirs again.
void PainterDevice::ResetMetrics(const QPaintDevice* metrics) {
    metrics_ = metrics;
    font_ = MakeQFont(LOGFONTA{}, metrics_);
}

int PainterDevice::LogPixelsX() const { return metrics_->logicalDpiX(); }
int PainterDevice::LogPixelsY() const { return metrics_->logicalDpiY(); }

void PainterDevice::Attach(QPainter* painter) {
    painter_ = painter;
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    // The picture reaches the paper as it is: no JPEG round in a PDF.
    painter_->setRenderHint(QPainter::LosslessImageRendering, true);
    // Picks up a stretch mode that was set before there was a painter.
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, stretchMode_ == HALFTONE);
}

// Coordinates are taken as device pixels, so any mode but MM_TEXT is refused with 0. Nothing is
// stored.
int PainterDevice::SetMapMode(int mode) { return mode == MM_TEXT ? MM_TEXT : 0; }

int PainterDevice::SetStretchBltMode(int mode) {
    int old = stretchMode_;
    // An unknown mode changes nothing, but the current one is still returned.
    if (mode >= BLACKONWHITE && mode <= HALFTONE) stretchMode_ = mode;
    if (painter_)
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, stretchMode_ == HALFTONE);
    return old;
}

// Draws uncompressed 24-bit bitmaps only. The result is the number of source rows used after
// cutting, or 0 when nothing is drawn.
int PainterDevice::StretchDIBits(int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc,
                                 int wSrc, int hSrc, const std::uint8_t* bits,
                                 std::size_t bitsBytes, const image::BitmapInfoHeader& h) {
    if (!painter_ || !bits || h.biBitCount != 24 || h.biCompression != 0 || h.biWidth <= 0 ||
        h.biHeight == 0 || h.biHeight == INT32_MIN || wDest == 0 || hDest == 0)
        return 0;
    const std::int64_t width = h.biWidth;
    const std::int64_t height = std::abs(std::int64_t(h.biHeight));
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16.
    const std::int64_t stride = (width * 3 + 3) & ~std::int64_t(3);
    if (stride * height > std::int64_t(bitsBytes) || stride > INT32_MAX) return 0;
    // Cut the source to the bitmap, moving the destination with it.
    const std::int64_t x0 = std::max<std::int64_t>(xSrc, 0), y0 = std::max<std::int64_t>(ySrc, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(xSrc) + wSrc, width);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(ySrc) + hSrc, height);
    if (wSrc <= 0 || hSrc <= 0 || x1 <= x0 || y1 <= y0) return 0;
    // The scale comes from the sizes before cutting, so cutting does not change the magnification.
    // With xSrc -10, wSrc 110, wDest 220 and a bitmap 100 wide, the scale is 2, the drawing starts
    // 20 to the right of xDest and is 200 wide.
    const double sx = double(wDest) / wSrc, sy = double(hDest) / hSrc;
    // The image refers to the caller's bytes without copying them, so they must stay valid until
    // drawImage is done.
    const QImage img(bits, int(width), int(height), int(stride), QImage::Format_BGR888);

    QRectF source(double(x0), double(y0), double(x1 - x0), double(y1 - y0));
    const double dLeft = xDest + (x0 - xSrc) * sx;
    const double dWidth = (x1 - x0) * sx;
    const double dHeight = (y1 - y0) * sy;
    painter_->save();
    if (h.biHeight > 0) {
        // ySrc counts rows from the bottom; row y0 of the image is the
        // bottom of what is drawn, so draw upside down.
        const double dBottom = yDest + hDest - (y0 - ySrc) * sy;
        painter_->translate(dLeft, dBottom);
        painter_->scale(1.0, -1.0);
    } else {
        painter_->translate(dLeft, yDest + (y0 - ySrc) * sy);
    }
    QRectF target(0, 0, dWidth, dHeight);
    if (dWidth < 0 || dHeight < 0) {
        // Negative destination sizes mirror, as in GDI.
        painter_->scale(dWidth < 0 ? -1.0 : 1.0, dHeight < 0 ? -1.0 : 1.0);
        target = QRectF(0, 0, std::abs(dWidth), std::abs(dHeight));
    }
    painter_->drawImage(target, img, source);
    painter_->restore();
    return int(y1 - y0);
}

void PainterDevice::SelectFont(const LOGFONTA& font) {
    font_ = MakeQFont(font, metrics_);
    // Kept apart because the QFont does not carry it. TextOut turns its text by it; DrawText lays
    // out level lines.
    escapement_ = font.lfEscapement;
}

Colour PainterDevice::SetTextColor(Colour c) {
    Colour old = textColour_;
    // The top byte is dropped, so the value handed back later is a plain colour.
    textColour_ = c & 0xFFFFFF;
    return old;
}

unsigned PainterDevice::SetTextAlign(unsigned align) {
    unsigned old = textAlign_;
    textAlign_ = align;
    return old;
}

int PainterDevice::SetBkMode(int mode) {
    int old = bkMode_;
    if (mode == TRANSPARENT || mode == OPAQUE) bkMode_ = mode;
    return old;
}

// `top` is the top of the character cell, while Qt places text by its baseline, hence the added
// ascent. The caller must have set font_ on the painter and saved its state, since the pen is
// changed here. An opaque background is painted white, before the text.
void PainterDevice::DrawLine(const QString& line, double left, double top) {
    QFontMetrics fm(font_, const_cast<QPaintDevice*>(metrics_));
    if (bkMode_ == OPAQUE)
        painter_->fillRect(QRectF(left, top, fm.horizontalAdvance(line), fm.height()), Qt::white);
    painter_->setPen(ToQColor(textColour_));
    painter_->drawText(QPointF(left, top + fm.ascent()), line);
}

bool PainterDevice::TextOut(int x, int y, const std::string& text) {
    if (!painter_) return false;
    const QString s = FromUtf8(text);
    QFontMetrics fm(font_, const_cast<QPaintDevice*>(metrics_));
    const int w = fm.horizontalAdvance(s);
    double left = 0;  // relative to the reference point
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM. The wider value
    // is therefore compared whole and first.
    if ((textAlign_ & TA_CENTER) == TA_CENTER)
        left = -w / 2.0;
    else if (textAlign_ & TA_RIGHT)
        left = -w;
    double top = 0;
    if ((textAlign_ & TA_BASELINE) == TA_BASELINE)
        top = -fm.ascent();
    else if (textAlign_ & TA_BOTTOM)
        top = -fm.height();
    painter_->save();
    painter_->setFont(font_);
    // Moving the origin to the reference point first makes the text turn about that point.
    // Escapement counts tenths of a degree counterclockwise and Qt turns clockwise, so 900 becomes
    // -90.
    painter_->translate(x, y);
    if (escapement_ != 0) painter_->rotate(-escapement_ / 10.0);
    DrawLine(s, left, top);
    painter_->restore();
    return true;
}

int PainterDevice::DrawText(const std::string& text, Rect& rect, unsigned format) {
    const QString s = FromUtf8(text);
    QFontMetrics fm(font_, const_cast<QPaintDevice*>(metrics_));
    QStringList lines;
    // A single line drops its breaks instead of obeying them, and DT_WORDBREAK has no effect on
    // it.
    if (format & DT_SINGLELINE) {
        QString one = s;
        one.remove(QLatin1Char('\r'));
        one.remove(QLatin1Char('\n'));
        lines << one;
    } else {
        for (const QString& l : HardLines(s)) {
            if (format & DT_WORDBREAK)
                lines << WrapLine(l, fm, std::max(1, rect.Width()));
            else
                lines << l;
        }
    }
    const int lineH = fm.height();
    const int total = lineH * int(lines.size());
    // Measuring comes before the painter test, so it works with none attached. Three lines of
    // height 16 from top 10 set the bottom to 58 and return 48.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const QString& l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
        rect.right = rect.left + widest;
        rect.bottom = rect.top + total;
        return total;
    }
    if (!painter_) return 0;
    double top = rect.top;
    // Vertical alignment applies to single lines only; other text starts at the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_BOTTOM)
            top = rect.bottom - lineH;
        else if (format & DT_VCENTER)
            top = rect.top + (rect.Height() - lineH) / 2;
    }
    painter_->save();
    painter_->setFont(font_);
    if (!(format & DT_NOCLIP))
        painter_->setClipRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
    for (const QString& l : lines) {
        // Each line is aligned by its own width. A centred line of 120 in a rectangle of 100
        // starts 10 to the left of it, and clipping cuts the overhang unless DT_NOCLIP is given.
        const int w = fm.horizontalAdvance(l);
        double left = rect.left;
        if (format & DT_CENTER)
            left = rect.left + (rect.Width() - w) / 2;
        else if (format & DT_RIGHT)
            left = rect.right - w;
        DrawLine(l, left, top);
        top += lineH;
    }
    painter_->restore();
    return total;
}

// Measures the text as one unrotated line, without breaking it.
Size PainterDevice::GetTextExtent(const std::string& text) {
    QFontMetrics fm(font_, const_cast<QPaintDevice*>(metrics_));
    return {fm.horizontalAdvance(FromUtf8(text)), fm.height()};
}

// Must be called between save and restore, as it replaces the painter's pen and brush.
void PainterDevice::ApplyShapeStyle() {
    if (pen_.null) {
        painter_->setPen(Qt::NoPen);
    } else {
        QPen p(ToQColor(pen_.colour));
        // At least 1, because Qt takes width 0 as a cosmetic pen that ignores scaling.
        p.setWidth(std::max(1, pen_.width));
        if (pen_.width > 1) {
            p.setCapStyle(Qt::RoundCap);
            p.setJoinStyle(Qt::RoundJoin);
        } else {
            p.setCapStyle(Qt::SquareCap);
            p.setJoinStyle(Qt::MiterJoin);
        }
        painter_->setPen(p);
    }
    painter_->setBrush(brush_.null ? QBrush(Qt::NoBrush) : QBrush(ToQColor(brush_.colour)));
}

void PainterDevice::MoveTo(int x, int y) { pos_ = QPoint(x, y); }

void PainterDevice::LineTo(int x, int y) {
    const QPoint from = pos_;
    // The position moves even when nothing is drawn, so a chain of LineTo calls keeps its shape.
    // Returning on equal points also keeps the division by n below from meeting zero.
    pos_ = QPoint(x, y);
    if (!painter_ || pen_.null || from == pos_) return;
    painter_->save();
    ApplyShapeStyle();
    if (pen_.width > 1) {
        painter_->drawLine(from, pos_);
    } else {
        // A line leaves out its last pixel: end one step short on the long axis.
        const int dx = x - from.x(), dy = y - from.y();
        // From (0,0) to (10,4) n is 10 and the line ends at (9,4). A line one step long ends where
        // it began and becomes a single point.
        const int n = std::max(std::abs(dx), std::abs(dy));
        const QPoint end(from.x() + int(std::lround(double(dx) * (n - 1) / n)),
                         from.y() + int(std::lround(double(dy) * (n - 1) / n)));
        if (end == from)
            painter_->drawPoint(from);
        else
            painter_->drawLine(from, end);
    }
    painter_->restore();
}

namespace {
// Accepts corners in either order. Edges 10 and 20 give a width of 9, whose one-pixel outline
// covers pixels 10 to 19. Equal edges give -1, which the callers take as nothing to draw.
QRect Normalised(int l, int t, int r, int b) {
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    // Outline and fill together cover left..right−1, top..bottom−1; without a
    // pen the figure is a pixel smaller each way, as in GDI.
    return QRect(l, t, r - l - 1, b - t - 1);
}
}  // namespace

void PainterDevice::Rectangle(int left, int top, int right, int bottom) {
    if (!painter_) return;
    QRect r = Normalised(left, top, right, bottom);
    if (r.width() < 0 || r.height() < 0) return;
    painter_->save();
    ApplyShapeStyle();
    painter_->drawRect(r);
    painter_->restore();
}

void PainterDevice::Ellipse(int left, int top, int right, int bottom) {
    if (!painter_) return;
    QRect r = Normalised(left, top, right, bottom);
    if (r.width() < 0 || r.height() < 0) return;
    painter_->save();
    ApplyShapeStyle();
    painter_->drawEllipse(r);
    painter_->restore();
}

void PainterDevice::RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH) {
    if (!painter_) return;
    QRect r = Normalised(left, top, right, bottom);
    if (r.width() < 0 || r.height() < 0) return;
    painter_->save();
    ApplyShapeStyle();
    // The corner sizes are full widths and heights of the corner ellipse, while Qt wants radii,
    // hence the halves.
    painter_->drawRoundedRect(QRectF(r), std::abs(cornerW) / 2.0, std::abs(cornerH) / 2.0,
                              Qt::AbsoluteSize);
    painter_->restore();
}

// The pen is only remembered here and reaches the painter with the next shape. The old one is
// returned by value, so a caller can put it back by selecting it again.
Pen PainterDevice::SelectPen(const Pen& pen) {
    Pen old = pen_;
    pen_ = pen;
    return old;
}

Brush PainterDevice::SelectBrush(const Brush& brush) {
    Brush old = brush_;
    brush_ = brush;
    return old;
}

}  // namespace printing
