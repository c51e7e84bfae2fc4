/*
 * Turns the two typed sizes into a result the dialog can act on: text that does not parse or is
 * below 4 becomes 4, and a size beyond the picture is refused.
 */
#include "app/dialogs/model/region_size.h"

#include "app/dialogs/model/typed_number.h"
#include "platform/message.h"
#include "resources/dialog_ids.h"

namespace dialogs {

RegionSizeResult CheckRegionSize(const std::string& wText, const std::string& hText, int pw,
                                 int ph) {
    RegionSizeResult r;
    if (!ParseSignedInt(wText, r.width) || r.width < 4) r.width = 4;
    if (!ParseSignedInt(hText, r.height) || r.height < 4) r.height = 4;
    // The minimum is applied first, so on a picture 3 wide even a typed 2 becomes 4 and is
    // refused. Width is tested before height, so one message appears when both are too large.
    if (r.width > pw) {
        platform::AppMessage("指定した横のサイズは画像の横サイズよりも大きいサイズです。");
        r.focusField = ctl::kRegionWidth;
    } else if (r.height > ph) {
        platform::AppMessage("指定した縦のサイズは画像の縦サイズよりも大きいサイズです。");
        r.focusField = ctl::kRegionHeight;
    }
    return r;
}

}  // namespace dialogs
