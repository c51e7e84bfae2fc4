/*
 * Reads argument strings against a table of option rows and renders the same rows as usage and
 * help text. Parse finds the row for each option, has CheckValue test and normalise its value, and
 * files the resulting string under the row's declared name. The typed getters of Parsed go back to
 * the row and convert that string again when asked, falling back to the row's default. Bad user
 * input comes back as false with a message, while a getter called with an undeclared name or the
 * wrong kind aborts the program. Parse therefore has to run before any getter, and the rows must
 * outlive the Parsed object, which keeps just a span of them.
 */
#include "platform/cmdline.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace platform::cmdline {

namespace {

// Changes A to Z alone, whatever the locale, so bytes of UTF-8 text pass through untouched.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Whole values print without a point, so a bound of 5.0 reads "5". The 1e15 limit keeps the cast
// to long long in range; larger values and fractions take the stream's default six significant
// digits.
std::string Number(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string((long long)v);
    std::ostringstream o;
    o << v;
    return o.str();
}

// Empty pieces are dropped, so "a||b" gives a and b, and a null text gives an empty list. Option
// rows rely on that, since their lists may be null.
std::vector<std::string> Split(const char* text, char sep) {
    std::vector<std::string> parts;
    if (!text) return parts;
    std::string cur;
    for (const char* p = text;; ++p) {
        // The closing zero counts as a separator too, so the last piece is stored before the loop
        // ends.
        if (*p == sep || *p == 0) {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
            if (!*p) break;
        } else {
            cur += *p;
        }
    }
    return parts;
}

[[noreturn]] void Undeclared(const char* name) {
    // A command reading an option it never declared: the table and the code
    // disagree, which the tests of every command must catch at once.
    std::fprintf(stderr, "option %s is not declared for this command\n", name);
    std::abort();
}

// Matches the name or the alias, but callers go on with o->name, so a value given under an alias
// is found under the declared name.
const Option* FindIn(Options table, const std::string& name) {
    for (const Option* o : table)
        if (name == o->name || (o->alias && name == o->alias)) return o;
    return nullptr;
}

// The value of `o` checked and normalised (a choice as listed); false with `why`.
bool CheckValue(const Option& o, const std::string& v, std::string& normal, std::string& why) {
    const std::string name = o.name;
    switch (o.kind) {
        // `normal` stays empty for a flag; Parse still stores it, and that entry is what Has looks
        // for.
        case Kind::Flag:
            return true;
        case Kind::Int: {
            long long x = 0;
            if (!ParseInteger(v, (long long)o.lo, (long long)o.hi, x)) {
                why = name + ": '" + v + "' is not a whole number " + Number(o.lo) + " to " +
                      Number(o.hi);
                return false;
            }
            // Stores the canonical spelling: "007" is kept as "7" and "-0" as "0".
            normal = std::to_string(x);
            return true;
        }
        case Kind::Real: {
            double x = 0;
            if (!ParseReal(v, o.lo, o.hi, x)) {
                why =
                    name + ": '" + v + "' is not a number " + Number(o.lo) + " to " + Number(o.hi);
                return false;
            }
            // The text is kept as typed; Real() parses it again with the same range.
            normal = v;
            return true;
        }
        case Kind::Text:
            if (v.empty()) {
                why = name + " needs a value";
                return false;
            }
            normal = v;
            return true;
        case Kind::Choice: {
            const std::string l = Lower(v);
            for (const std::string& c : ChoicesOf(o))
                if (Lower(c) == l) {
                    normal = c;
                    return true;
                }
            // Synonyms are tried after the listed choices. With "jpeg=jpg" the value "JPEG" is
            // stored as "jpg". The part after '=' is not looked up among the choices, so the row
            // must spell it exactly as listed there.
            for (const std::string& pair : Split(o.synonyms, ' ')) {
                const std::size_t eq = pair.find('=');
                if (eq != std::string::npos && Lower(pair.substr(0, eq)) == l) {
                    normal = pair.substr(eq + 1);
                    return true;
                }
            }
            std::string list;
            for (const std::string& c : ChoicesOf(o)) list += (list.empty() ? "" : ", ") + c;
            why = name + ": '" + v + "' is not one of " + list;
            return false;
        }
    }
    return false;
}

}  // namespace

bool ParseInteger(const std::string& s, long long lo, long long hi, long long& out) {
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) i = 1;
    // Refuses both the empty string and a lone '-'.
    if (i == s.size()) return false;
    // Accumulated as a magnitude with a cap, so that no length of digits
    // overflows and leading zeros cost nothing.
    unsigned long long mag = 0;
    constexpr unsigned long long kCap = 1ull << 62;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        if (mag < kCap) mag = mag * 10 + unsigned(s[i] - '0');
    }
    if (mag >= kCap) return false;
    const long long v = negative ? -(long long)mag : (long long)mag;
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

bool ParseReal(const std::string& s, double lo, double hi, double& out) {
    std::size_t i = s.size() && s[0] == '-' ? 1 : 0;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            digits = true;
        else if (s[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    // At least one digit is required, so "-" and "." fail, while "5." and ".5" pass. The scan
    // above also keeps out the exponents, hexadecimal, "inf" and "nan" that strtod would accept.
    if (!digits) return false;
    const double v = std::strtod(s.c_str(), nullptr);
    if (!(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

// The function wins over the string when a row has both; a row with neither yields an empty list.
std::vector<std::string> ChoicesOf(const Option& o) {
    if (o.choicesOf) return o.choicesOf();
    return Split(o.choices, '|');
}

// Kinds must match exactly, except that a Choice may be read as Text. Asking for the Int of a Real
// option aborts.
const Option* Parsed::Find(const char* name, Kind kind) const {
    const Option* o = FindIn(table_, name);
    if (!o || (kind != o->kind && !(kind == Kind::Text && o->kind == Kind::Choice)))
        Undeclared(name);
    return o;
}

// True just when the option stood on the command line; a default does not count. The kind is not
// checked, so this works for every option.
bool Parsed::Has(const char* name) const {
    const Option* o = FindIn(table_, name);
    if (!o) Undeclared(name);
    return given_.count(o->name) > 0;
}

// A given value has passed CheckValue with the same bounds, so parsing it again succeeds. The
// default is parsed with much wider bounds and need not lie within lo…hi; without a default the
// result is 0.
long long Parsed::Int(const char* name) const {
    const Option* o = Find(name, Kind::Int);
    auto it = given_.find(o->name);
    long long v = 0;
    if (it != given_.end())
        ParseInteger(it->second.back(), (long long)o->lo, (long long)o->hi, v);
    else if (o->def)
        ParseInteger(o->def, -(1ll << 62), 1ll << 62, v);
    return v;
}

double Parsed::Real(const char* name) const {
    const Option* o = Find(name, Kind::Real);
    auto it = given_.find(o->name);
    double v = 0;
    if (it != given_.end())
        ParseReal(it->second.back(), o->lo, o->hi, v);
    else if (o->def)
        ParseReal(o->def, -1e300, 1e300, v);
    return v;
}

std::string Parsed::Text(const char* name) const {
    const Option* o = Find(name, Kind::Text);
    auto it = given_.find(o->name);
    // back() needs a non-empty list, which holds because Parse adds a value to every entry it
    // creates.
    if (it != given_.end()) return it->second.back();
    return o->def ? o->def : "";
}

// Holds what was given, in order, without the default. A flag contributes one empty string per
// occurrence, so the size counts them.
std::vector<std::string> Parsed::All(const char* name) const {
    const Option* o = FindIn(table_, name);
    if (!o) Undeclared(name);
    auto it = given_.find(o->name);
    return it == given_.end() ? std::vector<std::string>() : it->second;
}

bool Parse(Options table, const std::vector<std::string>& args, Parsed& out, std::string& why,
           bool keepExtra) {
    // Earlier results are dropped first. After a failure `out` still holds whatever was read
    // before the bad argument.
    out = Parsed();
    out.table_ = table;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            out.operands.insert(out.operands.end(), args.begin() + std::ptrdiff_t(i) + 1,
                                args.end());
            break;
        }
        // An empty argument and a lone "-" are operands. Anything longer that starts with '-' is
        // looked up as an option, so an operand such as "-5" has to come after "--".
        if (a.size() < 2 || a[0] != '-') {
            out.operands.push_back(a);
            continue;
        }
        std::string name = a, value;
        const std::size_t eq = a.find('=');
        // The '=' form is for double-dash names; "-q=5" is looked up whole.
        const bool inlineValue = a.compare(0, 2, "--") == 0 && eq != std::string::npos;
        if (inlineValue) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
        }
        const Option* o = FindIn(table, name);
        if (!o) {
            if (keepExtra && name.size() > 2 && name.compare(0, 2, "--") == 0) {
                if (!inlineValue) {
                    if (i + 1 == args.size()) {
                        why = name + " needs a value";
                        return false;
                    }
                    // The next argument is taken unseen, even if it starts with '-'.
                    value = args[++i];
                }
                // The key loses its dashes, and a later value replaces an earlier one.
                out.extra[name.substr(2)] = value;
                continue;
            }
            why = "unknown option " + name;
            return false;
        }
        if (o->kind == Kind::Flag) {
            if (inlineValue) {
                why = std::string(o->name) + " takes no value";
                return false;
            }
        } else if (!inlineValue) {
            if (i + 1 == args.size()) {
                why = std::string(o->name) + " needs a value";
                return false;
            }
            value = args[++i];
        }
        std::string normal;
        if (!CheckValue(*o, value, normal, why)) return false;
        auto& values = out.given_[o->name];
        // Without kRepeat the last value wins: "--quality 80 --quality 90" leaves 90. The earlier
        // one was still checked, so a bad one fails the parse even if a good one follows.
        if (!values.empty() && !(o->flags & kRepeat) && o->kind != Kind::Flag) values.clear();
        values.push_back(normal);
    }
    // Checked after all arguments, so a bad argument is reported before a missing option.
    for (const Option* o : table)
        if ((o->flags & kRequired) && !out.given_.count(o->name)) {
            why = std::string(o->name) + " is required";
            return false;
        }
    return true;
}

std::string OptionUsage(const Option& o) {
    std::string s = o.name;
    // A Choice without a placeholder spells out its choices; other kinds without one show "V".
    if (o.kind == Kind::Choice && !o.value) {
        std::string list;
        for (const std::string& c : ChoicesOf(o)) list += (list.empty() ? "" : "|") + c;
        s += " " + list;
    } else if (o.kind != Kind::Flag) {
        s += " ";
        s += o.value ? o.value : "V";
    }
    return s;
}

std::string Synopsis(Options table, const std::string& operands) {
    std::string s;
    auto add = [&](const std::string& w) { s += (s.empty() ? "" : " ") + w; };
    for (const Option* o : table)
        if (o->flags & kRequired) add(OptionUsage(*o));
    for (const Option* o : table)
        if (!(o->flags & kRequired)) add("[" + OptionUsage(*o) + "]");
    if (!operands.empty()) add(operands);
    return s;
}

std::string Facts(const Option& o) {
    std::vector<std::string> facts;
    if (o.kind == Kind::Int || o.kind == Kind::Real)
        facts.push_back(Number(o.lo) + " to " + Number(o.hi));
    // The choices are listed here when the usage shows a placeholder instead of them, so that they
    // appear once in each help line.
    if (o.kind == Kind::Choice && o.value) {
        std::string list;
        for (const std::string& c : ChoicesOf(o)) list += (list.empty() ? "" : ", ") + c;
        facts.push_back("one of " + list);
    }
    if (o.synonyms) {
        std::string list;
        for (const std::string& pair : Split(o.synonyms, ' ')) {
            const std::size_t eq = pair.find('=');
            list += (list.empty() ? "" : ", ") + pair.substr(0, eq) + " for " + pair.substr(eq + 1);
        }
        facts.push_back(list);
    }
    if (o.alias) facts.push_back(std::string("also ") + o.alias);
    if (o.flags & kRequired) facts.push_back("required");
    if (o.flags & kRepeat) facts.push_back("may be repeated");
    if (o.def) facts.push_back(std::string("default ") + o.def);
    std::string s;
    for (const std::string& f : facts) s += (s.empty() ? "" : ", ") + f;
    return s;
}

std::string HelpLines(Options table) {
    std::size_t width = 0;
    for (const Option* o : table) width = std::max(width, OptionUsage(*o).size());
    // The cap stops one long usage from pushing every help text to the right.
    if (width > 28) width = 28;
    std::string s;
    for (const Option* o : table) {
        const std::string u = OptionUsage(*o);
        s += "  " + u;
        // A usage wider than the column gets a line of its own. With the width at 28, a usage of
        // 40 characters is followed by a new line whose help starts after 32 blanks, level with
        // the others.
        if (u.size() > width)
            s += "\n  " + std::string(width, ' ');
        else
            s += std::string(width - u.size(), ' ');
        s += "  ";
        s += o->help;
        const std::string f = Facts(*o);
        if (!f.empty()) s += " (" + f + ")";
        s += "\n";
    }
    return s;
}

}  // namespace platform::cmdline
