// Start-up without windows: the work directory, and the intake that turns
// paths from outside (command-line arguments, dropped files and folders)
// into the image list of Mirell.INI.
//
// The Qt program calls, in order:
//   if (!ProbeAndSetWorkDirectory()) return failure;   // message already shown
//   int n = IntakeArguments(args);                      // writes DropFiles
//   if (n > 0) open CompleteIntake(n) as the document;
// and for a drop: counter = IntakePath(p, counter) per item, then
// CompleteIntake(counter) when it is above 0.
#pragma once

#include <string>
#include <vector>

namespace applogic {

inline constexpr int kMaxIntake = 999;
inline constexpr const char* kProbeFileName = "Current.tmp";
inline constexpr const char* kProbeFailedMessage =
    "作業領域の為のﾄﾞﾗｲﾌﾞにﾌｧｲﾙを作成出来ません。\nﾌﾟﾛｸﾞﾗﾑの実行を中止します。";

// The 16 probe bytes: "写真ﾋﾞｭｱｰ MIRELL" in Shift-JIS, without terminator.
const std::string& ProbeText();

enum class ProbeResult { Ok, CannotCreate, Failed };
// Creates <dir>/Current.tmp, writes the probe bytes, reads them back,
// compares and deletes the file.
ProbeResult ProbeDirectory(const std::string& dir);

// The program's own folder of side files: $XDG_DATA_HOME/Mirell, else
// ~/.local/share/Mirell; empty without any home.
std::string OwnWorkDirectory();

// The candidate is DIRECTORY/CurrentDir; at the first start (no CurrentDir)
// it is the own folder, made when missing. When nothing can be created in
// a candidate, the own folder and then the current directory are probed
// instead. On success the directory becomes the work directory and is
// written back as CurrentDir. On failure the message box kProbeFailedMessage
// is shown, nothing is written, and the result is false.
bool ProbeAndSetWorkDirectory();

// True when the extension (from the last '.' of the file name) begins with
// a dispatched extension of a format the intake takes (.bmp .jpg .jpeg .tif
// .tiff .gif .tga), all in lower case or all in upper case.
bool IsIntakeImage(const std::string& path);

// Takes one path into the list: an image path is written unchanged as
// DropFile<counter>; a folder is walked recursively, depth first; anything
// else is ignored. Returns the new counter; nothing is added once it is 999.
int IntakePath(const std::string& path, int counter);

// Every argument that is not a switch (a leading '-') through IntakePath with
// one counter from 0, then DropFiles = the counter. Returns the counter.
int IntakeArguments(const std::vector<std::string>& args);

// Completes an intake of n ≥ 1 paths: DropFiles = n, the entries sorted
// byte by byte (upper case before lower case) through the scratch file
// FLIST.INF, which is deleted afterwards, OldFiles = 0, the thumbnail
// catalogue deleted. Returns DropFile0, the path the caller opens.
std::string CompleteIntake(int n);

}  // namespace applogic
