// The region size dialog's check of the typed sizes, before the view's
// tools take them as the new rectangle.
#pragma once

#include <string>

namespace dialogs {

// `focusField` is ctl::kRegionWidth or ctl::kRegionHeight when the dialog
// must stay open (message shown), 0 when it may close with width × height.
struct RegionSizeResult {
    int width = 4, height = 4;
    int focusField = 0;
};
RegionSizeResult CheckRegionSize(const std::string& widthText, const std::string& heightText,
                                 int pictureWidth, int pictureHeight);

}  // namespace dialogs
