// The main menu, accelerators, tool bars and command strings as data, so the
// window side builds them in one loop and tests can read them back.
#pragma once

#include <string>
#include <vector>

namespace res {

enum class MenuKind { Popup, Item, Separator, End };

// The menu as a flat list: Popup opens a (sub-)menu, End closes it.
struct MenuEntry {
    MenuKind kind;
    int id;            // command, for items
    const char* text;  // "&" marks the mnemonic; "\t" starts the key text
};
const std::vector<MenuEntry>& MainMenu();

struct Accelerator {
    const char* keys;  // in the portable form of key sequences: "Ctrl+O", "Space"
    int id;
};
const std::vector<Accelerator>& Accelerators();

struct ToolBarDef {
    int resource;
    int buttonWidth, buttonHeight;
    std::vector<int> buttons;  // 0 is a separator
};
// The tool bars' resource numbers: main, mask and region, in creation order.
inline constexpr int kMainBar = 128;
inline constexpr int kMaskBar = 147;
inline constexpr int kRegionBar = 180;
const std::vector<ToolBarDef>& ToolBars();

// The string of a command: status prompt, optionally "\n" and tool tip.
// Null when the command has none.
const char* CommandString(int id);
std::string CommandPrompt(int id);   // the first line, or empty
std::string CommandToolTip(int id);  // the second line, or empty

// Program title, the caption of the program's message boxes.
inline constexpr const char* kProgramTitle = "写真ﾋﾞｭｱｰ　Mirell";
inline constexpr const char* kCaptionEmpty = "Mirell for Windows95/NT4.0";
inline constexpr const char* kReady = "ﾚﾃﾞｨ";
// A camera RAW file while it is developed, and once it is.
inline constexpr const char* kRawPreviewShown = "埋め込みﾌﾟﾚﾋﾞｭｰを表示中 (現像中...)";
inline constexpr const char* kRawDeveloped = "RAW現像済み";

}  // namespace res
