// Declared command-line options: each program or command lists its options
// once as rows of `Option` (name, kind, range, default, help line), and the
// parser, the range checks, the usage line, the --help text and the manual
// pages all come from those rows, so that none of them can drift from what
// is accepted.
//
// Values follow an option as the next argument or after '=' ("--quality 90",
// "--quality=90"); a value may begin with '-' ("--contrast -20"). "--" ends
// the options; "-" alone is an operand (standard input or output).
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace platform::cmdline {

enum class Kind {
    Flag,    // no value
    Int,     // a whole decimal number within lo…hi
    Real,    // a decimal number within lo…hi
    Text,    // any text (a name, a path)
    Choice,  // one of the choices, ignoring case
};

enum OptionFlags : unsigned {
    kRequired = 1,  // the command cannot run without it
    kRepeat = 2,    // may be given more than once; every value is kept
};

struct Option {
    const char* name;  // "--quality"
    Kind kind = Kind::Flag;
    const char* value = nullptr;  // the value's placeholder in the usage: "N", "DIR"
    double lo = 0, hi = 0;        // range of Int and Real
    // Choice: "a|b|c", or a function for lists that come from a table.
    const char* choices = nullptr;
    std::vector<std::string> (*choicesOf)() = nullptr;
    // Other spellings of choices, "jpeg=jpg tiff=tif"; they are named in
    // the help line, not in the usage.
    const char* synonyms = nullptr;
    const char* def = nullptr;  // the default as the help shows it; null: none
    const char* help = "";      // one line, lower case, no full stop
    unsigned flags = 0;
    const char* alias = nullptr;  // another spelling of the name: "--center"
};

// Rows from several arrays (one command's own and groups that many share)
// joined into one constexpr array.
template <std::size_t... N>
constexpr auto Join(const std::array<const Option*, N>&... parts) {
    std::array<const Option*, (N + ... + 0)> all{};
    std::size_t k = 0;
    (([&] {
         for (const Option* o : parts) all[k++] = o;
     }()),
     ...);
    return all;
}

using Options = std::span<const Option* const>;

// The one integer syntax of every command: an optional '-', then decimal
// digits (leading zeros allowed), nothing else; false when it is not one
// or lies outside lo…hi (`out` then unchanged).
bool ParseInteger(const std::string& s, long long lo, long long hi, long long& out);
// A decimal number ("0.5", "-3", "360"), no blanks, no exponent, within lo…hi.
bool ParseReal(const std::string& s, double lo, double hi, double& out);

// The choices of a Choice option, as the usage shows them.
std::vector<std::string> ChoicesOf(const Option& o);

// What one command line gave.
class Parsed {
  public:
    // The option as given, or its default. Asking for an option that the
    // table does not declare is a fault of the program and aborts.
    bool Has(const char* name) const;
    bool Flag(const char* name) const { return Has(name); }
    long long Int(const char* name) const;
    double Real(const char* name) const;
    // Text and Choice (the choice as listed, lower case as in the table);
    // the last value of a repeated option.
    std::string Text(const char* name) const;
    std::vector<std::string> All(const char* name) const;

    std::vector<std::string> operands;
    // "--name value" of names the table does not declare, when the parse
    // was asked to keep them (the operations' own options of `apply`).
    std::map<std::string, std::string> extra;

  private:
    friend bool Parse(Options, const std::vector<std::string>&, Parsed&, std::string&, bool);
    const Option* Find(const char* name, Kind kind) const;
    Options table_;
    std::map<std::string, std::vector<std::string>> given_;  // by declared name
};

// Parses `args` against `table`. False with `why` set ("--quality: 200 is
// not 5 to 95") for an unknown option, a missing or bad value, or a missing
// required option. With `keepExtra`, undeclared "--name value" and
// "--name=value" go into `extra` instead of being refused.
bool Parse(Options table, const std::vector<std::string>& args, Parsed& out, std::string& why,
           bool keepExtra = false);

// "--quality N", "--to bmp|jpg", "--overwrite" (no brackets).
std::string OptionUsage(const Option& o);
// The usage words of the options: required ones first, the others in
// brackets, then `operands` ("FILE...").
std::string Synopsis(Options table, const std::string& operands);
// "5 to 95, default 75"-like facts of an option (empty when none).
std::string Facts(const Option& o);
// The option lines of a --help text: "  --quality N   help (facts)".
std::string HelpLines(Options table);

}  // namespace platform::cmdline
