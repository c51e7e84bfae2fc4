// Start-up and intake as the windows use them: the work-directory probe,
// taking paths and folders into the image list, and intake completion.
#pragma once

#include <string>

namespace app {

// Proves a work directory writable (CurrentDir, else the current
// directory), makes it the work directory and writes CurrentDir back. On
// failure shows the message and returns false.
bool ProbeWorkDirectory();

// One intake run over command-line arguments or dropped items.
struct IntakeCounter {
    int count = 0;  // paths collected, 0–999
};
// Image by the intake test → DropFile<count>; folder → walked; else ignored.
void IntakePath(const std::string& path, IntakeCounter& counter);
// Writes DropFiles, sorts DropFile0… through FLIST.INF, clears OldFiles and
// deletes the thumbnail catalogue (also when count is 0).
void CompleteIntake(int count);
// DropFile0.
std::string FirstIntakePath();

}  // namespace app
