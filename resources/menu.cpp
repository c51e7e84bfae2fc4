/*
 * Holds the program's menu, accelerator keys, tool bars and command strings as constant tables and
 * hands them out by reference. The tables are joined by command number alone: a menu entry, a key
 * and a button with the same number stand for one command, and CommandString finds its text under
 * that number. A tool bar's zero stands for a separator, not a command. CommandPrompt and
 * CommandToolTip cut the two halves out of the one stored string. Each table is a function-local
 * static, built on the first call and unchanged afterwards, so callers may keep the references and
 * pointers they get.
 */
#include "resources/menu.h"

#include <cstring>
#include <map>

#include "resources/commands.h"

namespace res {

namespace {
using K = MenuKind;
// Opens a level of the menu. Each P needs its own E later in the list, since the nesting is given
// by nothing but their order.
MenuEntry P(const char* t) { return {K::Popup, 0, t}; }
// The text is kept as a bare pointer, not copied, so it has to outlive the table; the string
// literals used below live as long as the program.
MenuEntry I(int id, const char* t) { return {K::Item, id, t}; }
// The empty text, rather than a null pointer, lets a reader of the list handle text without
// checking the kind first.
MenuEntry S() { return {K::Separator, 0, ""}; }
// Closes the popup opened last, whichever that is; the entry itself does not name it.
MenuEntry E() { return {K::End, 0, ""}; }
}  // namespace

// The list is read from front to back with a stack of open popups. In the file menu, for example,
// the E after kMultiPrint closes the print submenu, so the separator and kExit that follow belong
// to the file menu again, and the next E closes that. An E too few would pull the following
// top-level menu into the one before it, and one too many would close a level early.
const std::vector<MenuEntry>& MainMenu() {
    using namespace cmd;
    // The key text after "\t" is only shown. The binding itself is in Accelerators(), so a changed
    // key has to be changed in both places.
    static const std::vector<MenuEntry> menu = {
        P("ﾌｧｲﾙ(&F)"),
        I(kOpen, "画像ﾌｧｲﾙを開く\tCtrl + O"),
        S(),
        I(kSaveAs, "表示画像を名前を付けて保存"),
        I(kImageList, "画像ﾘｽﾄの作成と表示"),
        I(kReload, "再読み込み\tCtrl + R"),
        S(),
        I(kNext, "次の画像を読み込み\tCtrl + N"),
        I(kPrevious, "前の画像を読み込み\tCtrl + P"),
        S(),
        I(kPrinterSetup, "ﾌﾟﾘﾝﾀの設定"),
        P("印刷"),
        I(kPrint, "指定無しの通常の画像印刷"),
        I(kPlacedPrint, "大きさと位置を指定して印刷"),
        I(kCalendarPrint, "カレンダー印刷"),
        I(kReportPrint, "レポート印刷（絵ハガキ風）"),
        I(kMultiPrint, "多画像印刷（プリクラ風）"),
        E(),
        S(),
        I(kExit, "Mirellの終了"),
        E(),

        P("編集(&E)"),
        I(kUndo, "一つ前の画像に戻す\tCrtl + Z"),
        S(),
        I(kRectangleTool, "矩形領域指定"),
        I(kFreehandTool, "手書き処理領域の設定"),
        I(kPolygonTool, "位置指定処理領域の設定"),
        I(kTriangleTool, "三角形領域指定"),
        I(kCircleTool, "円領域指定"),
        S(),
        I(kGrid1, "矩形指定を１ﾄﾞｯﾄ毎"),
        I(kGrid2, "矩形指定を２ﾄﾞｯﾄ毎"),
        I(kGrid4, "矩形指定を４ﾄﾞｯﾄ毎"),
        I(kGrid6, "矩形指定を６ﾄﾞｯﾄ毎"),
        I(kGrid8, "矩形指定を８ﾄﾞｯﾄ毎"),
        I(kGrid16, "矩形指定を１６ﾄﾞｯﾄ毎"),
        I(kGrid32, "矩形指定を３２ﾄﾞｯﾄ毎"),
        S(),
        I(kRegionByKeyboard, "ｷｰﾎﾞｰﾄﾞからの矩形ｻｲｽﾞ入力"),
        I(kStoreRegion, "指定領域の記憶"),
        I(kRestoreRegion, "指定領域の復元"),
        S(),
        I(kCopyToClipboard, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ\tCtrl + C"),
        I(kCopyToFile, "ﾌｧｲﾙへｺﾋﾟｰ\tCtrl + F"),
        I(kPasteFromClipboard, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞから読み込み\tCtrl + V"),
        S(),
        I(kMergeClipboard, "ｸﾘｯﾌﾟボードの画像を合成"),
        I(kMergeFile, "別の画像ﾌｧｲﾙを合成"),
        E(),

        P("ｲﾒｰｼﾞ加工(&I)"),
        P("階調補正"),
        I(kInvert, "階調反転"),
        I(kGradation, "階調数の変更"),
        E(),
        P("回転"),
        I(kRotate180, "180度"),
        I(kRotate90Cw, "全画像90度時計回り"),
        I(kRotate90Ccw, "全画像90度反時計回り"),
        I(kTwoPointRotation, "２点指定回転"),
        E(),
        P("鏡面"),
        I(kMirrorVertical, "鏡面像(垂直方向)"),
        I(kMirrorHorizontal, "鏡面像(水平方向)"),
        E(),
        P("色調補正"),
        I(kColourTable, "色調ﾃｰﾌﾞﾙ調整"),
        I(kContrast, "ｺﾝﾄﾗｽﾄ・明るさ"),
        I(kLookup, "ﾙｯｸｱｯﾌﾟ補正"),
        I(kHls, "色相，彩度，明度"),
        E(),
        I(kTextTool, "文字の入力"),
        I(kResize, "画像を拡大縮小"),
        S(),
        P("ﾃﾞｨﾚｸﾄﾘ内連続処理"),
        I(kContinuousCorrection, "連続画像補正"),
        I(kContinuousResize, "連続画像ｻｲｽﾞ変換"),
        E(),
        E(),

        P("ﾌｨﾙﾀｰ(&T)"),
        P("ｼｬｰﾌﾟ"),
        I(kSharpenStrong, "ｼｬｰﾌﾟ　強"),
        I(kSharpenWeak, "ｼｬｰﾌﾟ　弱"),
        E(),
        P("平滑化"),
        I(kSmoothAverage, "平滑化　移動平均法"),
        I(kSmoothCircle, "平滑化　円近似法"),
        I(kSmoothCentre, "平滑化　中央重点法"),
        I(kMedian, "平滑化　メディアン法"),
        E(),
        P("輪郭抽出"),
        I(kPrewitt, "輪郭抽出 Prewitt"),
        I(kSobel, "輪郭抽出 Sobel"),
        I(kLaplacian, "輪郭抽出 Laplacian"),
        I(kLineDetect, "輪郭抽出 線検出法"),
        E(),
        I(kWhiteBalance, "ﾎﾜｲﾄﾊﾞﾗﾝｽ"),
        I(kNoise, "ﾉｲｽﾞ"),
        I(kRelief, "ﾚﾘｰﾌ"),
        P("絵画風"),
        I(kPainting1, "絵画風ﾊﾟﾀｰﾝ１"),
        I(kPainting2, "絵画風ﾊﾟﾀｰﾝ２"),
        I(kPainting3, "絵画風ﾊﾟﾀｰﾝ３"),
        I(kPainting4, "絵画風ﾊﾟﾀｰﾝ４"),
        E(),
        P("ﾓﾉｸﾛ化"),
        I(kGrey, "通常の白黒化"),
        I(kSepia, "ｾﾋﾟｱ風"),
        I(kBlueTone, "ﾌﾞﾙｰ調"),
        E(),
        I(kBubbles, "泡模様"),
        I(kSoftTone, "ソフトーン"),
        I(kMosaic, "モザイク"),
        S(),
        I(kWhiteFrame, "ﾎﾜｲﾄﾌﾚｰﾑ"),
        I(kDodge, "覆い焼き..."),
        E(),

        P("表示(&V)"),
        I(kToolBar, "ﾂｰﾙ ﾊﾞｰ"),
        I(kMaskToolBar, "ﾏｽｸﾂｰﾙﾊﾞー"),
        I(kRegionToolBar, "領域指定ﾂｰﾙﾊﾞｰ"),
        I(kStatusBar, "ｽﾃｰﾀｽ ﾊﾞｰ"),
        I(kShowImageList, "画像ﾘｽﾄの表示"),
        I(kCursorInfo, "ｶｰｿﾙ情報の表示"),
        S(),
        I(kMagnifyTool, "倍率変更ﾓｰﾄﾞ"),
        I(kActualSize, "等倍に戻す"),
        I(kWallpaper, "表示画像を壁紙にする"),
        E(),

        P("ﾍﾙﾌﾟ(&H)"),
        I(kHelp, "Mirell のﾄﾋﾟｯｸ"),
        I(kAbout, "ﾊﾞｰｼﾞｮﾝ情報"),
        E(),
    };
    // The same object comes back on each call, so addresses of entries stay valid; C++ also
    // guarantees that the first call builds it once even when threads race for it.
    return menu;
}

// Binds keys to the command numbers that menus and buttons use, so a key runs the same command as
// its menu item. The spelling differs from the menu text: "Ctrl+O" here is the form of a key
// sequence, while the menu shows "Ctrl + O" with blanks. Space is the one key here whose command
// has no menu item, so no menu text tells the user about it.
const std::vector<Accelerator>& Accelerators() {
    using namespace cmd;
    // Ctrl+S, Alt+Backspace, Shift+Delete, Ctrl+X, Ctrl+Insert, Shift+Insert,
    // F6 and Shift+F6 are deliberately bound to nothing: none of them may ever
    // write over the open picture.
    static const std::vector<Accelerator> keys = {
        {"Ctrl+O", kOpen},       {"Ctrl+R", kReload},
        {"Ctrl+N", kNext},       {"Ctrl+P", kPrevious},
        {"Ctrl+Z", kUndo},       {"Ctrl+C", kCopyToClipboard},
        {"Ctrl+F", kCopyToFile}, {"Ctrl+V", kPasteFromClipboard},
        {"Space", kHidePicture},
    };
    return keys;
}

// The vector's order is the order in which the bars are created, and the order of the numbers in a
// bar is that of its buttons from first to last. Zero can mark a separator because no command has
// that number. A button for a new command also needs a string in CommandString, otherwise its
// prompt and tool tip come back empty.
const std::vector<ToolBarDef>& ToolBars() {
    using namespace cmd;
    // The fields are filled by position: resource number, button width, button height, buttons.
    // The mask bar's buttons are 32 by 30, twice the size of those in the other two bars.
    static const std::vector<ToolBarDef> bars = {
        {kMainBar,
         16,
         15,
         {kOpen,
          kSaveAs,
          kImageList,
          kShowImageList,
          0,
          kUndo,
          kCopyToClipboard,
          kPasteFromClipboard,
          0,
          kInvert,
          kGradation,
          kRotate180,
          kRotate90Cw,
          kRotate90Ccw,
          kMirrorVertical,
          kMirrorHorizontal,
          kColourTable,
          kContrast,
          kLookup,
          kHls,
          kTextTool,
          0,
          kMagnifyTool,
          kActualSize,
          kWallpaper,
          0,
          kPrint,
          kAbout}},
        {kMaskBar,
         32,
         30,
         {kInvertGlass, kGlassVertical, kGlassHorizontal, kLinesVertical, kLinesHorizontal, 0, kXor,
          kRgbShift, kHidePicture}},
        {kRegionBar,
         16,
         15,
         {kNext, kPrevious, kRectangleTool, kFreehandTool, kPolygonTool, kTriangleTool, kCircleTool,
          kGrid1, kGrid2, kGrid4, kGrid6, kGrid8, kGrid16, kGrid32}},
    };
    return bars;
}

// The keys are written as plain numbers, so the compiler does not notice when one of them no
// longer matches its name in commands.h: 32788, for instance, is kUndo. A number may be listed
// once only, as a map keeps a single entry for a key and would silently drop the other string.
const char* CommandString(int id) {
    // The map owns its keys but not the texts, which are literals, so a returned pointer stays
    // valid and must not be freed.
    static const std::map<int, const char*> strings = {
        {32771, "画像の上に文字を付け足します\n文字"},
        {32772, "表示画像に任意の名前を付けてファイルに保存します\n画像の保存"},
        {32773, "画像をはっきりさせる効果のあるﾌﾙﾀｰです\n鮮鋭化　強"},
        {32774, "画像にﾗﾝﾀﾞﾑなﾉｲｽﾞを加えます\nノイズ"},
        {32775, "画像を等倍にもどします\n画像の等倍"},
        {32776, "複数の画像ﾘｽﾄを作成し表示します\n画像ﾘｽﾄ作成"},
        {32777, "画像ﾘｽﾄの表示／非表示\n画像ﾘｽﾄ表示"},
        {32778, "倍率の変更モードにします\n倍率変更"},
        {32779, "画像を180度回転します\n180度回転"},
        {32780, "画像全体を９０度時計回りに回転します\n90度右回転"},
        {32781, "矩形での処理領域の選択\n矩形領域選択"},
        {32782, "画像の階調数を変更します\n階調数の変更"},
        {32783, "垂直方向での鏡面像にします\n鏡面垂直"},
        {32784, "水平方向の鏡面像にします\n鏡面水平"},
        {32785, "RED,GREEN,BLUEの３色の調整を行います\n色調"},
        {32786, "ｺﾝﾄﾗｽﾄと明るさの調整を行います\nｺﾝﾄﾗｽﾄ"},
        {32787, "表示画像でカレンダーを印刷します。\nｶﾚﾝﾀﾞｰ印刷"},
        {32788, "一つ前の状態の画像に戻します。\n画像を戻す"},
        {32789, "画像の濃淡を反転します\n反転"},
        {32790, "反転ガラス処理の実行\n反転ガラス"},
        {32791, "画像全体を９０度反時計回りに回転します\n90度左回転"},
        {32794, "縦ガラス処理の実行\n縦ガラス"},
        {32795, "横ガラス処理の実行\n横ガラス"},
        {32796, "XOR処理の実行\nXOR"},
        {32797, "RGB移動処理の実行\nRGB移動"},
        {32798, "絵画風な画像にします。\n絵画１"},
        {32800, "ｾﾋﾟｱ風に画像を変換します\nｾﾋﾟｱ風"},
        {32801, "処理領域の矩形指定を１ﾄﾞｯﾄ毎に可能にします\n1ﾄﾞｯﾄ"},
        {32802, "処理領域の矩形指定を８ﾄﾞｯﾄ毎に可能にします\n８ﾄﾞｯﾄ"},
        {32803, "ｶｰｿﾙ位置の情報を表示／非表示\nｶｰｿﾙ情報"},
        {32808, "画像全体を対象に楕円のﾌﾚｰﾑを付けます\nﾎﾜｲﾄﾌﾚｰﾑ"},
        {32809, "指定範囲をｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰします\nｸﾘｯﾌﾟﾎﾞｰﾄﾞへｺﾋﾟｰ"},
        {32810, "指定範囲をﾌｧｲﾙへ出力します\nﾌｧｲﾙへｺﾋﾟｰ"},
        {32811, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞから画像を読み込みます\nｸﾘｯﾌﾟﾎﾞｰﾄﾞから読み込み"},
        {32814, "画像の大きさと位置を指定して印刷を行います\n指定印刷"},
        {32815, "任意の２点で回転角度をしていします。\n２点指定回転"},
        {32816, "指定した位置のﾋﾟｸｾﾙが真っ白になるように画像全体を補正します\nﾎﾜｲﾄﾊﾞﾗﾝｽ"},
        {32817, "画像ﾃﾞｰﾀを任意の大きさに変倍します。\n拡大縮小"},
        {32818, "泡のパターンの効果を出します。\n泡模様"},
        {32819, "輪郭部分を抽出します\nPrewitt"},
        {32820, "処理領域の矩形指定を１６ﾄﾞｯﾄ毎に可能にします\n１６ﾄﾞｯﾄ"},
        {32822, "縦１６ﾄﾞｯﾄを１単位として縦ﾗｲﾝの組み替えを行います\n縦ﾗｲﾝ処理"},
        {32825, "横１６ﾄﾞｯﾄを１単位として横ﾗｲﾝの組み替えを行います\n横ﾗｲﾝ処理"},
        {32826, "現在の指定領域の位置と大きさを一時記憶します\n領域一時記憶"},
        {32827, "一時記憶した指定領域を復元します\n指定領域の復元"},
        {32828, "絵画風な画像にします。\n絵画２"},
        {32829, "絵画風な画像にします。\n絵画３"},
        {32830, "ﾙｯｸｱｯﾌﾟﾃｰﾌﾞﾙでの色補正を行います。\nﾙｯｸｱｯﾌﾟ補正"},
        {32832, "ｷｰﾎﾞｰﾄﾞから処理領域の矩形サイズを入力します。\n矩形サイズ"},
        {32833, "一時的に画像を隠します。\n画像非表示"},
        {32834, "現在の画像を再度読み込みます\n再読み込み"},
        {32835, "表示画像と一緒に文章を印刷します。\nレポート印刷"},
        {32836, "表示画像を一枚の用紙に複数印刷します。\n多画像印刷"},
        {32837, "輪郭部分を抽出します\nSobel"},
        {32838, "輪郭部分を抽出します\nLaplacian"},
        {32839, "輪郭部分を抽出します\n線検出"},
        {32840, "画像の濃度に対する平滑化処理を行います。\n移動平均法"},
        {32841, "画像の濃度に対する平滑化処理を行います。\n円近似法"},
        {32842, "画像の濃度に対する平滑化処理を行います。\n中央重点法"},
        {32843, "画像の濃度に対する平滑化処理を行います。\nメディアン法"},
        {32844, "通常の白黒画像に変換します\n通常の白黒化"},
        {32845, "ﾌﾞﾙｰ調のﾓﾉｸﾛに画像を変換します\nﾌﾞﾙｰ調"},
        {32846, "色相，彩度，明度の各パラメータで色補正を行います。\n色相，彩度，明度"},
        {32847, "ソフトなイメージに変化します。\nソフトーン"},
        {32848, "処理領域の矩形指定を２ﾄﾞｯﾄ毎に可能にします\n２ﾄﾞｯﾄ"},
        {32849, "処理領域の矩形指定を４ﾄﾞｯﾄ毎に可能にします\n４ﾄﾞｯﾄ"},
        {32850, "クリップボードの画像を現在の画像に合成します。\nｸﾘｯﾌﾟﾎﾞｰﾄﾞ合成"},
        {32851, "画像をはっきりさせる効果のあるﾌﾙﾀｰです\n鮮鋭化　弱"},
        {32852, "別の画像ﾌｧｲﾙの内容を現在の画像に合成します。\n画像ﾌｧｲﾙ合成"},
        {32853, "ﾓｻﾞｲｸﾌｨﾙﾀｰの実行\nﾓｻﾞｲｸ"},
        {32856, "処理領域の指定を任意の領域に設定します。\n手書き領域指定"},
        {32859, "ﾏｽｸﾂｰﾙﾊﾞｰを表示／非表示"},
        {32860, "領域指定ﾂｰﾙﾊﾞｰの表示／非表示"},
        {32861, "任意の形状の処理領域に設定します。\n位置指定処理領域"},
        {32865, "処理領域の矩形指定を６ﾄﾞｯﾄ毎に可能にします\n６ﾄﾞｯﾄ"},
        {32868, "処理領域の矩形指定を３２ﾄﾞｯﾄ毎に可能にします\n３２ﾄﾞｯﾄ"},
        {32869, "現在の選択領域で覆い焼きの様な処理を実行\n覆い焼き"},
        {32870, "三角形の処理領域を指定します\n三角形領域指定"},
        {32871, "円の処理領域を指定します\n円領域指定"},
        {32872, "同じﾃﾞｨﾚｸﾄﾘｰ内の次の画像を表示\n次の画像"},
        {32873, "同じﾃﾞｨﾚｸﾄﾘｰ内の１つ前の画像を表示\n前の画像"},
        {32875, "絵画風な画像にします。\n絵画４"},
        {32877, "現在表示している画像をﾃﾞｨｽｸﾄｯﾌﾟの壁紙にします。\n壁紙にする"},
        {32879, "連続でｺﾝﾄﾗｽﾄ，明るさ／色相，彩度，明度の補正を行います\n連続画像補正"},
        {32880, "連続して画像を任意の大きさに変換します。\n連続ｻｲｽﾞ変換"},
        {57601, "任意のﾌｫｰﾏｯﾄの画像を開き表示します\n画像を開く"},
        {57606, "ﾌﾟﾘﾝﾀｰの設定を行います。\nﾌﾟﾘﾝﾀｰ設定"},
        {57607, "指定無しで通常の画像印刷を行います。\n通常印刷"},
        {57664, "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報"},
        {57665, "Mirellを終了します。\n終了"},
        {57670, "Mirell のﾍﾙﾌﾟﾌｧｲﾙを表示します"},
        {59392, "ﾂｰﾙ ﾊﾞｰの表示/非表示\nﾂｰﾙ ﾊﾞｰの表示/非表示"},
        {59393, "ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示/非表示"},
    };
    // find leaves the table alone when the number is unknown; a lookup through operator[] would
    // need a writable map and add a null entry for each such number.
    auto it = strings.find(id);
    // A caller has to test for null before using the result as text, as the two functions below
    // do.
    return it == strings.end() ? nullptr : it->second;
}

// Gives the part before the newline. For kInvert, "画像の濃淡を反転します\n反転" gives "画像の濃淡を反転します" here and
// "反転" from CommandToolTip.
std::string CommandPrompt(int id) {
    const char* s = CommandString(id);
    // This must come before the search, because strchr on a null pointer is undefined.
    if (!s) return {};
    const char* nl = std::strchr(s, '\n');
    // The range from s to nl leaves the newline itself out. Without a newline the whole string is
    // the prompt, as for kMaskToolBar, kRegionToolBar and kHelp.
    return nl ? std::string(s, nl) : std::string(s);
}

// Gives everything after the first newline, so a string with a third line would carry that into
// the tool tip as well.
std::string CommandToolTip(int id) {
    const char* s = CommandString(id);
    if (!s) return {};
    const char* nl = std::strchr(s, '\n');
    // Here a missing newline means empty, not the whole string as in CommandPrompt: kHelp has a
    // prompt but no tool tip.
    return nl ? std::string(nl + 1) : std::string();
}

}  // namespace res
