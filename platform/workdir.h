// The work directory: the one folder of every side file (.INF files, the
// thumbnail catalogue, temporary files). Fixed at start-up.
#pragma once

#include <string>

namespace platform {

const std::string& WorkDirectory();
void SetWorkDirectory(const std::string& dir);
// WorkDirectory() + '/' + name.
std::string WorkFile(const std::string& name);

// Whether a file name is one of the program's own side files
// ("ListImage.BMP", the "*.INF" files), which lists of the user's pictures
// leave out wherever they are found: a catalogue left in a photo folder by
// an older start is no photo.
bool IsSideFileName(const std::string& name);

}  // namespace platform
