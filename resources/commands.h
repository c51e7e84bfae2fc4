// Command numbers of the menus, tool bars and accelerators. 32771–32880 are
// the program's own commands, 57600 and above the framework's standard ones;
// the numbers are part of the program's identity (tool bars, side windows and
// list-window messages carry them), so never renumber.
#pragma once

namespace cmd {

// --- ﾌｧｲﾙ
inline constexpr int kOpen = 57601;           // 画像ﾌｧｲﾙを開く
inline constexpr int kSaveAs = 32772;         // 表示画像を名前を付けて保存
inline constexpr int kImageList = 32776;      // 画像ﾘｽﾄの作成と表示
inline constexpr int kReload = 32834;         // 再読み込み
inline constexpr int kNext = 32872;           // 次の画像を読み込み
inline constexpr int kPrevious = 32873;       // 前の画像を読み込み
inline constexpr int kPrinterSetup = 57606;   // ﾌﾟﾘﾝﾀの設定
inline constexpr int kPrint = 57607;          // 指定無しの通常の画像印刷
inline constexpr int kPlacedPrint = 32814;    // 大きさと位置を指定して印刷
inline constexpr int kCalendarPrint = 32787;  // カレンダー印刷
inline constexpr int kReportPrint = 32835;    // レポート印刷
inline constexpr int kMultiPrint = 32836;     // 多画像印刷
inline constexpr int kExit = 57665;           // Mirellの終了

// --- 編集
inline constexpr int kUndo = 32788;
inline constexpr int kRectangleTool = 32781;
inline constexpr int kFreehandTool = 32856;
inline constexpr int kPolygonTool = 32861;
inline constexpr int kTriangleTool = 32870;
inline constexpr int kCircleTool = 32871;
inline constexpr int kGrid1 = 32801;
inline constexpr int kGrid2 = 32848;
inline constexpr int kGrid4 = 32849;
inline constexpr int kGrid6 = 32865;
inline constexpr int kGrid8 = 32802;
inline constexpr int kGrid16 = 32820;
inline constexpr int kGrid32 = 32868;
inline constexpr int kRegionByKeyboard = 32832;
inline constexpr int kStoreRegion = 32826;
inline constexpr int kRestoreRegion = 32827;
inline constexpr int kCopyToClipboard = 32809;
inline constexpr int kCopyToFile = 32810;
inline constexpr int kPasteFromClipboard = 32811;
inline constexpr int kMergeClipboard = 32850;  // also the placement tool's number
inline constexpr int kMergeFile = 32852;

// --- ｲﾒｰｼﾞ加工
inline constexpr int kInvert = 32789;
inline constexpr int kGradation = 32782;
inline constexpr int kRotate180 = 32779;
inline constexpr int kRotate90Cw = 32780;
inline constexpr int kRotate90Ccw = 32791;
inline constexpr int kTwoPointRotation = 32815;
inline constexpr int kMirrorVertical = 32783;
inline constexpr int kMirrorHorizontal = 32784;
inline constexpr int kColourTable = 32785;
inline constexpr int kContrast = 32786;
inline constexpr int kLookup = 32830;
inline constexpr int kHls = 32846;
inline constexpr int kTextTool = 32771;
inline constexpr int kResize = 32817;
inline constexpr int kContinuousCorrection = 32879;
inline constexpr int kContinuousResize = 32880;

// --- ﾌｨﾙﾀｰ
inline constexpr int kSharpenStrong = 32773;
inline constexpr int kSharpenWeak = 32851;
inline constexpr int kSmoothAverage = 32840;
inline constexpr int kSmoothCircle = 32841;
inline constexpr int kSmoothCentre = 32842;
inline constexpr int kMedian = 32843;
inline constexpr int kPrewitt = 32819;
inline constexpr int kSobel = 32837;
inline constexpr int kLaplacian = 32838;
inline constexpr int kLineDetect = 32839;
inline constexpr int kWhiteBalance = 32816;
inline constexpr int kNoise = 32774;
inline constexpr int kRelief = 32793;
inline constexpr int kPainting1 = 32798;
inline constexpr int kPainting2 = 32828;
inline constexpr int kPainting3 = 32829;
inline constexpr int kPainting4 = 32875;
inline constexpr int kGrey = 32844;
inline constexpr int kSepia = 32800;
inline constexpr int kBlueTone = 32845;
inline constexpr int kBubbles = 32818;
inline constexpr int kSoftTone = 32847;
inline constexpr int kMosaic = 32853;
inline constexpr int kWhiteFrame = 32808;
inline constexpr int kDodge = 32869;

// --- mask tool bar (no menu items)
inline constexpr int kInvertGlass = 32790;
inline constexpr int kGlassVertical = 32794;
inline constexpr int kGlassHorizontal = 32795;
inline constexpr int kLinesVertical = 32822;
inline constexpr int kLinesHorizontal = 32825;
inline constexpr int kXor = 32796;
inline constexpr int kRgbShift = 32797;
inline constexpr int kHidePicture = 32833;  // also the Space key

// --- 表示
inline constexpr int kToolBar = 59392;
inline constexpr int kMaskToolBar = 32859;
inline constexpr int kRegionToolBar = 32860;
inline constexpr int kStatusBar = 59393;
inline constexpr int kShowImageList = 32777;
inline constexpr int kCursorInfo = 32803;
inline constexpr int kMagnifyTool = 32778;
inline constexpr int kActualSize = 32775;
inline constexpr int kFitWindow = 32901;  // also the F key
inline constexpr int kSmoothDisplay = 32902;
inline constexpr int kImageInfo = 32903;
inline constexpr int kColourDisplay = 32904;
inline constexpr int kSoftProof = 32905;
inline constexpr int kWallpaper = 32877;

// --- ﾍﾙﾌﾟ
inline constexpr int kHelp = 57670;
inline constexpr int kAbout = 57664;

// Status-pane commands sent by the view to the frame: pane = id − kStatusPane0.
inline constexpr int kStatusPane0 = 1024;

// Messages the image list window posts to the view.
inline constexpr int kListOpenChosen = 0x404;
inline constexpr int kListCommand = 0x405;

// Status-bar pane identifiers of the date and clock panes.
inline constexpr int kPaneDate = 102;
inline constexpr int kPaneTime = 103;

}  // namespace cmd
