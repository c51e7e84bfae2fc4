// The manual pages and the README say what the option tables declare, and
// the commands take what they say. The generated parts of mirell-cli(1),
// mirell(1) and the README lie between marker lines; with
// MIRELL_UPDATE_README=1 the test writes them from the tables instead of
// failing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/command_line.h"
#include "cli/command_table.h"
#include "formats/dispatch.h"
#include "platform/files.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/test_env.h"

namespace {

using platform::cmdline::Option;
using platform::cmdline::Options;

std::string Source(const std::string& rel) { return std::string(MIRELL_SOURCE_DIR) + "/" + rel; }

// Text for a roff line: minus signs and backslashes escaped, other than
// ASCII as \[uXXXX], nothing a request could be taken for.
std::string Roff(const std::string& text) {
    std::string s;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '-') {
            s += "\\-";
        } else if (c == '\\') {
            s += "\\e";
        } else if (c < 0x80) {
            s += char(c);
        } else {
            // One UTF-8 sequence as one code point.
            int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            unsigned cp = c & (0x3F >> n);
            for (; n > 0 && i + 1 < text.size(); --n) cp = cp << 6 | (text[++i] & 0x3F);
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\[u%04X]", cp);
            s += buf;
        }
    }
    if (!s.empty() && (s[0] == '.' || s[0] == '\'')) s = "\\&" + s;
    return s;
}

std::string Sentence(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = char(s[0] - 'a' + 'A');
    return s;
}

// "\fB\-\-to\fR \fIbmp|jpg\fR" of one option.
std::string RoffOption(const Option& o) {
    const std::string usage = platform::cmdline::OptionUsage(o);
    const std::size_t blank = usage.find(' ');
    std::string s = "\\fB" + Roff(usage.substr(0, blank)) + "\\fR";
    if (blank != std::string::npos) s += " \\fI" + Roff(usage.substr(blank + 1)) + "\\fR";
    return s;
}

std::string RoffSynopsis(const char* program, Options options, const std::string& operands) {
    // Names as they are typed (letters and hyphens), as the manual index wants them.
    std::string s = std::string(".B ") + program;
    for (const Option* o : options)
        if (o->flags & platform::cmdline::kRequired) s += " " + RoffOption(*o);
    for (const Option* o : options)
        if (!(o->flags & platform::cmdline::kRequired)) s += " [" + RoffOption(*o) + "]";
    if (!operands.empty()) s += " \\fI" + Roff(operands) + "\\fR";
    return s + "\n";
}

std::string RoffOptionList(Options options) {
    std::string s;
    for (const Option* o : options) {
        const std::string facts = platform::cmdline::Facts(*o);
        s += ".TP\n" + RoffOption(*o) + "\n" + Roff(Sentence(o->help)) +
             (facts.empty() ? "" : " (" + Roff(facts) + ")") + ".\n";
    }
    return s;
}

std::string ManualCommands() {
    std::string s;
    for (const cli::CommandEntry& e : cli::CommandTable()) {
        s += ".TP\n" + RoffSynopsis(e.name, e.options, e.operands);
        s += Roff(Sentence(e.summary)) + ".\n";
        if (e.more) s += Roff(e.more) + "\n";
        if (!e.options.empty()) s += ".RS\n" + RoffOptionList(e.options) + ".RE\n";
    }
    return s;
}

std::string ReadmeSynopses() {
    std::string s = "```sh\n";
    for (const cli::CommandEntry& e : cli::CommandTable())
        s += "mirell-cli " + cli::Usage(e) + "\n";
    return s + "```\n";
}

// The text between the marker line that ends with `what` and the next end
// marker of `file`, compared with `want` (or replaced by it).
void CheckGenerated(const std::string& rel, const std::string& begin, const std::string& end,
                    const std::string& want) {
    SCOPED_TRACE(rel + ": " + begin);
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(Source(rel), text));
    const std::size_t b = text.find(begin + "\n");
    ASSERT_NE(b, std::string::npos) << "no marker line " << begin;
    const std::size_t from = b + begin.size() + 1;
    const std::size_t to = text.find(end + "\n", from);
    ASSERT_NE(to, std::string::npos) << "no end marker " << end;
    const std::string have = text.substr(from, to - from);
    if (have == want) return;
    if (std::getenv("MIRELL_UPDATE_README")) {
        text.replace(from, to - from, want);
        ASSERT_TRUE(platform::WriteWholeFile(Source(rel), text.data(), text.size()));
        return;
    }
    EXPECT_EQ(have, want) << "the option tables changed: MIRELL_UPDATE_README=1 "
                             "test_cli --gtest_filter='CliDocs.*' rewrites it";
}

const std::string kRoffBegin = ".\\\" generated from the option tables, do not edit: ";
const std::string kRoffEnd = ".\\\" end of generated text";

TEST(CliDocs, ManualPagesAndReadmeFollowTheOptionTables) {
    CheckGenerated("resources/mirell-cli.1", kRoffBegin + "commands", kRoffEnd, ManualCommands());
    CheckGenerated("resources/mirell.1", kRoffBegin + "synopsis", kRoffEnd,
                   RoffSynopsis("mirell", app::kProgramOptions, app::kProgramOperands));
    CheckGenerated("resources/mirell.1", kRoffBegin + "options", kRoffEnd,
                   RoffOptionList(app::kProgramOptions));
    CheckGenerated("README.md",
                   "<!-- generated from the option tables, do not edit: mirell-cli synopses -->",
                   "<!-- end of generated text -->", ReadmeSynopses());
}

TEST(CliDocs, TheRoffOfATableRowIsEscaped) {
    EXPECT_EQ(Roff("--to a|b"), "\\-\\-to a|b");
    EXPECT_EQ(Roff(".starts with a dot"), "\\&.starts with a dot");
    EXPECT_EQ(Roff("平成 31 \\"), "\\[u5E73]\\[u6210] 31 \\e");
}

class CliAccepts : public clitest::CliTest {
  protected:
    std::string Picture() {
        image::ImageRecord r;
        testenv::MakeImage(
            r, 40, 30, [](int x, int y) { return MakeRgb(6 * x, 8 * y, 90); }, false);
        const std::string p = TempPath("a.bmp");
        EXPECT_TRUE(formats::SaveImage(p, r, false, 95));
        image::ClearImage(r);
        return p;
    }
};

// Every format a --to lists is one the command writes, and nothing else is
// taken: the list in the usage and the man page is the list of what works.
TEST_F(CliAccepts, EveryListedFormatIsWrittenAndOnlyThose) {
    const std::string a = Picture();
    for (const char* name : {"batch-convert", "resize-all", "correct-all"}) {
        const cli::CommandEntry* e = cli::FindCommand(name);
        ASSERT_TRUE(e);
        const Option* to = nullptr;
        for (const Option* o : e->options)
            if (std::string(o->name) == "--to") to = o;
        ASSERT_TRUE(to) << name;
        const std::string extra = std::string(name) == "batch-convert" ? ""
                                  : std::string(name) == "resize-all"
                                      ? " --width 20 --height 20 --base p"
                                      : " --base p";
        for (const std::string& format : platform::cmdline::ChoicesOf(*to)) {
            SCOPED_TRACE(std::string(name) + " --to " + format);
            const std::string dir = TempPath(std::string(name) + "-" + format);
            platform::MakeDirectories(dir);
            ASSERT_EQ(Cli(std::string(name) + " --to " + format + extra + " --out '" + dir + "' '" +
                          a + "'"),
                      0)
                << err;
            const auto files = platform::ListDirectory(dir);
            ASSERT_EQ(files.size(), 1u);
            image::ImageRecord r;
            EXPECT_TRUE(formats::LoadImage(platform::JoinPath(dir, files[0].name), r, false));
            image::ClearImage(r);
        }
        EXPECT_EQ(Cli(std::string(name) + " --to pcx" + extra + " --out '" + TempPath("") + "' '" +
                      a + "'"),
                  2);
        EXPECT_NE(err.find("--to: 'pcx' is not one of"), std::string::npos) << err;
    }
}

// The same integer syntax everywhere: leading zeros are a number, a sign
// only for negatives, nothing after the digits.
TEST_F(CliAccepts, OneIntegerSyntaxForEveryCommand) {
    const std::string a = Picture();
    const std::string dir = TempPath("out");
    platform::MakeDirectories(dir);
    struct Case {
        std::string args;
        int rc;
    } cases[] = {
        {"thumbnails --size 00000032 --out '" + dir + "' '" + a + "'", 0},
        {"resize-all --width 00000032 --height 0024 --to bmp --base r --out '" + dir + "' '" + a +
             "'",
         0},
        {"correct-all --contrast -0005 --to bmp --base c --out '" + dir + "' '" + a + "'", 0},
        {"thumbnails --size +32 --out '" + dir + "' '" + a + "'", 2},
        {"resize-all --width '32 ' --height 24 --to bmp --base r --out '" + dir + "' '" + a + "'",
         2},
        {"resize-all --width 9 --height 24 --to bmp --base r --out '" + dir + "' '" + a + "'", 2},
        {"holidays 02024", 0},
        {"holidays 2024x", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Cli(c.args), c.rc) << err;
    }
}

}  // namespace
