// CMirellDoc: the document. Owns the current image record, its backup state
// for the one level of undo, the merge/paste source record, the last loaded
// path and the list of image files in the current picture's folder.
//
// Logic only: the window side (the view, menus) lives in app/ and calls in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/image_record.h"
#include "image/metadata.h"

// 0x00BBGGRR: red in the lowest byte.
using ColorRef = std::uint32_t;
inline constexpr ColorRef MakeRgb(int r, int g, int b) {
    return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}
inline constexpr int GetR(ColorRef c) { return int(c & 0xFF); }
inline constexpr int GetG(ColorRef c) { return int((c >> 8) & 0xFF); }
inline constexpr int GetB(ColorRef c) { return int((c >> 16) & 0xFF); }

class CMirellDoc {
  public:
    static constexpr int kMaxFolderList = 500;

    CMirellDoc() = default;
    ~CMirellDoc();
    CMirellDoc(const CMirellDoc&) = delete;
    CMirellDoc& operator=(const CMirellDoc&) = delete;

    // --- pixel primitives: picture coordinates, no range check of their own.
    void WritePixel(int x, int y, int red, int green, int blue);
    ColorRef ReadPixel(int x, int y) const;
    ColorRef ReadBackupPixel(int x, int y) const;
    void WriteBackupPixel(int x, int y, int red, int green, int blue);
    // S − 3·W'·(y + 1) + 3·x, or −1 outside the buffer.
    std::int64_t PixelOffset(int x, int y) const;

    // --- backup and undo (see backup.cpp)
    // Copies the whole pixel buffer into the backup buffer (reallocating it
    // first after a resize). False, with its message shown, when that fails.
    bool TakeBackup();
    // Copies the rectangle (inclusive bounds) back from the backup buffer; the
    // whole buffer when wholeImage is set or the rectangle is the picture.
    // Undoes a resize first when sizeChanged is set. False on failure.
    bool Restore(int left, int top, int right, int bottom);
    bool HasImage() const { return !image.Empty(); }

    // --- state
    image::ImageRecord image;  // the current picture
    image::ImageRecord merge;  // composition / paste source
    // What the picture's file carried besides its pixels, for the store;
    // empty for a new or pasted picture.
    image::Metadata metadata;

    std::string pathName;        // the document's own path name (set by open)
    std::string lastLoadedPath;  // file most recently loaded into `image`
    // Every image file of the folder, sorted; folderList is the window of at
    // most 500 of them around the current file (the folder-wide dialogs take
    // no more), folderStart its first entry's place in folderAll, and
    // folderIndex the current file's place in the window.
    std::vector<std::string> folderAll;
    std::vector<std::string> folderList;
    int folderStart = 0;
    int folderIndex = 0;
    bool fromClipboard = false;  // current picture came from the clipboard
    // The picture was changed since it was opened, pasted or stored.
    bool modified = false;

    // Undo of a resize: the backup still holds the picture at its old size.
    bool sizeChanged = false;
    std::int32_t savedBufWidth = 0, savedBufHeight = 0;
    std::int32_t savedWidth = 0, savedHeight = 0;
    std::int64_t savedBufSize = 0;
    // Set by merge placement: undo restores and repaints the whole picture.
    bool wholeImage = false;
};
