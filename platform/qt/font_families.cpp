/*
 * Turns a font face name, often a Windows Japanese one, into font families to use on this system.
 * Choose builds the ordered candidate list that both public functions rely on: the face's own name
 * unless it is a known Windows face, then Japanese substitutes in serif or sans-serif style.
 * FamiliesForFace returns that list unchecked, while InstalledFamilyForFace picks one name by
 * asking Qt what is installed and turns to fontconfig when no candidate is.
 */
#include "platform/qt/font_families.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <initializer_list>

namespace platform::qt {

namespace {

// Unknown means the name is not one of the Windows faces; Choose settles it as Mincho or Gothic
// before it calls Families.
enum class Kind { Unknown, Mincho, ProportionalMincho, Gothic, ProportionalGothic };

// Substitutes in order of preference. The IPA face of the other spacing comes last, so a
// fixed-width face turns proportional only after the rest have been passed over.
const QStringList& Families(Kind k) {
    static const QStringList mincho = {QStringLiteral("IPAMincho"), QStringLiteral("IPAexMincho"),
                                       QStringLiteral("Noto Serif CJK JP"),
                                       QStringLiteral("IPAPMincho")};
    static const QStringList pmincho = {QStringLiteral("IPAPMincho"), QStringLiteral("IPAexMincho"),
                                        QStringLiteral("Noto Serif CJK JP"),
                                        QStringLiteral("IPAMincho")};
    static const QStringList gothic = {QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic"),
                                       QStringLiteral("Noto Sans CJK JP"),
                                       QStringLiteral("IPAPGothic")};
    static const QStringList pgothic = {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                                        QStringLiteral("Noto Sans CJK JP"),
                                        QStringLiteral("IPAGothic")};
    switch (k) {
        case Kind::Mincho:
            return mincho;
        case Kind::ProportionalMincho:
            return pmincho;
        case Kind::ProportionalGothic:
            return pgothic;
        default:
            return gothic;
    }
}

// The Windows Japanese faces, in their full-width and half-width spellings.
Kind WindowsFace(const QString& face) {
    QString key = face.normalized(QString::NormalizationForm_KC).toLower();
    key.remove(QLatin1Char(' '));
    if (key == QStringLiteral("ms明朝") || key == QStringLiteral("msmincho")) return Kind::Mincho;
    if (key == QStringLiteral("msp明朝") || key == QStringLiteral("mspmincho"))
        return Kind::ProportionalMincho;
    if (key == QStringLiteral("msゴシック") || key == QStringLiteral("msgothic"))
        return Kind::Gothic;
    if (key == QStringLiteral("mspゴシック") || key == QStringLiteral("mspgothic") ||
        key == QStringLiteral("msuigothic"))
        return Kind::ProportionalGothic;
    return Kind::Unknown;
}

bool ContainsAny(const QString& s, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (s.contains(QString::fromUtf8(w), Qt::CaseInsensitive)) return true;
    return false;
}

// Words in the name outweigh the pitch byte, which is consulted only when no listed word occurs.
bool SerifByName(const QString& face, std::uint8_t pitchAndFamily) {
    if (ContainsAny(face,
                    {"明朝", "Mincho", "Serif", "Roman", "Times", "Century", "教科書", "楷書"}))
        return true;
    if (ContainsAny(face, {"ゴシック", "Gothic", "Sans", "Meiryo", "メイリオ", "Arial", "Helvetica",
                           "丸ゴ", "Tahoma", "Verdana"}))
        return false;
    // The family sits in the high four bits and the pitch in the low ones: 0x12 is masked to 0x10
    // and counts as serif, 0x22 does not.
    return (pitchAndFamily & 0xF0) == 0x10;  // FF_ROMAN
}

// fontconfig's best family for "<generic>:lang=ja".
QString FontconfigFamily(bool serif) {
    QString found;
    FcPattern* pat = FcNameParse(
        reinterpret_cast<const FcChar8*>(serif ? "serif:lang=ja" : "sans-serif:lang=ja"));
    if (!pat) return found;
    // FcFontMatch expects a pattern that has been through both substitutions: the configuration's
    // rules first, then defaults for what is still unset.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    if (match) {
        // Points into `match`, so the name is copied into `found` before the pattern is destroyed.
        FcChar8* family = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
            found = QString::fromUtf8(reinterpret_cast<const char*>(family));
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return found;
}

// Carries the style along with the list, since the fontconfig fallback needs it and the list alone
// does not tell.
struct Choice {
    QStringList families;
    bool serif;
};

Choice Choose(const std::string& utf8Face, std::uint8_t pitchAndFamily) {
    const QString face = QString::fromUtf8(utf8Face.c_str()).trimmed();
    Kind kind = WindowsFace(face);
    Choice c;
    // "Times New Roman" stays at the head of its list, followed by the Mincho families; "MS
    // Gothic" is left out and its list starts at IPAGothic. An empty name adds nothing and is
    // styled by the pitch byte alone.
    if (!face.isEmpty() && kind == Kind::Unknown) c.families << face;
    if (kind == Kind::Unknown)
        kind = SerifByName(face, pitchAndFamily) ? Kind::Mincho : Kind::Gothic;
    c.families << Families(kind);
    c.serif = kind == Kind::Mincho || kind == Kind::ProportionalMincho;
    return c;
}

}  // namespace

QStringList FamiliesForFace(const std::string& utf8Face, std::uint8_t pitchAndFamily) {
    return Choose(utf8Face, pitchAndFamily).families;
}

QString InstalledFamilyForFace(const std::string& utf8Face, std::uint8_t pitchAndFamily) {
    const QString face = QString::fromUtf8(utf8Face.c_str()).trimmed();
    // Asked before Choose, because Choose drops the name of a Windows face even where that face is
    // installed.
    if (!face.isEmpty() && QFontDatabase::hasFamily(face)) return face;
    const Choice c = Choose(utf8Face, pitchAndFamily);
    for (const QString& f : c.families)
        if (QFontDatabase::hasFamily(f)) return f;
    const bool serif = c.serif;
    // One remembered answer per style, serif at index 1, so later calls skip the fontconfig match.
    static QString cache[2];
    QString& fam = cache[serif ? 1 : 0];
    if (fam.isEmpty()) {
        fam = FontconfigFamily(serif);
        // Keeps the result from being empty, though this family was already among the candidates
        // Qt did not find.
        if (fam.isEmpty()) fam = QString::fromUtf8(serif ? "IPAMincho" : "IPAGothic");
    }
    return fam;
}

}  // namespace platform::qt
