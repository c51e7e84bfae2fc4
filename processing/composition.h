// Composition: merging a second picture (from a file or the clipboard) onto
// the current one with one of five rules, pasting a clipboard picture as the
// current image, and copying the processing rectangle out (to the clipboard
// bitmap or into a file).
//
// The clipboard bitmap is BMP: the BMP writer makes it and the BMP reader
// reads it, as a whole BMP file (what desktops carry as image/bmp) or as the
// bare CF_DIB block (the info header, colour table and rows, without the
// 14-byte file header) that other programs put there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/file_result.h"
#include "image/document.h"
#include "processing/frame.h"
#include "processing/region.h"

namespace processing {

enum MergeMode { kMergeCopy = 0, kMergeOr = 1, kMergeAnd = 2, kMergeXor = 3 };

// [IMAGE] "TransParent", "MargeOperation", "TransColor" in Mirell.INI.
struct MergeSettings {
    bool transparent = true;
    int mode = kMergeCopy;
    ColorRef key = 0xFFFFFF;
};
MergeSettings LoadMergeSettings();
void SaveMergeSettings(const MergeSettings& s);

// Loads the merge source from an image file (the caller's open dialog chose
// it). 1 when usable: not larger than the picture in both directions.
int LoadMergeSourceFromFile(CMirellDoc& doc, const std::string& path);
// Decodes a clipboard bitmap into the merge source; 0 (with a message) when
// it is wider or taller than the picture.
int LoadMergeSourceFromClipboard(CMirellDoc& doc, const std::uint8_t* dib, std::size_t size);

// Places the merge source with its top-left at (x0, y0), in place on the
// pixel buffer; source pixels falling outside the picture are skipped.
// Transparent: copies source pixels that differ from the key; otherwise the
// mode combines target and source bytes.
void Merge(CMirellDoc& doc, int x0, int y0, bool transparent, ColorRef key, int mode);

// The placement's commit: whole-image flag, backup, merge, mask and
// redisplay, merge source released, undo available.
bool PlaceMerge(CMirellDoc& doc, const ProcessingRegion& region, const FrameHooks& hooks, int x0,
                int y0, const MergeSettings& s, bool& undoAvailable);

// Replaces the current image by a clipboard bitmap ("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ", with
// backup). The current image is given up only once the bitmap has been
// decoded.
bool PasteClipboardBitmap(CMirellDoc& doc, const std::uint8_t* dib, std::size_t size);

// The rectangle as a 24-bit BMP file, bottom row first, as the BMP writer
// stores it; its bytes after the first 14 are the CF_DIB block. False when
// it cannot be made (no picture, no memory; no message: the caller words
// it); an empty rectangle gives true and no bytes.
bool BuildClipboardBitmap(const CMirellDoc& doc, int left, int top, int right, int bottom,
                          std::vector<std::uint8_t>& bmp);

// A clipboard bitmap (a BMP file, or a CF_DIB block when it does not begin
// with "BM") into `rec`, through the BMP reader with its limits. The
// reader's messages are kept back, since the caller says the clipboard is
// unusable; a bitmap that ends before its picture does is refused
// (CutShort) rather than pasted in part.
formats::FileResult DecodeClipboardBitmap(const std::uint8_t* data, std::size_t size,
                                          image::ImageRecord& rec, bool withBackup);

// A new record holding the rectangle at its own size, the buffer width
// rounded up to a multiple of 4. False when it cannot be made.
bool CopyRectangle(const CMirellDoc& doc, int left, int top, int right, int bottom,
                   image::ImageRecord& out);

// Whether a file extension (".tif", dot included) names a format the copy
// to a file writes: it begins, without case, with an extension of the store
// dialog's lines (".bmp", ".tif", ".jpg", ".gif", ".tga"), so ".tiff" passes
// and ".jpeg" does not.
bool CopyExtensionAccepted(const std::string& ext);

// "ﾌｧｲﾙへｺﾋﾟｰ" after its save dialog: copies the rectangle and writes it to
// `path`, remembering the folder and extension for the next dialog.
bool CopyToFile(const CMirellDoc& doc, int left, int top, int right, int bottom,
                const std::string& path);

}  // namespace processing
