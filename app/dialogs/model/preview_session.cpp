/*
 * Runs a lent operation over the target's rectangle and can put the old pixels back. Begin has to
 * succeed before Apply or Cancel, because both depend on its backup. Without a document or image,
 * Begin returns false and the other two do nothing.
 */
#include "app/dialogs/model/preview_session.h"

namespace dialogs {

namespace {
struct WaitCursor {
    const processing::FrameHooks& h;
    explicit WaitCursor(const processing::FrameHooks& hooks) : h(hooks) {
        if (h.waitCursor) h.waitCursor(true);
    }
    ~WaitCursor() {
        // Being a destructor, this also ends the wait cursor when the operation throws.
        if (h.waitCursor) h.waitCursor(false);
    }
};
}  // namespace

bool PreviewSession::Begin() {
    if (!t_.doc || !t_.doc->HasImage()) return false;
    return t_.doc->TakeBackup();
}

void PreviewSession::Apply(const RectOperation& op) {
    if (!t_.doc || !t_.doc->HasImage() || !op) return;
    WaitCursor wait(t_.hooks);
    const auto& r = t_.region;
    op(*t_.doc, r.left, r.top, r.right, r.bottom);
    processing::MaskAndRedisplay(*t_.doc, r, t_.hooks);
    ++applied_;
}

void PreviewSession::Cancel() {
    if (!t_.doc || !t_.doc->HasImage()) return;
    WaitCursor wait(t_.hooks);
    const auto& r = t_.region;
    t_.doc->Restore(r.left, r.top, r.right, r.bottom);
    processing::MaskAndRedisplay(*t_.doc, r, t_.hooks);
}

}  // namespace dialogs
