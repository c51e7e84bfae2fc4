#include "printing/qt/font_map.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/qt/font_families.h"

namespace printing {

QStringList FamiliesForFace(const LOGFONTA& font) {
    return platform::qt::FamiliesForFace(FaceNameOf(font), font.lfPitchAndFamily);
}

QFont MakeQFont(const LOGFONTA& lf, const QPaintDevice* device) {
    QFont f;
    f.setFamilies(FamiliesForFace(lf));
    f.setStyleHint((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN ? QFont::Serif : QFont::SansSerif);
    const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    if ((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH) f.setFixedPitch(true);
    f.setHintingPreference(QFont::PreferNoHinting);

    const int dpi = device ? std::max(1, device->logicalDpiY()) : 96;
    // Clamped before negating or squaring: INT_MIN or 100000 must not overflow.
    const int height = std::clamp<int>(lf.lfHeight, -image::kMaxFontPixels, image::kMaxFontPixels);
    if (height < 0) {
        f.setPixelSize(std::max(1, -height));
    } else if (height > 0) {
        // A cell height: find the character height that gives it.
        f.setPixelSize(height);
        const double cell = device ? QFontMetricsF(f, device).height() : QFontMetricsF(f).height();
        if (cell > 0) f.setPixelSize(std::max(1, int(std::lround(double(height) * height / cell))));
        // Rounded up, a small cell would grow into whatever the page put
        // right under it (a title band over a row of months): never taller
        // than asked, as long as a pixel size remains.
        auto cellOf = [&] {
            return device ? QFontMetrics(f, device).height() : QFontMetrics(f).height();
        };
        while (f.pixelSize() > 1 && cellOf() > height) f.setPixelSize(f.pixelSize() - 1);
    } else {
        f.setPixelSize(std::max(1, dpi * 10 / 72));
    }
    if (lf.lfWidth > 0) {
        const double natural = device ? QFontMetricsF(f, device).averageCharWidth()
                                      : QFontMetricsF(f).averageCharWidth();
        if (natural > 0)
            f.setStretch(std::clamp(int(std::lround(100.0 * lf.lfWidth / natural)), 1, 4000));
    }
    return f;
}

}  // namespace printing
