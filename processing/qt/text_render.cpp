/*
 * Draws the text stamp with Qt, straight into the caller's 32-bit raster. RenderText makes sure of
 * a QGuiApplication, wraps the raster in a QImage, builds the font through FontFromLogFont and
 * draws line by line inside the box. A static initialiser at the end registers RenderText with the
 * text stamp, which reaches it through that hook.
 */
#include "processing/qt/text_render.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <algorithm>

#include "platform/qt/font_families.h"
#include "processing/qt/gui_app.h"

namespace processing::qt {

QString ResolveFamily(const std::string& utf8Face, std::uint8_t pitchAndFamily) {
    return platform::qt::InstalledFamilyForFace(utf8Face, pitchAndFamily);
}

// Needs a QGuiApplication already in place, as QFont and QFontMetrics depend on it; RenderText
// sees to that first.
QFont FontFromLogFont(const LogFontA& lf) {
    QFont f(ResolveFamily(FaceName(lf), lf.lfPitchAndFamily));
    // Glyphs of one solid colour, as the read-back wants them, unless the
    // record asks for smoothed text (ANTIALIASED_QUALITY and after).
    const bool smooth = lf.lfQuality >= 4;
    f.setStyleStrategy(smooth ? QFont::PreferAntialias
                              : QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferBitmap));
    f.setHintingPreference(QFont::PreferFullHinting);
    int weight = lf.lfWeight == 0 ? 400 : std::clamp(int(lf.lfWeight), 1, 1000);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // Negative height: the character (em) height; positive: the cell height,
    // ascent plus descent; zero: the usual screen font size.
    int h = lf.lfHeight;
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (h == INT32_MIN) h = -1;
    if (h < 0) {
        f.setPixelSize(std::clamp(-h, 1, 4096));
    } else {
        int cell = h == 0 ? 16 : std::clamp(h, 1, 4096);
        // Sets the cell height as a trial size, measures, then scales by the ratio: for cell 20
        // and a measured height of 25, 20 · 20 / 25 = 16 pixels.
        f.setPixelSize(cell);
        QFontMetrics fm(f);
        if (fm.height() > 0 && fm.height() != cell)
            f.setPixelSize(std::max(1, int(std::int64_t(cell) * cell / fm.height())));
    }
    if (lf.lfWidth > 0) {
        // Measured after the size is final, because the stretch is a percentage of the natural
        // width: lfWidth 12 against an average of 8 gives 150.
        QFontMetrics fm(f);
        int avg = fm.averageCharWidth();
        if (avg > 0) f.setStretch(std::clamp(int(std::int64_t(lf.lfWidth) * 100 / avg), 1, 4000));
    }
    return f;
}

bool RenderText(TextRaster& r, const std::string& utf8, const LogFontA& lf, ColorRef colour) {
    if (!EnsureGuiApplication()) return false;
    // The image borrows r.pixels without copying, so painting changes the raster itself; the
    // buffer must hold width · 4 bytes per row and outlive the painter.
    QImage img(reinterpret_cast<uchar*>(r.pixels), r.width, r.height, r.width * 4,
               QImage::Format_RGB32);
    QPainter p(&img);
    if (!p.isActive()) return false;
    const QFont font = FontFromLogFont(lf);
    const bool smooth = lf.lfQuality >= 4;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, smooth);
    p.setFont(font);
    p.setPen(QColor(GetR(colour), GetG(colour), GetB(colour)));
    p.setBackgroundMode(Qt::TransparentMode);
    // Set before the translation and rotation, so the clip stays an upright box in raster
    // coordinates even when the text is turned.
    p.setClipRect(QRect(r.boxX, r.boxY, std::max(r.boxWidth, 0), std::max(r.boxHeight, 0)));
    p.translate(r.boxX, r.boxY);
    // Escapement counts tenths of a degree counter-clockwise while Qt turns clockwise, hence the
    // sign: 900 becomes rotate(-90).
    if (lf.lfEscapement) p.rotate(-lf.lfEscapement / 10.0);
    const QFontMetrics fm(font, &img);
    QString text = QString::fromUtf8(utf8.c_str(), int(utf8.size()));
    // Pairs go first; otherwise the next replacement would make two line breaks out of one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    const QStringList lines = text.split(QChar('\n'));
    int baseline = fm.ascent();
    for (const QString& line : lines) {
        if (!line.isEmpty()) p.drawText(0, baseline, line);
        // Empty lines draw nothing but still move the baseline down.
        baseline += fm.ascent() + fm.descent();
    }
    return true;
}

namespace {
// Installs the renderer when the library is linked into a program.
const bool g_installed = [] {
    SetTextRenderer(&RenderText);
    return true;
}();
}  // namespace

}  // namespace processing::qt
