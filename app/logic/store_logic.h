// The store command without its dialog: the default name, the preselected
// filter, and everything after OK (keys, extension check, the write).
#pragma once

#include <string>
#include <vector>

class CMirellDoc;

namespace app {

// File name offered by the store dialog: the document's name (or the last
// loaded one) without extension, followed by the extension of ImageSaveExt.
std::string DefaultStoreName(const CMirellDoc& doc, const std::string& imageSaveExt);
// 1-based filter preselected for an ImageSaveExt value: the store line whose
// pattern it begins with, case and all ("*.bmp" 1 … "*.tga" 5), 0 for the
// dialog's default.
int StoreFilterIndex(const std::string& imageSaveExt);
// Whether a stored name's "*" + extension passes the store check: it begins,
// case and all, with a store line's pattern ("*.tiff" passes as "*.tif";
// "*.jpeg" and "*.JPG" do not).
bool StorePatternAccepted(const std::string& pattern);

// The open dialog's lines: "全種画像ﾌｫｰﾏｯﾄ (*.bmp *.tif … *.pvf)", then one
// "<display name>(*.ext)" per extension a reader takes, in table order.
std::vector<std::string> OpenFilterTexts();
// The store dialog's lines, one per stored extension of a format with a
// writer: "ﾋﾞｯﾄﾏｯﾌﾟﾌｫｰﾏｯﾄ(*.bmp)" … "TARGAﾌｫｰﾏｯﾄ(*.tga)".
std::vector<std::string> StoreFilterTexts();

enum class StoreResult { Written, Refused, WriteFailed };
// Said (after the name) when the chosen name is a link to no file.
inline constexpr const char* kDanglingLinkText = "ﾘﾝｸ先のﾌｧｲﾙがありません。画像の格納をｷｬﾝｾﾙします";
// Steps after OK: quality and interlace keys (always), the extension check
// (refusal message, nothing written), the folder and extension keys, the
// write under the wait cursor (failure message after the writer's own).
StoreResult StoreAfterDialog(CMirellDoc& doc, const std::string& path, int quality, bool interlace);

}  // namespace app
