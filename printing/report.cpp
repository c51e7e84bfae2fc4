/*
 * Lays out one page with a picture in one half and text in the other, draws it for preview or
 * paper, and keeps the text, its font and its alignment between runs. Text enters from a file or
 * an editor and is held as Shift-JIS within a byte limit, then turned into UTF-8 for drawing.
 * Preview and page each compute a starting scale, pass through ReportGeometry, and end in
 * DrawReport, so they differ only in size. The font is chosen at preview size and multiplied by
 * the ratio of page height to preview height just before printing. Nothing is cached here:
 * settings are read and written on each call.
 */
#include "printing/report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/message.h"
#include "platform/settings.h"
#include "platform/sjis.h"
#include "platform/workdir.h"

namespace printing {

namespace {

// A font taller than any page is pointless and, scaled for the printer,
// would overflow.
constexpr std::int32_t kMaxFontHeight = 1000;

// Replaces only the first %s by plain text substitution, so a percent sign inside a path is not
// taken as a format.
std::string Format(const char* pattern, const std::string& arg) {
    std::string out = pattern;
    const std::size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, arg);
    return out;
}

}  // namespace

// Any failed read counts as a missing file. The results of the saves are ignored, so the default
// font is returned even when it cannot be written.
LOGFONTA LoadReportFont() {
    const LOGFONTA def = DefaultLogFont();
    std::string data;
    const std::string path = platform::WorkFile(kReportFontFile);
    if (!platform::ReadWholeFile(path, data)) {
        SaveReportFont(def);
        return def;
    }
    // The length is tested before parsing because ParseLogFont receives only a pointer and cannot
    // tell how many bytes follow.
    bool ok = data.size() == kLogFontBytes;
    LOGFONTA font = def;
    if (ok) {
        font = ParseLogFont(reinterpret_cast<const std::uint8_t*>(data.data()));
        // A face name filling its whole array without a zero would let later string code read past
        // the end.
        ok = std::memchr(font.lfFaceName, 0, sizeof font.lfFaceName) != nullptr;
    }
    if (!ok) {
        platform::AppMessage(kMsgReportFontDamaged, platform::MsgIcon::Warning);
        SaveReportFont(def);
        return def;
    }
    // The range has both signs because a negative LOGFONT height is a character height and a
    // positive one a cell height: -4000 becomes -1000.
    font.lfHeight = std::clamp(font.lfHeight, -kMaxFontHeight, kMaxFontHeight);
    font.lfWidth = std::clamp(font.lfWidth, -kMaxFontHeight, kMaxFontHeight);
    return font;
}

bool SaveReportFont(const LOGFONTA& font) {
    std::uint8_t out[kLogFontBytes];
    SerializeLogFont(font, out);
    return platform::WriteWholeFile(platform::WorkFile(kReportFontFile), out, sizeof out,
                                    platform::Links::Refuse);
}

unsigned LoadReportAlign() {
    const int v = platform::ReadSetting(platform::setting::kReportTextAlign);
    // Compares whole values instead of testing bits, so a stored 3, which has both the centre and
    // right bits, reads as left.
    return v == int(DT_CENTER) || v == int(DT_RIGHT) ? unsigned(v) : DT_LEFT;
}

void SaveReportAlign(unsigned align) {
    platform::WriteSetting(platform::setting::kReportTextAlign, int(align));
}

std::string ReportDirectory() { return platform::ReadSetting(platform::setting::kReportDirectory); }

void SetReportDirectory(const std::string& dir) {
    platform::WriteSetting(platform::setting::kReportDirectory, dir);
}

// --- text ---

namespace {

// The gap 0xA1 to 0xDF between the two lead ranges holds the half-width katakana, which are single
// bytes.
bool SjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// Trail bytes overlap ASCII letters and the lead ranges, so a byte's role is known only by walking
// from the start of the string.
bool SjisTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Text, not data: no NUL and no control characters but tab, line and page
// breaks (and the end-of-file mark old editors left).
bool LooksBinary(const std::string& bytes) {
    for (unsigned char c : bytes) {
        if (c == 0) return true;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A) return true;
    }
    return false;
}

}  // namespace

// Checks the byte structure, not whether each pair is an assigned character. A lead byte at the
// very end fails, as do 0x80, 0xA0 and 0xFD to 0xFF.
bool IsValidShiftJis(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;
        if (!SjisLead(c) || i + 1 >= bytes.size()) return false;
        // Advancing i here consumes the trail byte, so the loop never judges it as a lead byte.
        if (!SjisTrail(static_cast<unsigned char>(bytes[++i]))) return false;
    }
    return true;
}

// Decodes each character to check its value as well as its form. For E3 81 82, cp goes 0x3, 0xC1,
// 0x3042.
bool IsValidUtf8(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        std::uint32_t cp;
        // Starting at 0xC2 already rules out two-byte overlong forms, so the check after decoding
        // covers only the longer ones.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            // The bound is tested before the byte is read; a character cut off by the end of the
            // data makes the whole text invalid.
            if (i + std::size_t(k) >= n || (p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += std::size_t(extra) + 1;
    }
    return true;
}

// Steps by whole characters: 41 82 A0 with max 2 gives just 41. A lone lead byte at the end is
// dropped even when the limit is not reached.
std::string CutShiftJis(const std::string& sjis, std::size_t max) {
    std::size_t i = 0;
    while (i < sjis.size()) {
        const std::size_t len = SjisLead(static_cast<unsigned char>(sjis[i])) ? 2 : 1;
        if (i + len > max || i + len > sjis.size()) break;
        i += len;
    }
    return sjis.substr(0, i);
}

bool LoadReportTextFile(const std::string& path, ReportText& text) {
    // The size is asked first so that a huge file is refused without being read into memory.
    const std::int64_t size = platform::FileSize(path);
    if (size > std::int64_t(kReportTextFileMax)) {
        platform::AppMessage(Format(kMsgTextTooLarge, path), platform::MsgIcon::Warning);
        return false;
    }
    std::string bytes;
    if (size < 0 || !platform::ReadWholeFile(path, bytes)) {
        platform::AppMessage(Format(kMsgTextNotOpen, path), platform::MsgIcon::Warning);
        return false;
    }
    // Tested again on the bytes actually read, since the file can grow after its size was taken.
    // `text` is assigned only once all refusals are past.
    if (bytes.size() > kReportTextFileMax) {
        platform::AppMessage(Format(kMsgTextTooLarge, path), platform::MsgIcon::Warning);
        return false;
    }
    if (LooksBinary(bytes)) {
        platform::AppMessage(Format(kMsgTextBinary, path), platform::MsgIcon::Warning);
        return false;
    }
    // Japanese UTF-8 is often valid Shift-JIS as well (its bytes fall in the
    // lead and trail ranges), while Shift-JIS text of any length is almost
    // never valid UTF-8: valid UTF-8 is taken as UTF-8. Plain ASCII is both
    // and reads the same either way.
    if (IsValidUtf8(bytes)) {
        std::string utf8 = bytes;
        // The byte order mark is not text and would otherwise go into the conversion.
        if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) utf8.erase(0, 3);
        // Cut after conversion because the limit counts Shift-JIS bytes: 700 kana take 2100 bytes
        // in UTF-8 but 1400 here, and fit whole.
        text.sjis = CutShiftJis(platform::Utf8ToSjis(utf8), kReportTextMax);
        text.encoding = TextEncoding::Utf8;
    } else {
        text.sjis = CutShiftJis(bytes, kReportTextMax);
        text.encoding = TextEncoding::ShiftJis;
    }
    return true;
}

bool SaveReportTextFile(const std::string& path, const ReportText& text) {
    const std::string out =
        text.encoding == TextEncoding::Utf8 ? platform::SjisToUtf8(text.sjis) : text.sjis;
    if (platform::WriteWholeFile(path, out.data(), out.size())) return true;
    platform::AppMessage(Format(kMsgTextNotSaved, path), platform::MsgIcon::Warning);
    return false;
}

// Dropping every CR and adding one before each LF gives CR LF for both LF and CR LF input. The
// added CRs count towards the limit.
std::string ReportTextFromEditor(const std::string& utf8) {
    std::string crlf;
    crlf.reserve(utf8.size() + 16);
    for (char c : utf8) {
        if (c == '\r') continue;
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return CutShiftJis(platform::Utf8ToSjis(crlf), kReportTextMax);
}

std::string EditorTextOf(const ReportText& text) {
    std::string utf8 = platform::SjisToUtf8(text.sjis), out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone one is kept.
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
        out += utf8[i];
    }
    return out;
}

// --- layout ---

ReportLayout ReportGeometry(const Rect& page, bool portrait, double firstScale, int width,
                            int height) {
    ReportLayout l;
    l.page = page;
    const int pw = page.Width(), ph = page.Height();
    // Without a usable picture or page, scale stays 0 and the image rectangle is empty, but the
    // text keeps its half, so a report of text alone still works.
    if (width <= 0 || height <= 0 || pw <= 0 || ph <= 0) {
        l.text = portrait ? Rect{page.left, page.top + ph / 2, page.right, page.bottom}
                          : Rect{page.left + pw / 2, page.top, page.right, page.bottom};
        l.image = {page.left, page.top, page.left, page.top};
        return l;
    }
    double s = firstScale;
    if (portrait) {
        // The scale is only ever reduced, so the second test cannot undo the first. An 800 × 800
        // picture on a 400 × 600 page starts at 0.5, giving 400 × 400; the half is 300 high, so
        // the scale drops to 0.375 and the 300 × 300 picture sits at x = 50. With an odd height
        // the spare row goes to the text.
        const int half = ph / 2;
        if (int(s * width) > pw) s = double(pw) / width;
        if (int(s * height) > half) s = double(half) / height;
        const int x = page.left + (page.right - int(s * width) - page.left) / 2;
        const int y = page.top + (half - int(s * height)) / 2;
        l.image = {x, y, x + int(s * width), y + int(s * height)};
        l.text = {page.left, page.top + half, page.right, page.bottom};
    } else {
        const int half = pw / 2;
        if (int(s * width) > half) s = double(half) / width;
        if (int(s * height) > ph) s = double(ph) / height;
        const int x = page.left + (half - int(s * width)) / 2;
        const int y = page.top + (page.bottom - int(s * height) - page.top) / 2;
        l.image = {x, y, x + int(s * width), y + int(s * height)};
        l.text = {page.left + half, page.top, page.right, page.bottom};
    }
    l.scale = s;
    return l;
}

namespace {
double Smaller(double a, double b) { return a < b ? a : b; }
}  // namespace

ReportLayout ReportPreviewGeometry(const Rect& box, int pageW, int pageH, int width, int height) {
    const PreviewFit fit = FitPageToPreview(box, pageW, pageH);
    const double s = width > 0 && height > 0 ? Smaller(double(fit.page.Width()) / width,
                                                       double(fit.page.Height()) / height)
                                             : 0;
    // Orientation comes from the printer page, not the fitted rectangle, where rounding could hide
    // a small difference. A square page counts as landscape.
    return ReportGeometry(fit.page, pageW < pageH, s, width, height);
}

ReportLayout ReportPageGeometry(int pageW, int pageH, int width, int height) {
    // Leaves 5 dots free on each side, hence the 10 below. A page of 10 dots or fewer gives an
    // empty rectangle, which ReportGeometry handles.
    const Rect q{5, 5, pageW - 5, pageH - 5};
    const double s = width > 0 && height > 0
                         ? Smaller(double(pageW - 10) / width, double(pageH - 10) / height)
                         : 0;
    return ReportGeometry(q, pageW < pageH, s, width, height);
}

// A page 4400 high against a preview page 440 high gives 10, so a font height of -20 prints as
// -200.
double ReportFontScale(int pageH, const ReportLayout& preview) {
    const int h = preview.page.Height();
    return h > 0 ? double(pageH) / h : 1.0;
}

// --- drawing ---

void DrawReport(PrinterDevice& d, const ReportLayout& l, const image::ImageRecord& picture,
                const LOGFONTA& font, unsigned align, const std::string& sjis) {
    // The layout's rectangles are in device pixels, which MM_TEXT maps one to one.
    d.SetMapMode(MM_TEXT);
    d.SetStretchBltMode(COLORONCOLOR);
    if (!picture.Empty()) PrintImageRecord(d, picture, l.image.left, l.image.top, l.scale);
    if (sjis.empty()) return;
    d.SelectFont(font);
    d.SetTextColor(0x000000);
    d.SetBkMode(TRANSPARENT);
    Rect r = l.text;
    // The mask lets only the alignment bits through, so `align` cannot switch on other DrawText
    // options. Left is 0 and needs no bit.
    d.DrawText(platform::SjisToUtf8(sjis), r, align & (DT_CENTER | DT_RIGHT));
}

void DrawReportPreview(PrinterDevice& d, const Rect& box, const ReportLayout& l,
                       const image::ImageRecord& picture, const LOGFONTA& font, unsigned align,
                       const std::string& sjis) {
    // This pen stays selected for both rectangles and outlines each of them. The grey box must
    // come before the white page that lies on it.
    d.SelectPen(Pen{false, 1, 0x000000});
    d.SelectBrush(Brush{false, 0xC0C0C0});
    d.Rectangle(box.left, box.top, box.right, box.bottom);
    d.SelectBrush(Brush{false, 0xFFFFFF});
    if (l.page.Width() > 0 && l.page.Height() > 0)
        d.Rectangle(l.page.left, l.page.top, l.page.right, l.page.bottom);
    DrawReport(d, l, picture, font, align, sjis);
}

bool ReportPrintPage(PrinterDevice& d, const ReportLayout& l, const image::ImageRecord& picture,
                     const LOGFONTA& font, double fontScale, unsigned align,
                     const std::string& sjis) {
    // After a failed start nothing is drawn and EndPrintPage is not called.
    if (!BeginPrintPage(d)) return false;
    LOGFONTA scaled = font;
    // The fraction is cut towards zero: -13 at 10.5 gives -136. A width of 0 stays 0, which leaves
    // the width to the font mapper.
    scaled.lfHeight = std::int32_t(fontScale * font.lfHeight);
    scaled.lfWidth = std::int32_t(fontScale * font.lfWidth);
    DrawReport(d, l, picture, scaled, align, sjis);
    EndPrintPage(d);
    return true;
}

PageRoutine ReportPageRoutine(const image::ImageRecord& picture, const LOGFONTA& font,
                              unsigned align, const std::string& sjis, int previewPageHeight) {
    // `picture` is held by reference and must outlive the returned routine; the font and text are
    // copied. The layout is computed when the routine runs, from the size it is given, so one
    // routine suits devices of different sizes.
    return [&picture, font, align, sjis, previewPageHeight](PrinterDevice& d, int w, int h) {
        const double f = previewPageHeight > 0 ? double(h) / previewPageHeight : 1.0;
        const ReportLayout l = ReportPageGeometry(w, h, picture.width, picture.height);
        ReportPrintPage(d, l, picture, font, f, align, sjis);
    };
}

bool ReportPrintJob(const image::ImageRecord& picture, const LOGFONTA& font, unsigned align,
                    const std::string& sjis, int previewPageHeight) {
    return RunPrintJob(PrintPath::Report,
                       ReportPageRoutine(picture, font, align, sjis, previewPageHeight));
}

}  // namespace printing
