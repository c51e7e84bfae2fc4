// Our own button images, drawn as vector figures on a 16 × 15 (main and
// region bars) or 32 × 30 (mask bar) grid, so they stay sharp at any scale.
#pragma once

#include <QCursor>
#include <QIcon>

namespace app {

QIcon CommandIcon(int id);
QIcon ProgramIcon();
// The magnify tool's cursor (tools::Cursor::Magnify).
QCursor MagnifyCursor();

}  // namespace app
