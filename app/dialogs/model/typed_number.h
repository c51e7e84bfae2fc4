// Numbers typed into the dialogs' edit boxes.
#pragma once

#include <string>

namespace dialogs {

// A signed decimal as the dialog controls read it (blanks around it are
// allowed); false when the text is not a number or does not fit an int.
bool ParseSignedInt(const std::string& text, int& out);

}  // namespace dialogs
