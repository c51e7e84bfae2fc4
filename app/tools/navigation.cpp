#include "app/tools/navigation.h"

#include "formats/dispatch.h"

namespace tools {

namespace {
void DropDisplay(CMirellDoc& doc) {
    delete doc.image.display;
    doc.image.display = nullptr;
}
}  // namespace

bool ReloadPicture(CMirellDoc& doc) {
    image::ClearImage(doc.image);
    const bool ok = formats::LoadImage(doc.lastLoadedPath, doc.image, true);
    DropDisplay(doc);
    doc.sizeChanged = false;
    doc.wholeImage = false;
    doc.modified = false;  // the changes are given up on purpose
    return ok;
}

bool StepPicture(CMirellDoc& doc, int delta, const std::function<void(bool)>& wait) {
    const int n = int(doc.folderList.size());
    if (n == 0) return false;
    int index = doc.folderIndex;
    for (int tries = 0; tries < n; ++tries) {
        index += delta;
        if (index >= n) index = 0;
        if (index < 0) index = n - 1;
        if (wait) wait(true);
        // Read aside, so that a folder where nothing reads any more keeps
        // the picture on the screen.
        image::ImageRecord fresh;
        const bool ok = formats::LoadImage(doc.folderList[index], fresh, true);
        if (wait) wait(false);
        if (ok) {
            image::ClearImage(doc.image);
            doc.image = fresh;  // the handles move over
            doc.image.display = nullptr;
            doc.folderIndex = index;
            doc.lastLoadedPath = doc.folderList[index];
            doc.pathName = doc.folderList[index];
            doc.sizeChanged = false;
            doc.wholeImage = false;
            doc.modified = false;
            return true;
        }
        image::ClearImage(fresh);
    }
    return false;
}

}  // namespace tools
