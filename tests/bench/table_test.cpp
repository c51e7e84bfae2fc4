// bench/table.sh and the helpers of bench/lib.sh, driven by small stand-in
// scripts and a stand-in benchmark program: the figures, ratios and units
// of the printed table, what happens when a script fails or a program is
// missing, and the settings a quick run passes on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace {

struct Script {
    std::string name;  // file name; its body follows "#!/usr/bin/env bash"
    std::string body;
};

// The expected texts are substrings, looked for one by one, so their order in the table is not
// checked here. An exitCode of 2 also makes the test demand that no script left the marker file
// "ran".
struct TableCase {
    const char* label;
    std::vector<Script> scripts;
    std::string options;  // before the scripts on the command line
    int exitCode;
    std::vector<std::string> inOutput;     // stdout
    std::vector<std::string> notInOutput;  // stdout
    std::vector<std::string> inLog;        // stderr
};

// Sourcing the real lib.sh from a stand-in script placed anywhere.
const std::string kLib = ". '" MIRELL_SOURCE_DIR "/bench/lib.sh'\n";

// A stand-in benchmark program: the CSV Google Benchmark prints, one line
// per unit, the figure of BM_turn taken from a counter file so that rounds
// differ.
const std::string kFakeBench =
    "n=$(cat \"$0.count\" 2>/dev/null || echo 0); echo $((n + 1)) > \"$0.count\"\n"
    "v=(30 10 20 50 40)\n"
    "echo name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,"
    "label,error_occurred,error_message\n"
    "echo '\"BM_ns/real_time\",9,1500000,1400000,ns,,,,,'\n"
    "echo '\"BM_us\",9,2500,2000,us,,,,,'\n"
    "echo '\"BM_ms/64\",9,7,6,ms,,,,,'\n"
    "echo '\"BM_s\",1,1.25,1.25,s,,,,,'\n"
    "echo \"\\\"BM_turn\\\",1,${v[$n]},1,ms,,,,,\"\n";

// Names the case in test output instead of dumping its bytes.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.label; }

// Serves both TEST_P and TEST_F. The TEST_F has no parameter, so GetParam() must not be called
// from code that both share.
class TableTest : public testenv::MirellTest, public ::testing::WithParamInterface<TableCase> {
  protected:
    // A file that cannot be opened gives an empty string, so a check that some text is absent
    // passes on it; the checks for present text are what notice a missing file.
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces an earlier script of the same name, which the rerun test relies on. The unnamed
    // stream is closed at the end of its statement, so the text is on disk before chmod runs. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void Write(const std::string& path, const std::string& text) {
        std::ofstream(path) << "#!/usr/bin/env bash\n" << text;
        ASSERT_EQ(testenv::Run("chmod +x '" + path + "'"), 0);
    }
};

TEST_P(TableTest, PrintsWhatTheScriptsMeasured) {
    const TableCase& c = GetParam();
    // Each call of the program reads its round number from a counter file beside it and picks the
    // BM_turn figure by it. Five rounds give 30, 10, 20, 50 and 40 ms, whose median is 30.
    Write(TempPath("fake_bench"), kFakeBench);
    std::string args;
    for (const Script& s : c.scripts) {
        std::string body = s.body;
        // Bodies are fixed at compile time but the directory is known only now, hence the two
        // placeholders. Each search starts again from the beginning, so the path put in must not
        // contain the placeholder itself, or the loop would not end.
        for (std::size_t at; (at = body.find("FAKE")) != std::string::npos;)
            body.replace(at, 4, TempPath("fake_bench"));
        for (std::size_t at; (at = body.find("TMP")) != std::string::npos;)
            body.replace(at, 3, TempDir());
        Write(TempPath(s.name), body);
        // The scripts go on the command line in the order of the case, each one quoted.
        args += " '" + TempPath(s.name) + "'";
    }
    // The four variables are removed so that settings in the developer's shell cannot change the
    // defaults the cases expect, such as RUNS=5 without options and RUNS=3 under --quick. The
    // options stay unquoted so that the shell splits them into words.
    const int rc = testenv::Run("env -u RUNS -u BENCH_SIZE -u BENCH_COUNT -u BENCH_QUICK bash '" +
                                std::string(MIRELL_SOURCE_DIR) + "/bench/table.sh' --out '" +
                                TempPath("out") + "' " + c.options + args + " >'" +
                                TempPath("stdout") + "' 2>'" + TempPath("stderr") + "'");
    const std::string out = Slurp(TempPath("stdout")), log = Slurp(TempPath("stderr"));
    EXPECT_EQ(rc, c.exitCode) << out << log;
    for (const std::string& s : c.inOutput)
        EXPECT_NE(out.find(s), std::string::npos) << s << "\n" << out << log;
    for (const std::string& s : c.notInOutput)
        EXPECT_EQ(out.find(s), std::string::npos) << s << "\n" << out;
    for (const std::string& s : c.inLog)
        EXPECT_NE(log.find(s), std::string::npos) << s << "\n" << log;
    if (c.exitCode == 2) {  // stopped before measuring anything
        // In the missing-program case the first script would create this file, although only the
        // later scripts need something absent. Finding it would mean that measuring began before
        // all scripts had been checked.
        EXPECT_NE(testenv::Run("test -e '" + TempPath("ran") + "'"), 0);
    }
}

// ROW fields are separated by tabs: label, own figure, reference, its figure, unit. The ratio is
// reference over own: decode gives 1.0 / 0.5 = 2.00, and slow gives 0.00016 / 0.437, shown as
// 0.00037 and not as 0.00. A row without a unit counts as seconds, and a bar in a label is escaped
// so that it does not open a new column. Benchmark figures come from real_time, so 1500000 ns is
// 1.5 ms. The median of the even count 4, 1, 3, 2 is the lower middle value, 2.
const TableCase kCases[] = {
    {"ratios_and_units",
     {{"a_reference.sh",
       "printf 'ROW\\tdecode\\t0.5\\t`tool`\\t1.0\\ts\\n'\n"
       "printf 'ROW\\tsmall\\t0.0042\\tother\\t0.0021\\ts\\n'\n"
       "printf 'ROW\\talone\\t12\\t-\\t-\\ts\\n'\n"
       "printf 'ROW\\tpeak\\t80\\tthe picture\\t68.7\\tMB\\n'\n"
       "printf 'ROW\\tone | two\\t250\\tthree\\t500\\n'\n"
       "printf 'ROW\\tslow\\t0.437\\tmemcpy\\t0.00016\\ts\\n'\n"
       "echo commentary on stdout is not a row\n"}},
     "",
     0,
     {"| what is measured | Mirell | reference | R |", "| **`bench/a_reference.sh`** | | | |",
      "| decode | 500 ms | `tool`: 1.00 s | 2.00 |", "| small | 4.2 ms | other: 2.1 ms | 0.50 |",
      "| alone | 12.0 s | — | — |", "| peak | 80.0 MB | the picture: 68.7 MB | 0.86 |",
      "| one \\| two | 250 s | three: 500 s | 2.00 |",
      "| slow | 437 ms | memcpy: 0.16 ms | 0.00037 |", "load average", "cores", "RUNS=5"},
     {"commentary", "Not renewed"},
     {}},
    {"a_failed_script_is_named_and_the_others_kept",
     {{"good_reference.sh", "printf 'ROW\\tkept\\t1\\tref\\t3\\ts\\n'\n"},
      {"bad_reference.sh",
       "printf 'ROW\\tdropped\\t1\\tref\\t2\\ts\\n'\necho broke >&2\nexit 3\n"}},
     "",
     1,
     {"| kept | 1.00 s | ref: 3.00 s | 3.00 |", "Not renewed", "bad_reference.sh"},
     {"dropped", "**`bench/bad_reference.sh`**"},
     {"broke", "exit 3"}},
    {"a_row_without_a_figure_fails_its_script",
     {{"empty_reference.sh", "printf 'ROW\\tnothing\\t\\tref\\t2\\ts\\n'\n"}},
     "",
     1,
     {"Not renewed", "empty_reference.sh"},
     {"| nothing"},
     {}},
    {"a_script_without_rows_fails",
     {{"silent_reference.sh", "echo no rows\n"}},
     "",
     1,
     {"Not renewed", "silent_reference.sh"},
     {},
     {}},
    {"a_missing_program_stops_before_anything_runs",
     {{"first_reference.sh", "touch TMP/ran\nprintf 'ROW\\tx\\t1\\t-\\t-\\ts\\n'\n"},
      {"needy_reference.sh", kLib + "needs bench/no_such_bench\n"},
      {"path_reference.sh", "x=build/release/cli/no-such-cli\n"}},
     "",
     2,
     {},
     {"| x |"},
     {"build/release/bench/no_such_bench", "build/release/cli/no-such-cli", "needy_reference.sh"}},
    {"quick_passes_short_settings_on",
     {{"q_reference.sh",
       "printf 'ROW\\t%s %s %s\\t%s\\t-\\t-\\ts\\n' \"$BENCH_SIZE\" \"$BENCH_COUNT\" "
       "\"$BENCH_QUICK\" \"$RUNS\"\n"}},
     "--quick",
     0,
     {"| 1500x1000 8 1 | 3.00 s |", "--quick", "RUNS=3"},
     {},
     {}},
    {"benchmark_figures_in_seconds_and_medians_of_rounds",
     {{"g_reference.sh", kLib + "for r in 1 2 3 4 5; do tally_gbench FAKE; done\n"
                                "for n in BM_ns/real_time BM_us BM_ms/64 BM_s BM_turn; do\n"
                                "  tally_median $n; row \"$n\" \"$MEDIAN\" - -\n"
                                "done\n"
                                "tally even 4; tally even 1; tally even 3; tally even 2\n"
                                "tally_median even; row even \"$MEDIAN\" - -\n"}},
     "",
     0,
     {"| BM_ns/real_time | 1.5 ms |", "| BM_us | 2.5 ms |", "| BM_ms/64 | 7.0 ms |",
      "| BM_s | 1.25 s |", "| BM_turn | 30 ms |", "| even | 2.00 s |"},
     {"Not renewed"},
     {}},
    {"a_benchmark_error_fails_its_script",
     {{"e_reference.sh", kLib +
                             "cat > TMP/err_bench <<'X'\n#!/bin/sh\n"
                             "echo name,iterations,real_time,cpu_time,time_unit,bytes_per_second,"
                             "items_per_second,label,error_occurred,error_message\n"
                             "echo '\"BM_x\",,,,,,,,true,\"broken\"'\nX\n"
                             "chmod +x TMP/err_bench\n"
                             "tally_gbench TMP/err_bench\nrow x 1 - -\n"}},
     "",
     1,
     {"Not renewed", "e_reference.sh"},
     {"| x |"},
     {"benchmark error"}},
};

// A script that failed in the whole run is run again alone; --print then
// puts the table together from both runs without measuring anything.
TEST_F(TableTest, RerunScriptJoinsTheTableWithPrint) {
    Write(TempPath("a_reference.sh"), "printf 'ROW\\tfirst\\t1\\tref\\t2\\ts\\n'\n");
    Write(TempPath("b_reference.sh"), "exit 1\n");
    const std::string table =
        "env -u RUNS bash '" MIRELL_SOURCE_DIR "/bench/table.sh' --out '" + TempPath("out") + "' ";
    const std::string quiet = " >'" + TempPath("stdout") + "' 2>/dev/null";
    // One failing script makes the whole run return 1, yet the row of the first script has to stay
    // in the out directory for the steps below.
    EXPECT_EQ(
        testenv::Run(table + TempPath("a_reference.sh") + " " + TempPath("b_reference.sh") + quiet),
        1);
    Write(TempPath("b_reference.sh"), "printf 'ROW\\tsecond\\t4\\tref\\t2\\ts\\n'\n");
    // Only the second script is named here, so this run must renew its result without discarding
    // the stored one of the first.
    EXPECT_EQ(testenv::Run(table + TempPath("b_reference.sh") + quiet), 0);
    // Nothing runs under --print: a script changed since is not run again.
    Write(TempPath("a_reference.sh"), "touch '" + TempPath("ran") + "'\nexit 1\n");

    EXPECT_EQ(testenv::Run(table + "--print" + quiet), 0);
    std::string out = Slurp(TempPath("stdout"));
    const std::size_t a = out.find("| first | 1.00 s | ref: 2.00 s | 2.00 |"),
                      b = out.find("| second | 4.00 s | ref: 2.00 s | 0.50 |");
    EXPECT_NE(a, std::string::npos) << out;
    EXPECT_NE(b, std::string::npos) << out;
    // The first script's row comes from the first run and the second's from the rerun; joined,
    // they still stand in the order of the first command line.
    EXPECT_LT(a, b) << "in the order they ran\n" << out;
    // The success of the rerun must also clear the failure noted for the second script in the
    // first run.
    EXPECT_EQ(out.find("Not renewed"), std::string::npos) << out;
    EXPECT_NE(testenv::Run("test -e '" + TempPath("ran") + "'"), 0);

    // A name after --print narrows the table to the matching script; "b" is enough for
    // b_reference.sh.
    EXPECT_EQ(testenv::Run(table + "--print b" + quiet), 0);
    out = Slurp(TempPath("stdout"));
    EXPECT_NE(out.find("| second |"), std::string::npos) << out;
    EXPECT_EQ(out.find("| first |"), std::string::npos) << out;

    // A name that matches no stored result is an error with code 2, not an empty table.
    EXPECT_EQ(testenv::Run(table + "--print nothing_here" + quiet), 2);
}

// The label becomes part of the test name, so it must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, TableTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
