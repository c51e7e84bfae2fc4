#include "printing/qt/font_map.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace printing {

namespace {

const QStringList& MinchoFamilies() {
    static const QStringList f = {QStringLiteral("IPAMincho"), QStringLiteral("IPAexMincho"),
                                  QStringLiteral("Noto Serif CJK JP"), QStringLiteral("IPAPMincho")};
    return f;
}
const QStringList& ProportionalMinchoFamilies() {
    static const QStringList f = {QStringLiteral("IPAPMincho"), QStringLiteral("IPAexMincho"),
                                  QStringLiteral("Noto Serif CJK JP"), QStringLiteral("IPAMincho")};
    return f;
}
const QStringList& GothicFamilies() {
    static const QStringList f = {QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"),
                                  QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic")};
    return f;
}
const QStringList& ProportionalGothicFamilies() {
    static const QStringList f = {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                                  QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic")};
    return f;
}

}  // namespace

QStringList FamiliesForFace(const LOGFONTA& font) {
    const QString face = QString::fromStdString(FaceNameOf(font)).trimmed();
    // Full-width and half-width spellings of the same faces.
    QString key = face.normalized(QString::NormalizationForm_KC).toLower();
    key.remove(QLatin1Char(' '));
    QStringList out;
    if (key == QStringLiteral("ms明朝") || key == QStringLiteral("msmincho"))
        out = MinchoFamilies();
    else if (key == QStringLiteral("msp明朝") || key == QStringLiteral("mspmincho"))
        out = ProportionalMinchoFamilies();
    else if (key == QStringLiteral("msゴシック") || key == QStringLiteral("msgothic"))
        out = GothicFamilies();
    else if (key == QStringLiteral("mspゴシック") || key == QStringLiteral("mspgothic") || key == QStringLiteral("msuigothic"))
        out = ProportionalGothicFamilies();
    else {
        if (!face.isEmpty()) out << face;
        const int family = font.lfPitchAndFamily & 0xF0;
        out << ((family == FF_ROMAN) ? MinchoFamilies() : GothicFamilies());
    }
    return out;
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
    if (lf.lfHeight < 0) {
        f.setPixelSize(std::max(1, -lf.lfHeight));
    } else if (lf.lfHeight > 0) {
        // A cell height: find the character height that gives it.
        f.setPixelSize(lf.lfHeight);
        const double cell = device ? QFontMetricsF(f, device).height() : QFontMetricsF(f).height();
        if (cell > 0) f.setPixelSize(std::max(1, int(std::lround(lf.lfHeight * lf.lfHeight / cell))));
    } else {
        f.setPixelSize(std::max(1, dpi * 10 / 72));
    }
    if (lf.lfWidth > 0) {
        const double natural = device ? QFontMetricsF(f, device).averageCharWidth()
                                      : QFontMetricsF(f).averageCharWidth();
        if (natural > 0) f.setStretch(std::clamp(int(std::lround(100.0 * lf.lfWidth / natural)), 1, 4000));
    }
    return f;
}

}  // namespace printing
