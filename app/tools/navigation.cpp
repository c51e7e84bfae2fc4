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
    // The whole folder when it was read; a list set up by hand is all there is.
    const bool whole = !doc.folderAll.empty();
    const std::vector<std::string>& all = whole ? doc.folderAll : doc.folderList;
    const int n = int(all.size());
    if (n == 0) return false;
    int index = (whole ? doc.folderStart : 0) + doc.folderIndex;
    for (int tries = 0; tries < n; ++tries) {
        index += delta;
        if (index >= n) index = 0;
        if (index < 0) index = n - 1;
        if (wait) wait(true);
        // Read aside, so that a folder where nothing reads any more keeps
        // the picture on the screen.
        image::ImageRecord fresh;
        const bool ok = formats::LoadImage(all[std::size_t(index)], fresh, true);
        if (wait) wait(false);
        if (ok) {
            const std::string path = all[std::size_t(index)];
            image::ClearImage(doc.image);
            doc.image = fresh;  // the handles move over
            doc.image.display = nullptr;
            if (!whole)
                doc.folderIndex = index;
            else if (index >= doc.folderStart &&
                     index < doc.folderStart + int(doc.folderList.size()))
                doc.folderIndex = index - doc.folderStart;
            else
                formats::CentreFolderWindow(doc, index);  // moved past the window's end
            doc.lastLoadedPath = path;
            doc.pathName = path;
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
