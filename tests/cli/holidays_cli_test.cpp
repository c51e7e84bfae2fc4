// mirell-cli holidays / era from the outside.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// Standard output and exit status of a mirell-cli run.
int RunCli(const std::string& args, std::string& out) {
    out.clear();
    std::FILE* p = popen((std::string(MIRELL_CLI) + " " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return -1;
    char buf[256];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(CliHolidays, ListsTheYearInDateOrder) {
    std::string out;
    ASSERT_EQ(RunCli("holidays 2021", out), 0);
    EXPECT_EQ(out,
              "2021-01-01\n2021-01-11\n2021-02-11\n2021-02-23\n2021-03-20\n2021-04-29\n2021-05-03\n"
              "2021-05-04\n2021-05-05\n2021-07-22\n2021-07-23\n2021-08-08\n2021-08-09\n2021-09-20\n"
              "2021-09-23\n2021-11-03\n2021-11-23\n");
    ASSERT_EQ(RunCli("holidays 1947", out), 0);
    EXPECT_EQ(out, "");
}

TEST(CliHolidays, EraNameAndYear) {
    struct Case {
        const char* args;
        const char* out;
    } cases[] = {
        {"era 2019 4", "平成 31\n"}, {"era 2019 5", "令和 1\n"},  {"era 1989 1", "昭和 64\n"},
        {"era 1912 8", "大正 1\n"},  {"era 1900 1", "明治 33\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(RunCli(c.args, out), 0) << c.args;
        EXPECT_EQ(out, c.out) << c.args;
    }
}

TEST(CliHolidays, BadArgumentsAreUsageErrors) {
    std::string out;
    EXPECT_EQ(RunCli("era 1899 12", out), 1);
    EXPECT_EQ(RunCli("era 2019 13", out), 2);
    EXPECT_EQ(RunCli("era 2019", out), 2);
    EXPECT_EQ(RunCli("holidays 20x1", out), 2);
    EXPECT_EQ(RunCli("holidays", out), 2);
    EXPECT_EQ(out, "");
}

// Every command reads its numbers the same way: whole decimals in range,
// nothing before or after them. With a good number the commands below fail
// only on the missing picture (1); a bad one is a usage error (2).
TEST(CliNumbers, OnlyWholeDecimalsInRangeAreTaken) {
    struct Case {
        const char* number;
        bool good;
    } cases[] = {{"12", true},     {"012", true},    {"+12", false},
                 {"' 12'", false}, {"'12 '", false}, {"12.0", false},
                 {"-12", false},   {"0", false},     {"99999999999999999999", false},
                 {"''", false}};
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(RunCli(std::string("holidays ") + c.number, out), c.good ? 0 : 2) << c.number;
        for (const char* command :
             {"thumbnails --out /tmp --size ", "batch-convert --to bmp --out /tmp --jobs "})
            EXPECT_EQ(RunCli(std::string(command) + c.number + " /nonexistent.bmp", out),
                      c.good ? 1 : 2)
                << command << c.number;
    }
}

}  // namespace
