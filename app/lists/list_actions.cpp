/*
 * Fills the runner slots for conversion, rename and slide show. The first two pass on their
 * dialog's result and ignore the numbers; the slide show uses the entry count and seconds, and
 * reports true however it ends.
 */
#include "app/lists/list_actions.h"

#include "app/lists/batch_convert_dialog.h"
#include "app/lists/batch_rename_dialog.h"
#include "app/lists/list_window.h"
#include "app/lists/slide_show_window.h"

namespace app {

void RegisterListActions() {
    RegisterListAction(ListAction::Convert,
                       [](QWidget* parent, int, int) { return RunBatchConvert(parent); });
    RegisterListAction(ListAction::Rename,
                       [](QWidget* parent, int, int) { return RunBatchRename(parent); });
    RegisterListAction(ListAction::SlideShow, [](QWidget* parent, int n, int dispSecond) {
        CSlideShowDialog d(parent, n, dispSecond);
        d.exec();
        return true;
    });
}

}  // namespace app
