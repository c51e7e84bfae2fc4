#include <cstdio>
#include <cstring>

#include "app/command_line.h"
#include "app/main_window/mirell_app.h"
#include "formats/metadata/metadata_store.h"

int main(int argc, char** argv) {
    // Answered before any window or display is needed.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], app::kVersionOption.name)) {
            std::printf("mirell %s\n", MIRELL_VERSION);
            return 0;
        }
        if (!std::strcmp(argv[i], app::kHelpOption.name) ||
            !std::strcmp(argv[i], app::kHelpOption.alias)) {
            std::printf(
                "usage: mirell %s\n%s\n%s",
                platform::cmdline::Synopsis(app::kProgramOptions, app::kProgramOperands).c_str(),
                app::kProgramSummary, platform::cmdline::HelpLines(app::kProgramOptions).c_str());
            std::printf(
                "Settings: $MIRELL_CONFIG_DIR, else $XDG_CONFIG_HOME/Mirell, else "
                "~/.config/Mirell.\n"
                "For scripts: mirell-cli(1).\n");
            return 0;
        }
        // "--" options are all ours: an unknown one is a mistake, not a file
        // (Qt's own options have one dash).
        if (!std::strncmp(argv[i], "--", 2)) {
            std::fprintf(
                stderr, "mirell: unknown option %s\nusage: mirell %s\n", argv[i],
                platform::cmdline::Synopsis(app::kProgramOptions, app::kProgramOperands).c_str());
            return 2;
        }
    }
    // Before the first worker thread reads a photo's metadata.
    formats::InitMetadataLibrary();
    CMirellApp app(argc, argv);
    if (!app.InitInstance()) return 1;
    return app.exec();
}
