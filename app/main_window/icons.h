// Our own button images: SVG figures (resources/icons) on a 16 × 15 (main
// and region bars) or 32 × 30 (mask bar) grid, drawn at the screen's own
// resolution, so they stay sharp at any scale.
#pragma once

#include <QCursor>
#include <QIcon>

namespace app {

QIcon CommandIcon(int id);  // empty for a command without a button
// The command has a button image among the resources.
bool HasCommandIcon(int id);
QIcon ProgramIcon();
// The magnify tool's cursor (tools::Cursor::Magnify).
QCursor MagnifyCursor();

}  // namespace app
