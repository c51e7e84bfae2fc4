// The report: the current picture with a text, as a picture postcard. On a
// portrait page the picture fills the upper half and the text the lower
// half; on a landscape page the picture takes the left half, the text the
// right half. The preview and the page are drawn by the same routine.
//
// REPORT.INF: one 60-byte LOGFONTA (image/log_font.h). Section REPORT of
// Mirell.INI: TextAlign (0 left, 1 centred, 2 right), Directory (the folder
// of the last text file loaded or saved).
#pragma once

#include <cstddef>
#include <string>

#include "image/image_record.h"
#include "printing/device.h"
#include "printing/print_frame.h"

namespace printing {

inline constexpr const char* kReportFontFile = "REPORT.INF";
// The text holds at most this many Shift-JIS bytes (plus its NUL).
inline constexpr std::size_t kReportTextMax = 2047;
// Larger text files are not taken at all: they are not a postcard's text.
inline constexpr std::size_t kReportTextFileMax = 1 << 20;

inline constexpr const char* kMsgReportFontDamaged =
    "REPORT.INF が壊れています。標準のフォントに戻します。";
inline constexpr const char* kMsgTextNotOpen = "テキストファイル %s が開けません。";
inline constexpr const char* kMsgTextBinary = "%s はテキストファイルではありません。";
inline constexpr const char* kMsgTextTooLarge = "テキストファイル %s が大きすぎます。";
inline constexpr const char* kMsgTextNotSaved = "テキストファイル %s が保存できません。";

// The dialog's preview box; the font a user chooses is sized on it.
inline constexpr Rect kReportPreviewBox{0, 0, 370, 460};

// --- the font and the alignment ---

// Reads REPORT.INF. A missing file is created with the default font; a file
// of another length or with a face name that has no terminating zero is
// refused with kMsgReportFontDamaged and replaced by the default font. The
// height is kept within what a page can show.
LOGFONTA LoadReportFont();
bool SaveReportFont(const LOGFONTA& font);
// TextAlign: DT_LEFT, DT_CENTER or DT_RIGHT (anything else reads as left).
unsigned LoadReportAlign();
void SaveReportAlign(unsigned align);
// Directory: where the text dialogs start; " " when never set.
std::string ReportDirectory();
void SetReportDirectory(const std::string& dir);

// --- the text ---

enum class TextEncoding { ShiftJis, Utf8 };

// The report text as Shift-JIS bytes (lines end in CR LF when typed), and
// the encoding its file was in, so that saving writes it back the same way.
struct ReportText {
    std::string sjis;
    TextEncoding encoding = TextEncoding::ShiftJis;
};

bool IsValidShiftJis(const std::string& bytes);
bool IsValidUtf8(const std::string& bytes);
// The longest prefix of at most `max` bytes that ends on a character boundary.
std::string CutShiftJis(const std::string& sjis, std::size_t max);

// Reads a text file into `text`: as UTF-8 when it is valid UTF-8, else as
// Shift-JIS; cut after the last whole character within
// kReportTextMax bytes. A file that cannot be read, holds binary data or is
// larger than kReportTextFileMax is refused with a message and `text` stays.
bool LoadReportTextFile(const std::string& path, ReportText& text);
// Writes the text in the encoding it was loaded in (Shift-JIS for typed text).
bool SaveReportTextFile(const std::string& path, const ReportText& text);
// The text of an edit box (UTF-8, lines ending in LF) as the report keeps it,
// and back.
std::string ReportTextFromEditor(const std::string& utf8);
std::string EditorTextOf(const ReportText& text);

// --- layout and drawing ---

struct ReportLayout {
    Rect page;         // the page rectangle (preview: inside the box)
    double scale = 0;  // picture pixels to page pixels
    Rect image;        // the picture's rectangle
    Rect text;         // the text's rectangle
};

// The picture and text rectangles on `page` for a pageW × pageH printer page
// (which decides portrait or landscape), the picture's scale starting from
// `firstScale`.
ReportLayout ReportGeometry(const Rect& page, bool portrait, double firstScale, int width,
                            int height);
// The preview's layout in the preview box, and the layout of the page.
ReportLayout ReportPreviewGeometry(const Rect& box, int pageW, int pageH, int width, int height);
ReportLayout ReportPageGeometry(int pageW, int pageH, int width, int height);
// The ratio of the printer page to the preview page, by which the preview's
// font grows on paper.
double ReportFontScale(int pageH, const ReportLayout& preview);

// The picture and the text (black, transparent, the alignment as DrawText
// format; lines break only at the text's own breaks, and what leaves the
// text rectangle is clipped) with `font` as it is.
void DrawReport(PrinterDevice& device, const ReportLayout& layout,
                const image::ImageRecord& picture, const LOGFONTA& font, unsigned align,
                const std::string& sjis);
// The preview: the box in light grey, the page white, both outlined, then
// the report at the font's own size.
void DrawReportPreview(PrinterDevice& device, const Rect& box, const ReportLayout& layout,
                       const image::ImageRecord& picture, const LOGFONTA& font, unsigned align,
                       const std::string& sjis);
// One page with the font enlarged by `fontScale`. False when the page could
// not be started.
bool ReportPrintPage(PrinterDevice& device, const ReportLayout& layout,
                     const image::ImageRecord& picture, const LOGFONTA& font, double fontScale,
                     unsigned align, const std::string& sjis);
// "印刷": the job "Mirell ﾚﾎﾟｰﾄ" on the job's printer, opened without messages;
// `previewPageHeight` is the preview page's height the font was chosen on.
bool ReportPrintJob(const image::ImageRecord& picture, const LOGFONTA& font, unsigned align,
                    const std::string& sjis, int previewPageHeight);
// The page routine of that job, for a device obtained elsewhere (a PDF file).
PageRoutine ReportPageRoutine(const image::ImageRecord& picture, const LOGFONTA& font,
                              unsigned align, const std::string& sjis, int previewPageHeight);

}  // namespace printing
