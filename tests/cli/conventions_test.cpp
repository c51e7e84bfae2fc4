// The conventions of the desktop: --version and --help on both programs and
// on every command, a manual page that knows every command, a valid desktop
// entry and AppStream metainfo of the same version.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

// Runs the two programs as child processes and checks their exit status and captured text, then
// holds the manual page and the metainfo against the same version and command list. The tests go
// through Run, which leaves the output of the latest command in out and err, so a test must look
// at them before it starts another. CommandNames takes the commands from the help text itself, so
// a command added there is tested with no change here. Checks that need outside tools come last in
// their tests and are skipped when a tool is missing.
class Conventions : public testenv::MirellTest {
  protected:
    // The command goes to the shell as written, so callers quote paths themselves and may put
    // words such as env in front. With /dev/null as input, a program that reads standard input
    // meets its end at once instead of waiting.
    int Run(const std::string& command) {
        const std::string cmd =
            command + " >'" + TempPath("stdout") + "' 2>'" + TempPath("stderr") + "' </dev/null";
        const int rc = testenv::Run(cmd);
        // The results of the two reads are not looked at, so clearing first keeps the text of an
        // earlier run from passing for this one's.
        out.clear();
        err.clear();
        platform::ReadWholeFile(TempPath("stdout"), out);
        platform::ReadWholeFile(TempPath("stderr"), err);
        return rc;
    }
    static std::string Source(const std::string& rel) {
        return std::string(MIRELL_SOURCE_DIR) + "/" + rel;
    }
    static bool Have(const char* tool) {
        return testenv::Run(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0;
    }
    // The command names mirell-cli lists in its help.
    std::vector<std::string> CommandNames() {
        EXPECT_EQ(Run(std::string("'") + MIRELL_CLI + "' --help"), 0);
        std::vector<std::string> names;
        std::istringstream in(out);
        std::string line;
        bool listing = false;
        while (std::getline(in, line)) {
            // Indented lines count only after the heading. From "  info  text" the search for a
            // space starts at 2 and finds 6, and 6 - 2 = 4 characters give "info". A name with no
            // space behind it still comes out whole, as substr stops at the end of the line.
            if (line == "commands:")
                listing = true;
            else if (listing && line.rfind("  ", 0) == 0)
                names.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
        return names;
    }
    std::string out, err;
};

TEST_F(Conventions, BothProgramsTellTheirVersionWithoutADisplay) {
    ASSERT_EQ(Run(std::string("'") + MIRELL_CLI + "' --version"), 0);
    EXPECT_EQ(out, std::string("mirell-cli ") + MIRELL_VERSION + "\n");
    // No display and no settings folder are touched for this.
    ASSERT_EQ(Run(std::string("env -u DISPLAY QT_QPA_PLATFORM=xcb '") + MIRELL_APP + "' --version"),
              0)
        << err;
    EXPECT_EQ(out, std::string("mirell ") + MIRELL_VERSION + "\n");
    ASSERT_EQ(Run(std::string("env -u DISPLAY QT_QPA_PLATFORM=xcb '") + MIRELL_APP + "' --help"),
              0);
    EXPECT_NE(out.find("usage: mirell"), std::string::npos) << out;
}

TEST_F(Conventions, TheProgramRefusesAnUnknownOptionWithItsUsage) {
    // Without a display a window could not even start: the answer comes first.
    for (const char* wrong : {"--bogus", "--version=2", "--hepl"}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(Run(std::string("env -u DISPLAY QT_QPA_PLATFORM=xcb '") + MIRELL_APP + "' " +
                      wrong + " picture.bmp"),
                  2);
        EXPECT_TRUE(out.empty()) << out;
        EXPECT_NE(err.find(std::string("unknown option ") + wrong), std::string::npos) << err;
        EXPECT_NE(err.find("usage: mirell"), std::string::npos) << err;
    }
}

TEST_F(Conventions, EveryCommandAnswersHelpWithItsUsage) {
    const auto names = CommandNames();
    // An empty list would let the loop below pass without testing anything.
    ASSERT_GE(names.size(), 10u);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        for (const char* flag : {"--help", "-h"}) {
            ASSERT_EQ(Run(std::string("'") + MIRELL_CLI + "' " + name + " " + flag), 0) << err;
            // With 0 as its start, rfind can match only at the beginning, so nothing may be
            // printed ahead of the usage line.
            EXPECT_EQ(out.rfind("usage: mirell-cli " + name, 0), 0u) << out;
            EXPECT_TRUE(err.empty()) << err;
        }
    }
}

TEST_F(Conventions, TheManualPageDescribesEveryCommand) {
    std::string page;
    ASSERT_TRUE(platform::ReadWholeFile(Source("resources/mirell-cli.1"), page));
    for (const auto& name : CommandNames()) {
        SCOPED_TRACE(name);
        // The space after the name keeps a command from being found through a longer one that
        // begins with the same letters.
        EXPECT_NE(page.find("\n.TP\n.B " + name + " "), std::string::npos);
    }
    // The group takes digits and dots only, so a version with a suffix would be cut there and fail
    // the comparison.
    const std::regex title(R"re(\.TH MIRELL-CLI 1 "[^"]+" "Mirell ([0-9.]+)")re");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page, m, title));
    EXPECT_EQ(m[1].str(), MIRELL_VERSION);
    if (!Have("groff")) GTEST_SKIP() << "groff is not installed";
    // Formats without a single warning.
    EXPECT_EQ(Run("groff -man -Tutf8 -ww -z '" + Source("resources/mirell-cli.1") + "'"), 0);
    EXPECT_TRUE(err.empty()) << err;
}

TEST_F(Conventions, DesktopEntryAndMetainfoValidate) {
    std::string meta;
    const std::string metaPath = Source("resources/io.github.mirell.Mirell.metainfo.xml");
    ASSERT_TRUE(platform::ReadWholeFile(metaPath, meta));
    // The same release as the programs, launching the desktop entry that ships.
    EXPECT_NE(meta.find(std::string("<release version=\"") + MIRELL_VERSION + "\""),
              std::string::npos);
    // Software centres find the desktop entry by the component's id.
    const std::regex idTag("<id>([^<]+)</id>");
    std::smatch id;
    ASSERT_TRUE(std::regex_search(meta, id, idTag));
    const std::string desktopId = id[1].str() + ".desktop";
    EXPECT_NE(meta.find("<launchable type=\"desktop-id\">" + desktopId + "</launchable>"),
              std::string::npos);
    EXPECT_TRUE(platform::FileExists(Source("resources/" + desktopId))) << desktopId;
    if (!Have("desktop-file-validate") || !Have("appstreamcli"))
        GTEST_SKIP() << "desktop-file-utils or appstream is not installed";
    EXPECT_EQ(Run("desktop-file-validate '" + Source("resources/" + desktopId) + "'"), 0)
        << out << err;
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
    EXPECT_EQ(Run("appstreamcli validate --no-net '" + metaPath + "'"), 0) << out << err;
}

}  // namespace
