// Dialog and control numbers. A dialog keeps the number of its template, a
// control the number it has in its dialog; the windows give a control its
// number as object name, which is how tests and scripts find it. Control
// numbers repeat from dialog to dialog, so each name says its dialog. Like
// the command numbers, they are part of the program's identity: never
// renumber.
#pragma once

namespace dlg {

inline constexpr int kAbout = 100;      // "Mirell for Windoes95/NT4.0 ﾊﾞｰｼﾞｮﾝ情報"
inline constexpr int kProgress = 105;   // progress window
inline constexpr int kGradation = 130;  // "階調数の変更"
inline constexpr int kColourTable = 131;     // "色調ﾃｰﾌﾞﾙの調整"
inline constexpr int kContrast = 132;        // "ｺﾝﾄﾗｽﾄ／明るさの調整"
inline constexpr int kText = 135;            // "文字の入力"
inline constexpr int kNoise = 136;           // "ノイズの強度設定"
inline constexpr int kListFolder = 137;      // image-list folder
inline constexpr int kImageList = 138;       // "画像ﾘｽﾄ" (modeless)
inline constexpr int kCalendarPrint = 141;   // "ｶﾚﾝﾀﾞｰ印刷"
inline constexpr int kScheduleEdit = 142;    // "予定編集"
inline constexpr int kCalendarColour = 143;  // "ｶﾚﾝﾀﾞｰ部分色設定"
inline constexpr int kRelief = 144;          // "ﾚﾘｰﾌﾌｨﾙﾀｰの調整"
inline constexpr int kCursorInfo = 151;      // "ｶｰｿﾙ位置の情報" (modeless)
inline constexpr int kDirectory = 152;       // "ディレクトリーの選択"
inline constexpr int kJpegQuality = 153;     // "JPEG 画質指定"
inline constexpr int kGifFormat = 154;       // "GIF ﾌｫｰﾏｯﾄ指定"
inline constexpr int kSlideShow = 155;       // the show window
inline constexpr int kPlacedPrint = 156;  // "画像の大きさと位置を指定しての印刷"
inline constexpr int kResize = 167;       // "画像ﾃﾞｰﾀの拡大縮小"
inline constexpr int kImageListPrint = 168;  // "画像ﾘｽﾄの印刷"
inline constexpr int kLookup = 169;          // "ﾙｯｸｱｯﾌﾟﾃｰﾌﾞﾙ調整"
inline constexpr int kRegionSize = 170;  // "処理領域ｻｲｽﾞをｷｰﾎﾞｰﾄﾞから入力"
inline constexpr int kSlideShowSettings = 171;  // slide show settings
inline constexpr int kReport = 172;             // "レポート印刷"
inline constexpr int kReportText = 173;         // report text edit
inline constexpr int kMultiImage = 174;     // "１画像複数印刷（プリクラ風印刷）"
inline constexpr int kStore = 175;          // the store dialog's extension template
inline constexpr int kHls = 176;            // "色相、彩度、明度調整"
inline constexpr int kCalendarStyle = 187;  // "ｶﾚﾝﾀﾞｰｽﾀｲﾙ指定型の設定"
inline constexpr int kDodge = 188;          // "覆い焼きの設定"
inline constexpr int kContinuousCorrection = 190;  // continuous correction
inline constexpr int kWallpaper = 191;             // "壁紙の設定"
inline constexpr int kContinuousResize = 197;      // continuous resize

}  // namespace dlg

namespace ctl {

// Region size (dlg::kRegionSize).
inline constexpr int kRegionWidth = 1000;
inline constexpr int kRegionHeight = 1019;

// JPEG quality group (dlg::kJpegQuality, and the store dialog's group).
inline constexpr int kQualitySlider = 1003;
inline constexpr int kQualityField = 1006;
// GIF interlace check box (dlg::kGifFormat, and the store dialog's group).
inline constexpr int kInterlace = 1002;

// Cursor information (dlg::kCursorInfo).
inline constexpr int kCursorPosition = 1006;
inline constexpr int kCursorColour = 1007;

// Calendar printing (dlg::kCalendarPrint).
inline constexpr int kCalendarYear = 1000;
inline constexpr int kCalendarYearSpin = 1001;  // the year edit's arrows
inline constexpr int kCalendarSaturdayHoliday = 1002;
inline constexpr int kCalendarImageFrame = 1003;
inline constexpr int kCalendarEraTitle = 1006;
inline constexpr int kCalendarTitleFace = 1007;
inline constexpr int kCalendarDateFace = 1008;
inline constexpr int kCalendarTitleFont = 1009;
inline constexpr int kCalendarDateFont = 1010;
inline constexpr int kCalendarPreview = 1011;
inline constexpr int kCalendarKind = 1012;
inline constexpr int kCalendarScheduleFace = 1013;
inline constexpr int kCalendarStyleSettings = 1015;
inline constexpr int kCalendarScheduleFont = 1017;
inline constexpr int kCalendarWeekdayColour = 1018;
inline constexpr int kCalendarMonth = 1019;
inline constexpr int kCalendarDateColour = 1021;
inline constexpr int kCalendarMonthSpin = 1023;  // the month edit's arrows
inline constexpr int kCalendarEnglish = 1024;
inline constexpr int kCalendarJapanese = 1025;
inline constexpr int kCalendarPrinterProperties = 1034;
inline constexpr int kCalendarBindingMargin = 1039;

// Calendar part colour (dlg::kCalendarColour).
inline constexpr int kPartColourCaption = 1006;
inline constexpr int kPartColourRed = 1003;
inline constexpr int kPartColourGreen = 1004;
inline constexpr int kPartColourBlue = 1005;
inline constexpr int kPartColourSwatch = 1011;
inline constexpr int kPartColourRedValue = 1032;
inline constexpr int kPartColourGreenValue = 1033;
inline constexpr int kPartColourBlueValue = 1034;

// Schedule edit (dlg::kScheduleEdit).
inline constexpr int kScheduleEveryYearText = 1000;
inline constexpr int kScheduleEveryYear = 1002;
inline constexpr int kScheduleThisMonth = 1003;
inline constexpr int kScheduleDate = 1006;
inline constexpr int kScheduleThisMonthText = 1019;

}  // namespace ctl
