// Every sub-command of mirell-cli with its usage line, in the order --help
// lists them. Both executables are built with this table: mirell-cli holds
// the commands that need no Qt and hands the others to mirell-cli-qt, so the
// help, the "COMMAND --help" answer and the refusal of an unknown name are
// the same whichever program holds a command.
#pragma once

#include <cstring>

namespace cli {

struct CommandEntry {
    const char* name;
    const char* usage;  // one line without the program name
};

inline constexpr CommandEntry kCommandTable[] = {
    {"apply",
     "apply OP IN OUT [--rect L,T,R,B] [--outline \"x,y;x,y;...\"] [--seed N] [--jobs N] [op "
     "options]  |  apply --list"},
    {"batch-convert",
     "batch-convert --to bmp|jpg|tif|gif|tga|png|webp [--quality N] [--interlace] [--jobs N] "
     "[--overwrite] --out DIR FILE..."},
    {"calendar",
     "calendar --year Y --month M [--kind 0-5] [--english] [--saturday-holiday] [--landscape] "
     "[--image FILE] [--months 1|2|6|12] [--over-image tl|bl|tr|br] [--one-row] [--desk 1|2|3] "
     "[--paper l|2l|kg|postcard|a4|a3|letter] [--margins MM|L,T,R,B] [--borderless] [--dpi N] "
     "[--overwrite] --pdf OUT.pdf"},
    {"catalogue", "catalogue [--cell D] [--jobs N] --out LIST.BMP FILE..."},
    {"resize-all",
     "resize-all --width W --height H [--stretch] --to bmp|jpg|tif|gif|tga [--quality N] "
     "[--interlace] --base NAME [--digits N] --out DIR FILE..."},
    {"correct-all",
     "correct-all [--contrast C] [--brightness B] [--hue H] [--saturation S] [--lightness L] "
     "--to bmp|jpg|tif|gif|tga [--quality N] [--interlace] --base NAME [--digits N] --out DIR "
     "FILE..."},
    {"wallpaper",
     "wallpaper IMAGE [--tile|--centre] [--colours full|256] [--fit-screen] [--screen WxH]"},
    {"convert", "convert IN OUT [--quality N] [--interlace]"},
    {"holidays", "holidays YEAR"},
    {"era", "era YEAR MONTH"},
    {"info", "info FILE"},
    {"print-sheet",
     "print-sheet --copies 4|8|16|32 IMAGE [--paper l|2l|kg|postcard|a4|a3|letter] "
     "[--margins MM|L,T,R,B] [--borderless] [--dpi N] [--overwrite] --pdf OUT.pdf"},
    {"print-list",
     "print-list [--per-page 4|6|24] [--names] [--landscape] "
     "[--paper l|2l|kg|postcard|a4|a3|letter] [--margins MM|L,T,R,B] [--borderless] [--dpi N] "
     "[--overwrite] --pdf OUT.pdf FILE..."},
    {"print-report",
     "print-report IMAGE --text FILE [--align left|centre|right] [--landscape] "
     "[--paper l|2l|kg|postcard|a4|a3|letter] [--margins MM|L,T,R,B] [--borderless] [--dpi N] "
     "[--overwrite] --pdf OUT.pdf"},
    {"rename", "rename --base NAME [--digits N] FILE..."},
    {"thumbnails", "thumbnails --size N [--quality N] [--jobs N] [--overwrite] --out DIR FILE..."},
};

// The entry of `name`, or nullptr when no program holds such a command.
inline const CommandEntry* FindCommand(const char* name) {
    for (const CommandEntry& e : kCommandTable)
        if (!std::strcmp(e.name, name)) return &e;
    return nullptr;
}

}  // namespace cli
