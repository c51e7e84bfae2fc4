// The merge dialog's settings ([IMAGE] TransParent, MargeOperation,
// TransColor), its radio choice, the fitted preview of the source and the
// key-colour pick.
#pragma once

#include "image/document.h"

namespace dialogs {

struct MergeModel {
    static constexpr int kTransparentChoice = 4;  // after COPY, OR, AND, XOR
    bool transparent = true;
    int mode = 0;  // 0 COPY, 1 OR, 2 AND, 3 XOR
    ColorRef key = 0xFFFFFF;

    static MergeModel Load();
    void Save() const;
    int Choice() const { return transparent ? kTransparentChoice : mode; }
    void Choose(int choice);
};

// Where the source sits in the preview frame: scale and top-left corner.
struct PreviewFit {
    double scale = 0;
    int x = 0, y = 0, width = 0, height = 0;  // the source area in the frame
};
PreviewFit FitPreview(int frameWidth, int frameHeight, int sourceWidth, int sourceHeight);
// The source pixel under a frame point; false outside the source area.
bool PickSourcePixel(const PreviewFit& fit, int sourceWidth, int sourceHeight, int fx, int fy,
                     int& sx, int& sy);

}  // namespace dialogs
