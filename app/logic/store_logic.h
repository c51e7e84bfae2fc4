// The store command without its dialog: the default name, the preselected
// filter, and everything after OK (keys, extension check, the write).
#pragma once

#include <string>

class CMirellDoc;

namespace app {

// File name offered by the store dialog: the document's name (or the last
// loaded one) without extension, followed by the extension of ImageSaveExt.
std::string DefaultStoreName(const CMirellDoc& doc, const std::string& imageSaveExt);
// 1-based filter preselected for an ImageSaveExt value ("*.bmp" 1 … "*.tga"
// 5), 0 for the dialog's default.
int StoreFilterIndex(const std::string& imageSaveExt);

enum class StoreResult { Written, Refused, WriteFailed };
// Steps after OK: quality and interlace keys (always), the extension check
// (refusal message, nothing written), the folder and extension keys, the
// write under the wait cursor (failure message after the writer's own).
StoreResult StoreAfterDialog(CMirellDoc& doc, const std::string& path, int quality, bool interlace);

}  // namespace app
