// mirell-cli links no Qt and hands the commands that need it to
// mirell-cli-qt: the hand-over must keep arguments, exit status and both
// outputs, find the companion in the build tree, through a link and in the
// installed layout, and say so plainly when the companion is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "formats/bmp.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/support/test_env.h"

namespace {

// Runs mirell-cli and mirell-cli-qt as child processes and compares what they print, return and
// write. Run hands back an Outcome of its own for each call, so the results of two programs can be
// held side by side; its status stays -1 until a run has set it. The early tests check the
// libraries mirell-cli names and that commands give the same result through either program. The
// later ones put mirell-cli in other surroundings: alone, beside a companion that cannot be run,
// behind a link, and installed under a temporary prefix.
struct Outcome {
    int rc = -1;
    std::string out, err;
};

class QtCompanion : public testenv::MirellTest {
  protected:
    // Both outputs are copied into the Outcome before returning, so a later call that reuses the
    // two files leaves earlier results as they were.
    Outcome Run(const std::string& program, const std::string& args) {
        Outcome o;
        o.rc = testenv::Run("QT_QPA_PLATFORM=offscreen '" + program + "' " + args + " >'" +
                            TempPath("stdout") + "' 2>'" + TempPath("stderr") + "' </dev/null");
        platform::ReadWholeFile(TempPath("stdout"), o.out);
        platform::ReadWholeFile(TempPath("stderr"), o.err);
        return o;
    }
    std::string Q(const std::string& s) { return "'" + s + "'"; }
    // Draws the same picture at the same path on each call, so a second call in a test changes
    // nothing. A failed write is noted with EXPECT and the path returned all the same, because
    // ASSERT cannot be used in a function that returns a value.
    std::string Picture() {
        const std::string path = TempPath("pic.bmp");
        image::ImageRecord r;
        testenv::MakeImage(r, 30, 20, [](int x, int) { return x < 15 ? 0xFFu : 0xFF00u; });
        EXPECT_EQ(formats::WriteBmp(path, r), formats::FileResult::Ok);
        image::ClearImage(r);
        return path;
    }
    // A copy of mirell-cli alone in a folder of the temporary directory.
    std::string LoneCli(const std::string& folder) {
        const std::string dir = TempPath(folder);
        // It has to be a copy: a link would lead back to the build tree, as the last test shows,
        // and the companion would be found there.
        EXPECT_EQ(testenv::Run("mkdir -p " + Q(dir) + " && cp " + Q(MIRELL_CLI) + " " + Q(dir)), 0);
        return dir + "/mirell-cli";
    }
};

TEST_F(QtCompanion, MirellCliNeedsNoQtLibrary) {
    // Either tool lists the dynamic section, where a library needed at start has a line with
    // NEEDED. Libraries that are opened later by the program, or needed only by other libraries,
    // do not show up here.
    std::string tool;
    if (testenv::HaveTool("readelf"))
        tool = "readelf -d ";
    else if (testenv::HaveTool("objdump"))
        tool = "objdump -p ";
    else
        GTEST_SKIP() << "neither readelf nor objdump is installed";
    ASSERT_EQ(testenv::Run(tool + Q(MIRELL_CLI) + " >" + Q(TempPath("dyn"))), 0);
    std::string dyn;
    ASSERT_TRUE(platform::ReadWholeFile(TempPath("dyn"), dyn));
    std::istringstream in(dyn);
    std::vector<std::string> needed;
    for (std::string line; std::getline(in, line);)
        if (line.find("NEEDED") != std::string::npos) needed.push_back(line);
    // The reading itself worked: the C library is always named.
    ASSERT_FALSE(needed.empty()) << dyn;
    // ICU and fontconfig are refused along with Qt, as they are libraries that Qt commonly brings
    // with it.
    for (const std::string& line : needed) {
        EXPECT_EQ(line.find("libQt"), std::string::npos) << line;
        EXPECT_EQ(line.find("libicu"), std::string::npos) << line;
        EXPECT_EQ(line.find("libfontconfig"), std::string::npos) << line;
    }
}

// Whatever mirell-cli-qt says and returns, mirell-cli says and returns too.
TEST_F(QtCompanion, QtCommandsAnswerThroughMirellCliAsTheCompanionDoes) {
    const std::string pic = Picture();
    const std::string pdf = TempPath("sheet.pdf");
    struct Case {
        const char* what;
        std::string args;
        int rc;
    };
    // The rows mix success, usage errors and a missing file, with and without a PDF. The '' row
    // sends an argument of length zero, which a hand-over that joins the arguments and splits them
    // again would lose.
    const std::vector<Case> cases = {
        {"prints", "print-sheet --copies 4 " + Q(pic) + " --pdf " + Q(pdf) + " --dpi 72", 0},
        {"usage error", "print-sheet --copies 5 " + Q(pic) + " --pdf " + Q(pdf), 2},
        {"missing picture",
         "print-sheet --copies 4 " + Q(TempPath("absent.bmp")) + " --pdf " + Q(TempPath("n.pdf")),
         7},
        {"command help", "calendar --help", 0},
        {"empty arguments", "catalogue ''", 2},
        {"wallpaper without a picture", "wallpaper", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target is removed before each of the two runs. Otherwise the PDF left by the
        // companion would pass for one written through mirell-cli.
        platform::DeleteFile(pdf);
        const Outcome direct = Run(MIRELL_CLI_QT, c.args);
        EXPECT_EQ(direct.rc, c.rc) << direct.err;
        const bool directWrote = platform::FileExists(pdf);
        platform::DeleteFile(pdf);
        const Outcome handed = Run(MIRELL_CLI, c.args);
        EXPECT_EQ(handed.rc, c.rc) << handed.err;
        EXPECT_EQ(handed.out, direct.out);
        EXPECT_EQ(handed.err, direct.err);
        EXPECT_EQ(platform::FileExists(pdf), directWrote);
        // Status 0 alone does not promise a file: calendar --help succeeds and writes none. Just
        // the signature is checked, since the bytes of two PDF files may differ in details such as
        // the creation time.
        if (c.rc == 0 && c.args.find("--pdf") != std::string::npos) {
            std::string head;
            ASSERT_TRUE(platform::ReadWholeFile(pdf, head));
            EXPECT_EQ(head.rfind("%PDF-", 0), 0u);
        }
    }
    // The row with the missing picture has a target of its own, which the checks in the loop do
    // not look at.
    EXPECT_FALSE(platform::FileExists(TempPath("n.pdf")));
}

// The text stamp needs Qt's font engine: mirell-cli has the companion draw it.
TEST_F(QtCompanion, TextStampIsDrawnByTheCompanion) {
    const std::string pic = Picture();
    const std::string args = "apply text " + Q(pic) + " " + Q(TempPath("t.bmp")) +
                             " --text 'A' --at 2,2 --height 12 --colour 00FF00";
    const Outcome direct = Run(MIRELL_CLI_QT, args);
    ASSERT_EQ(direct.rc, 0) << direct.err;
    std::string first, second, source;
    ASSERT_TRUE(platform::ReadWholeFile(TempPath("t.bmp"), first));
    // With the companion's picture read and removed, the next one can only come from the run
    // through mirell-cli.
    ASSERT_TRUE(platform::DeleteFile(TempPath("t.bmp")));
    const Outcome handed = Run(MIRELL_CLI, args);
    ASSERT_EQ(handed.rc, 0) << handed.err;
    EXPECT_EQ(handed.err, direct.err);
    ASSERT_TRUE(platform::ReadWholeFile(TempPath("t.bmp"), second));
    ASSERT_TRUE(platform::ReadWholeFile(pic, source));
    // Equal files alone would not be enough, as two untouched copies of the source are equal too;
    // hence the comparison with the source after it.
    EXPECT_EQ(second, first);
    EXPECT_NE(second, source);  // the text was drawn
    // A usage error of the same command is the companion's too.
    const Outcome bad = Run(MIRELL_CLI, "apply text " + Q(pic) + " " + Q(TempPath("u.bmp")));
    // No fixed number is expected, just the status the companion gives when --text is left out.
    EXPECT_EQ(bad.rc, Run(MIRELL_CLI_QT, "apply text " + Q(pic) + " " + Q(TempPath("u.bmp"))).rc);
    EXPECT_FALSE(platform::FileExists(TempPath("u.bmp")));
}

// The companion holds every command the help lists, so none is refused there.
TEST_F(QtCompanion, CompanionHoldsEveryListedCommand) {
    const Outcome help = Run(MIRELL_CLI, "--help");
    ASSERT_EQ(help.rc, 0);
    // Once both help texts are known to be equal, the list read from one of them stands for both.
    EXPECT_EQ(Run(MIRELL_CLI_QT, "--help").out, help.out);
    std::istringstream in(help.out);
    int listed = 0;
    bool listing = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "commands:") listing = true;
        // The heading that switches listing on is dropped here too, since it is not indented.
        if (!listing || line.rfind("  ", 0) != 0) continue;
        const std::string name = line.substr(2, line.find(' ', 2) - 2);
        SCOPED_TRACE(name);
        // Asks the companion directly, so commands that mirell-cli answers without it are covered
        // as well.
        const Outcome o = Run(MIRELL_CLI_QT, name + " --help");
        EXPECT_EQ(o.rc, 0) << o.err;
        // The usage names mirell-cli although mirell-cli-qt prints it, so the help reads the same
        // through either program.
        EXPECT_EQ(o.out.rfind("usage: mirell-cli " + name, 0), 0u) << o.out;
        ++listed;
    }
    EXPECT_GE(listed, 10);
}

TEST_F(QtCompanion, MissingCompanionIsAUsageErrorAndQtFreeCommandsStillRun) {
    const std::string cli = LoneCli("alone");
    // Even the help of a Qt command comes from the companion, so mirell-cli alone can answer with
    // nothing but the refusal.
    const Outcome o = Run(cli, "print-sheet --help");
    EXPECT_EQ(o.rc, 2);
    EXPECT_TRUE(o.out.empty()) << o.out;
    EXPECT_NE(o.err.find("mirell-cli: 'print-sheet' needs mirell-cli-qt"), std::string::npos)
        << o.err;
    // The message has to give the full path that was tried, here the folder of the copy.
    EXPECT_NE(o.err.find(TempPath("alone") + "/mirell-cli-qt"), std::string::npos) << o.err;
    // Commands without Qt and the refusal of unknown names need no companion.
    const Outcome info = Run(cli, "info " + Q(Picture()));
    EXPECT_EQ(info.rc, 0) << info.err;
    EXPECT_NE(info.out.find("size: 30 x 20\n"), std::string::npos) << info.out;
    const Outcome unknown = Run(cli, "frobnicate");
    EXPECT_EQ(unknown.rc, 2);
    // The text must stand at the very start, so no complaint about the missing companion may come
    // before it.
    EXPECT_EQ(unknown.err.rfind("mirell-cli: unknown command 'frobnicate'\n", 0), 0u)
        << unknown.err;
}

TEST_F(QtCompanion, CompanionThatCannotRunIsToldWithTheReason) {
    const std::string cli = LoneCli("broken");
    const std::string text = "not a program\n";
    ASSERT_TRUE(
        platform::WriteWholeFile(TempPath("broken/mirell-cli-qt"), text.data(), text.size()));
    // Without an execute bit the file cannot be started, not even by root. This gives a companion
    // that is found but does not run, a different case from a missing one.
    ASSERT_EQ(testenv::Run("chmod 644 " + Q(TempPath("broken/mirell-cli-qt"))), 0);
    const Outcome o = Run(cli, "print-list --help");
    EXPECT_EQ(o.rc, 2);
    // The expected text stops at the colon, which leaves the wording of the reason open.
    EXPECT_NE(o.err.find("mirell-cli: cannot run " + TempPath("broken/mirell-cli-qt") +
                         " for 'print-list': "),
              std::string::npos)
        << o.err;
}

TEST_F(QtCompanion, CompanionIsFoundThroughALinkAndWhenInstalled) {
    // A link elsewhere resolves to the build tree, where the companion sits.
    const std::string link = TempPath("mirell-cli");
    ASSERT_EQ(testenv::Run("ln -s " + Q(MIRELL_CLI) + " " + Q(link)), 0);
    // The folder of the link holds no mirell-cli-qt, so the search works only if the link is
    // followed first.
    Outcome o = Run(link, "print-sheet --help");
    EXPECT_EQ(o.rc, 0) << o.err;
    EXPECT_EQ(o.out.rfind("usage: mirell-cli print-sheet ", 0), 0u) << o.out;
    // The install rules put the companion where the installed mirell-cli looks.
    const std::string prefix = TempPath("prefix");
    // Running the real install rules into a temporary prefix tests them together with the way the
    // installed program looks for its companion.
    ASSERT_EQ(testenv::Run("cmake --install " + Q(std::string(MIRELL_BINARY_DIR) + "/cli") +
                           " --prefix " + Q(prefix) + " >/dev/null"),
              0);
    o = Run(prefix + "/bin/mirell-cli", "print-report --help");
    EXPECT_EQ(o.rc, 0) << o.err;
    EXPECT_EQ(o.out.rfind("usage: mirell-cli print-report ", 0), 0u) << o.out;
    EXPECT_TRUE(platform::FileExists(prefix + "/share/man/man1/mirell-cli.1"));
}

}  // namespace

namespace {

// --fit-screen scales that run's wallpaper only: it is not remembered, and
// the dialog's stored "scale" does not scale a run without it.
TEST_F(QtCompanion, WallpaperFitScreenIsForThatRunOnly) {
    unsetenv("XDG_CURRENT_DESKTOP");  // no desktop of the user's is told anything
    const std::string pic = Picture();
    auto wallpaperWidth = [&](const std::string& options) {
        const Outcome o = Run(MIRELL_CLI, "wallpaper " + options + " " + Q(pic));
        EXPECT_EQ(o.rc, 0) << o.err;
        std::string path = o.out;
        while (!path.empty() && path.back() == '\n') path.pop_back();
        image::ImageRecord r;
        EXPECT_EQ(formats::ReadBmp(path, r, false), formats::FileResult::Ok) << path;
        const int w = r.width;
        image::ClearImage(r);
        return w;
    };
    EXPECT_EQ(wallpaperWidth("--fit-screen --screen 40x30"), 40);
    EXPECT_EQ(wallpaperWidth("--screen 40x30"), 30);
    std::string ini;
    platform::ReadWholeFile(platform::ProfilePath(), ini);
    EXPECT_EQ(ini.find("Screen=1"), std::string::npos) << ini;

    // Stored by the dialog, the setting stays as it was.
    platform::ProfileWriteString("WallPaper", "Screen", "1");
    EXPECT_EQ(wallpaperWidth("--screen 40x30"), 30);
    platform::ProfileForgetCache();
    EXPECT_EQ(platform::ProfileGetInt("WallPaper", "Screen", 0), 1);
}

}  // namespace
