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
// outdated) and handed to the desktop's viewer.
QString HelpPagePath();
void ShowHelp();
// Test hook in place of the desktop's viewer.
void SetHelpOpener(std::function<bool(const QString& path)> opener);

}  // namespace app
