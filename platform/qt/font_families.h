// Face names from stored font records ("ＭＳ 明朝", "MS PGothic", "HG正楷書体"
// ...) to the installed families that stand in for them, so the stamped
// text, its preview and the printed page pick the same face.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

namespace platform::qt {

// Families to try for a face, best first: for the Windows Japanese faces the
// installed faces that stand in for them (proportional ones for the
// proportional faces), for other names the face itself, then Japanese Mincho
// (serif) or Gothic (sans) faces chosen by words in the name, else by the
// family bits of lfPitchAndFamily (FF_ROMAN: Mincho). Needs no font database.
QStringList FamiliesForFace(const std::string& utf8Face, std::uint8_t pitchAndFamily);

// The one installed family to draw with (a QGuiApplication must exist): the
// face itself when installed, else the first installed of FamiliesForFace,
// else fontconfig's best Japanese serif or sans face.
QString InstalledFamilyForFace(const std::string& utf8Face, std::uint8_t pitchAndFamily);

}  // namespace platform::qt
