/*
 * Copies the merge settings between their store and the dialog's fields, and does the geometry of
 * the source preview. FitPreview computes the scale and offset that PickSourcePixel inverts, so
 * both must be given the same source size.
 */
#include "app/dialogs/model/merge_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "processing/composition.h"

namespace dialogs {

MergeModel MergeModel::Load() {
    const processing::MergeSettings s = processing::LoadMergeSettings();
    MergeModel m;
    m.transparent = s.transparent;
    m.mode = std::clamp(s.mode, 0, 3);
    m.key = s.key & 0xFFFFFF;
    return m;
}

void MergeModel::Save() const {
    processing::MergeSettings s;
    s.transparent = transparent;
    s.mode = mode;
    s.key = key;
    processing::SaveMergeSettings(s);
}

void MergeModel::Choose(int choice) {
    if (choice == kTransparentChoice) {
        // mode is left alone, so Save still writes the operation chosen before.
        transparent = true;
    } else if (choice >= 0 && choice <= 3) {
        transparent = false;
        mode = choice;
    }
}

PreviewFit FitPreview(int fw, int fh, int sw, int sh) {
    PreviewFit f;
    // The empty fit has scale 0, which PickSourcePixel refuses before it divides.
    if (sw <= 0 || sh <= 0 || fw <= 0 || fh <= 0) return f;
    // The smaller ratio keeps the whole source in view: 200×100 in a 100×100 frame gives min(0.5,
    // 1) = 0.5, so 100×50 at x 0, y 25.
    f.scale = std::min(double(fw) / sw, double(fh) / sh);
    f.width = int(f.scale * sw);
    f.height = int(f.scale * sh);
    f.x = (fw - f.width) / 2;
    f.y = (fh - f.height) / 2;
    return f;
}

bool PickSourcePixel(const PreviewFit& fit, int sw, int sh, int fx, int fy, int& sx, int& sy) {
    if (fit.scale <= 0) return false;
    int rx = fx - fit.x, ry = fy - fit.y;
    if (rx < 0 || ry < 0 || rx >= fit.width || ry >= fit.height) return false;
    sx = int(std::trunc(rx / fit.scale));
    sy = int(std::trunc(ry / fit.scale));
    return sx >= 0 && sy >= 0 && sx < sw && sy < sh;
}

}  // namespace dialogs
