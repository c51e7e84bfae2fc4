// The about box (dlg::kAbout) and the help command.
#pragma once

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace app {

// Total and available physical memory in KiB from /proc/meminfo text;
// false when either line is missing.
bool ParseMemInfo(const std::string& text, long& totalKiB, long& freeKiB);
// The two memory lines of the about box.
QString TotalMemoryLine(long kib);
QString FreeMemoryLine(long kib);
void RunAboutBox(QWidget* parent);

// Help: the help page is put into the work directory (when missing or
// outdated) and shown in the program's own help window, a text browser that
// follows the page's links, so it works on any desktop without a launcher.
QString HelpPagePath();
void ShowHelp(QWidget* parent);
// The help window once help has been asked for (one per program), else null.
QWidget* HelpWindow();

}  // namespace app
