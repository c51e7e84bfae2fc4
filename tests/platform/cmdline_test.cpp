// The declared options: one integer syntax for every command, values after
// a blank or '=', and refusals that name the option and its range.
#include "platform/cmdline.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::cmdline;

// The whole text must be an optional minus and decimal digits; blanks, a plus sign, hex, exponents
// and fractions are refused. Length alone is no reason to refuse: 27 characters of mostly zeros
// still give 1, while 26 nines exceed the range.
TEST(CmdlineInteger, OneSyntaxForEveryCommand) {
    struct Case {
        const char* text;
        bool ok;
        long long value;
    } cases[] = {
        {"32", true, 32},
        {"00000032", true, 32},  // leading zeros are a number, as for every Unix tool
        {"-5", true, -5},
        {"0", true, 0},
        {"-0", true, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"5x", false, 0},
        {"0x10", false, 0},
        {"1e3", false, 0},
        {"3.0", false, 0},
        {"99999999999999999999999999", false, 0},  // no wrap into the range
        {"000000000000000000000000001", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The 777 must survive a refusal: the output is written only on success, so a caller's
        // earlier value stays intact.
        long long v = 777;
        EXPECT_EQ(ParseInteger(c.text, -1000, 1000, v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : 777);
    }
    long long v = 0;
    EXPECT_FALSE(ParseInteger("1001", -1000, 1000, v));
    EXPECT_FALSE(ParseInteger("-1001", -1000, 1000, v));
    // The upper limit itself is accepted, and it needs more than a signed 32-bit number to hold
    // it.
    EXPECT_TRUE(ParseInteger("4294967295", 0, 4294967295LL, v));
    EXPECT_EQ(v, 4294967295LL);
}

TEST(CmdlineReal, PlainDecimalsInRange) {
    double v = 0;
    EXPECT_TRUE(ParseReal("0.5", 0, 1, v));
    EXPECT_DOUBLE_EQ(v, 0.5);
    EXPECT_TRUE(ParseReal("1", 0, 1, v));
    EXPECT_TRUE(ParseReal(".5", 0, 1, v));
    // "1.5" and "-0.1" are well formed but out of range. "1e-1" would be 0.1, inside the range,
    // and is refused for its form. "nan" needs refusing by form too, since comparisons against the
    // limits are false for it.
    for (const char* bad : {"", ".", "1.5", "-0.1", "0.5x", "1e-1", "nan", "inf", " 0.5", "0..5"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseReal(bad, 0, 1, v));
    }
}

constexpr Option kSize{.name = "--size",
                       .kind = Kind::Int,
                       .value = "N",
                       .lo = 1,
                       .hi = 65535,
                       .help = "size",
                       .flags = kRequired};
// The default is given as text but read back through Int as the number 0.
constexpr Option kShift{
    .name = "--shift", .kind = Kind::Int, .value = "N", .lo = -9, .hi = 9, .def = "0", .help = "s"};
// Synonyms are turned into the listed spelling, so code that reads the option has three values to
// handle, not five.
constexpr Option kTo{.name = "--to",
                     .kind = Kind::Choice,
                     .choices = "bmp|jpg|tif",
                     .synonyms = "jpeg=jpg tiff=tif",
                     .help = "format"};
// With no value kind declared, this row acts as a flag and refuses "--overwrite=1".
constexpr Option kOver{.name = "--overwrite", .help = "replace", .alias = "--force"};
constexpr Option kTag{
    .name = "--tag", .kind = Kind::Text, .value = "T", .help = "tag", .flags = kRepeat};
// Row order is also the order of options in the synopsis.
constexpr const Option* kTable[] = {&kSize, &kShift, &kTo, &kOver, &kTag};

TEST(CmdlineParse, ValuesFlagsAndOperands) {
    Parsed p;
    std::string why;
    // Options and operands may be mixed. "TIFF" passes through the synonym in spite of its case,
    // and the "--size" after "--" is an operand, so it does not replace the 32.
    ASSERT_TRUE(Parse(kTable,
                      {"a.jpg", "--size", "00032", "--shift=-3", "--to", "TIFF", "-", "--force",
                       "--tag", "x", "--tag=y", "--", "--size"},
                      p, why))
        << why;
    // Leading zeros do not switch to octal, which would make this 26.
    EXPECT_EQ(p.Int("--size"), 32);
    EXPECT_EQ(p.Int("--shift"), -3);
    EXPECT_EQ(p.Text("--to"), "tif");
    // The alias is stored under the main name, so callers ask for one name only.
    EXPECT_TRUE(p.Flag("--overwrite"));
    EXPECT_EQ(p.All("--tag"), (std::vector<std::string>{"x", "y"}));
    // "-" is standard input; after "--" nothing is an option.
    EXPECT_EQ(p.operands, (std::vector<std::string>{"a.jpg", "-", "--size"}));

    // `p` is used again on purpose: "--to" was set by the first parse, and its absence below shows
    // that each parse starts afresh.
    ASSERT_TRUE(Parse(kTable, {"--size", "1", "--shift", "-9"}, p, why)) << why;
    EXPECT_EQ(p.Int("--shift"), -9);  // a negative value after a blank
    ASSERT_TRUE(Parse(kTable, {"--size", "1"}, p, why));
    EXPECT_EQ(p.Int("--shift"), 0);  // the declared default
    EXPECT_FALSE(p.Has("--to"));
    // Reading a declared option that was not given, and has no default, yields empty text; only
    // undeclared names are fatal.
    EXPECT_EQ(p.Text("--to"), "");
}

TEST(CmdlineParse, RefusalsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* why;
    } cases[] = {
        {{"f"}, "--size is required"},
        {{"--size"}, "--size needs a value"},
        {{"--size", "0"}, "--size: '0' is not a whole number 1 to 65535"},
        {{"--size", "70000"}, "--size: '70000' is not a whole number 1 to 65535"},
        {{"--size=", "5"}, "--size: '' is not a whole number 1 to 65535"},
        {{"--size", "5", "--to", "png"}, "--to: 'png' is not one of bmp, jpg, tif"},
        {{"--size", "5", "--bogus"}, "unknown option --bogus"},
        {{"--size", "5", "--overwrite=1"}, "--overwrite takes no value"},
        {{"--size", "5", "--tag", ""}, "--tag needs a value"},
        {{"--size", "5", "-x"}, "unknown option -x"},
    };
    // Texts are compared whole, so the wording is part of the contract. In the "--size=" case the
    // empty text after '=' is the value, and the following "5" is not taken in its place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Parsed p;
        std::string why;
        EXPECT_FALSE(Parse(kTable, c.args, p, why));
        EXPECT_EQ(why, c.why);
    }
}

TEST(CmdlineParse, KeepsUndeclaredPairsWhenAsked) {
    Parsed p;
    std::string why;
    // The last argument turns on collecting unknown options as pairs, with the dashes removed from
    // the key. "-4" follows a blank and is taken as a value, not as another option.
    ASSERT_TRUE(Parse(kTable, {"--size", "2", "--x", "-4", "--y=5", "op"}, p, why, true)) << why;
    EXPECT_EQ(p.extra.at("x"), "-4");
    EXPECT_EQ(p.extra.at("y"), "5");
    EXPECT_EQ(p.operands, std::vector<std::string>{"op"});
    // An undeclared option has no row saying it is a flag, so it must have a value; here nothing
    // follows it.
    EXPECT_FALSE(Parse(kTable, {"--size", "2", "--x"}, p, why, true));
    EXPECT_EQ(why, "--x needs a value");
}

TEST(CmdlineUsage, SynopsisAndHelpComeFromTheRows) {
    // Only the required option stands without brackets. The alias and the synonyms are left to the
    // help text.
    EXPECT_EQ(Synopsis(kTable, "FILE..."),
              "--size N [--shift N] [--to bmp|jpg|tif] [--overwrite] [--tag T] FILE...");
    const std::string help = HelpLines(kTable);
    EXPECT_NE(help.find("--size N"), std::string::npos);
    EXPECT_NE(help.find("size (1 to 65535, required)"), std::string::npos) << help;
    EXPECT_NE(help.find("format (jpeg for jpg, tiff for tif)"), std::string::npos) << help;
    EXPECT_NE(help.find("replace (also --force)"), std::string::npos) << help;
    EXPECT_NE(help.find("s (-9 to 9, default 0)"), std::string::npos) << help;
}

TEST(CmdlineParseDeathTest, ReadingAnUndeclaredOptionIsAFaultOfTheProgram) {
    Parsed p;
    std::string why;
    ASSERT_TRUE(Parse(kTable, {"--size", "2"}, p, why));
    // Each death check runs its statement in a child process, so `p` is still usable for the next
    // one.
    EXPECT_DEATH(p.Int("--width"), "--width is not declared");
    // The option is in the table, but as a choice; asking for it as a number ends the program with
    // the same message.
    EXPECT_DEATH(p.Int("--to"), "--to is not declared");  // not a number
}

}  // namespace
