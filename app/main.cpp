/*
 * Answers the version and help switches on the console, otherwise starts the application and runs
 * its event loop. The first such switch wins, even when it follows picture paths.
 */
#include <cstdio>
#include <cstring>

#include "app/main_window/mirell_app.h"

int main(int argc, char** argv) {
    // Answered before any window or display is needed.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("mirell %s\n", MIRELL_VERSION);
            return 0;
        }
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf(
                "usage: mirell [PICTURE|FOLDER]...\n"
                "Shows the first picture; folders are walked, and every picture found goes\n"
                "into the image list (at most 999).\n"
                "  --version  print the version and exit\n"
                "  --help     print this text and exit\n"
                "Settings: $MIRELL_CONFIG_DIR, else $XDG_CONFIG_HOME/Mirell, else "
                "~/.config/Mirell.\n"
                "For scripts: mirell-cli(1).\n");
            return 0;
        }
    }
    CMirellApp app(argc, argv);
    // A failed start ends with exit code 1 and never enters the event loop; otherwise the loop's
    // result becomes the exit code.
    if (!app.InitInstance()) return 1;
    return app.exec();
}
