// The window side of the start-up logic: thin calls into applogic, plus
// what a drop does when nothing usable was dropped.
#include "app/logic/intake.h"

#include "app/logic/startup.h"
#include "lists/list_files.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/workdir.h"

namespace app {

bool ProbeWorkDirectory() { return applogic::ProbeAndSetWorkDirectory(); }

void IntakePath(const std::string& path, IntakeCounter& c) {
    c.count = applogic::IntakePath(path, c.count);
}

void CompleteIntake(int n) {
    if (n > 0) {
        applogic::CompleteIntake(n);
        return;
    }
    // A drop of nothing usable still gives up the earlier list and its
    // thumbnails: the list can no longer be reproduced.
    platform::WriteSetting(platform::setting::kDropFiles, 0);
    platform::DeleteFile(platform::WorkFile(lists::kFListName));
    platform::WriteSetting(platform::setting::kOldFiles, 0);
    platform::DeleteFile(platform::WorkFile(lists::kCatalogueName));
}

std::string FirstIntakePath() { return lists::GetListEntry(0); }

}  // namespace app
