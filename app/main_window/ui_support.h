// Small pieces the windows share: the message box on screen, the Japanese
// UI font, the wait cursor.
#pragma once

#include <QString>
#include <string>

#include "platform/message.h"

class QWidget;
class QApplication;

namespace app {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

// Shows every message of the logic in a QMessageBox with Japanese buttons.
class QtMessageSink : public platform::MessageSink {
  public:
    platform::MsgResult Show(const platform::Message& m) override;
};

// Makes the application font one that has Japanese glyphs (menus, dialogs and
// half-width katakana), when the default font lacks them.
void ChooseJapaneseFont(QApplication& app);
// The desktop style, with menus that show a mark only where one is set
// (no empty boxes beside every item that can carry one).
void InstallStyle(QApplication& app);
// Qt's own Japanese texts (qtbase_ja) for its standard dialogs (open, store,
// folder, font, colour, print) and buttons, whatever the desktop's language.
// False when the translation is not installed.
bool InstallQtJapanese(QApplication& app);
// A fixed-pitch Japanese face for the cursor-information window.
QString JapaneseMonospaceFamily();

// Wait cursor for the lifetime of the object.
class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace app
