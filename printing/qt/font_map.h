// LOGFONTA fields to a QFont for a paint device, with the Japanese faces of
// the platform the stored fonts were chosen on mapped to installed ones.
#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QStringList>

#include "printing/device.h"

namespace printing {

// Installed families to try for a stored face name, best first
// (platform/qt/font_families.h).
QStringList FamiliesForFace(const LOGFONTA& font);
// A font whose metrics on `device` follow the GDI rules for lfHeight
// (negative: character height, positive: cell height, 0: 10 points).
QFont MakeQFont(const LOGFONTA& font, const QPaintDevice* device);

}  // namespace printing
