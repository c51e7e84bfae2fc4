// One table of every retouching operation: name, typed parameters and the
// routine that runs it through the frame. The menu, the dialogs, the
// command-line tool and the tests all go through it.
//
// An operation declares each parameter once, bound to a member of its
// argument struct, with its type, range and default. Callers in the program
// fill the struct (a misspelt member does not build); the command line gives
// text, which the same declaration parses and checks. An option the
// operation does not declare is an error, never ignored.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "image/document.h"
#include "processing/frame.h"
#include "processing/op_id.h"
#include "processing/region.h"

namespace processing {

// Options as the command line gives them: name without dashes → text.
using TextOptions = std::map<std::string, std::string>;

enum class ParamType { Int, Real, Flag, Choice, Colour, Text, File, Numbers };

// A parameter's declaration as --list shows it.
struct ParamInfo {
    std::string name;  // option name without dashes, e.g. "count"
    std::string help;  // one line for --list
    ParamType type = ParamType::Int;
    bool required = false;
    std::string defaultText;  // the default as --list shows it
};

struct OpContext {
    CMirellDoc& doc;
    ProcessingRegion& region;
    const FrameHooks& hooks;
    bool& undoAvailable;
    // Set by a routine that refuses its parameters (shown by the caller).
    std::string error;
};

struct OperationInfo {
    OpId id = OpId::None;
    std::string name;     // command-line name, e.g. "sharpen-strong"
    std::string summary;  // one line for --list
    std::vector<ParamInfo> params;
    // Runs with every parameter at its default; an operation with a
    // required parameter refuses. False when nothing was changed.
    std::function<bool(OpContext&)> run;
    // Parses, checks and runs. An undeclared option, a missing required
    // one, text that does not parse or a value out of range: false with
    // `error` set, nothing changed.
    std::function<bool(OpContext&, const TextOptions&)> runText;
    // The same checks without running: the error, or empty.
    std::function<std::string(const TextOptions&)> check;
    // Whether the routine reads the backup; one that does not may run on a
    // picture loaded without it (`FrameHooks::allowNoBackup`).
    bool readsBackup = true;
};

// The default of a parameter as --list shows it: taken from the argument
// struct's initialiser unless a text is given (needed where the member is
// optional and an absent value means the saved setting).
struct Default {
    const char* text = nullptr;
    bool required = false;
};
inline constexpr Default kRequired{nullptr, true};

namespace param {

// The parsers behind the declarations: an error message, or empty.
std::string ParseWhole(const std::string& name, const std::string& text, int& out);
std::string ParseReal(const std::string& name, const std::string& text, double& out);
std::string ParseFlag(const std::string& name, const std::string& text, bool& out);
std::string ParseColour(const std::string& name, const std::string& text, ColorRef& out);
std::string ParseNumbers(const std::string& name, const std::string& text, int count, int* out);
std::string ParseChoice(const std::string& name, const std::string& text,
                        const std::vector<std::string>& choices, bool numbered, int& out);
std::string CheckWhole(const std::string& name, int v, int lo, int hi);
std::string CheckReal(const std::string& name, double v, double lo, double hi, bool aboveLo);
std::string ColourText(ColorRef c);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The value a member holds, or null for an absent optional.
template <class T>
const T* ValueOf(const T& v) {
    return &v;
}
template <class T>
const T* ValueOf(const std::optional<T>& v) {
    return v ? &*v : nullptr;
}

}  // namespace param

// One declared parameter of the argument struct A.
template <class A>
struct Param {
    ParamInfo info;
    // Reads the option's text into `args`: an error message, or empty.
    std::function<std::string(const std::string& text, A& args)> parse;
    // The range check of the value in `args`: an error message, or empty.
    std::function<std::string(const A& args)> check;
};

namespace param {

template <class A, class M, class Format>
ParamInfo Info(const char* name, const char* help, ParamType type, M A::*m, Default def,
               Format format) {
    ParamInfo i{name, help, type, def.required, {}};
    if (def.text) {
        i.defaultText = def.text;
    } else if (!def.required) {
        const A initial{};
        if (const auto* v = ValueOf(initial.*m)) i.defaultText = format(*v);
    }
    return i;
}

template <class A, class M, class T, class Check>
Param<A> Make(ParamInfo info, M A::*m,
              std::function<std::string(const std::string&, const std::string&, T&)> parse,
              Check check) {
    const std::string name = info.name;
    Param<A> p;
    p.info = std::move(info);
    p.parse = [name, m, parse](const std::string& text, A& args) {
        T v{};
        std::string e = parse(name, text, v);
        if (e.empty()) args.*m = v;
        return e;
    };
    p.check = [name, m, check](const A& args) {
        const auto* v = ValueOf(args.*m);
        return v ? check(name, *v) : std::string();
    };
    return p;
}

inline constexpr auto NoCheck = [](const std::string&, const auto&) { return std::string(); };

}  // namespace param

// Whole number lo…hi.
template <class A, class M>
Param<A> Int(const char* name, M A::*m, int lo, int hi, const char* help, Default def = {}) {
    auto info =
        param::Info(name, help, ParamType::Int, m, def, [](int v) { return std::to_string(v); });
    return param::Make<A, M, int>(
        std::move(info), m, param::ParseWhole,
        [lo, hi](const std::string& n, int v) { return param::CheckWhole(n, v, lo, hi); });
}

// Number lo…hi; with `aboveLo`, lo itself is refused.
template <class A, class M>
Param<A> Real(const char* name, M A::*m, double lo, double hi, const char* help, Default def = {},
              bool aboveLo = false) {
    auto info = param::Info(name, help, ParamType::Real, m, def, [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return std::string(buf);
    });
    return param::Make<A, M, double>(std::move(info), m, param::ParseReal,
                                     [lo, hi, aboveLo](const std::string& n, double v) {
                                         return param::CheckReal(n, v, lo, hi, aboveLo);
                                     });
}

// 1 or 0.
template <class A, class M>
Param<A> Flag(const char* name, M A::*m, const char* help, Default def = {}) {
    auto info = param::Info(name, help, ParamType::Flag, m, def,
                            [](bool v) { return std::string(v ? "1" : "0"); });
    return param::Make<A, M, bool>(std::move(info), m, param::ParseFlag, param::NoCheck);
}

// One of `choices` by name (or, `numbered`, by its index), held as the index.
template <class A, class M>
Param<A> Choice(const char* name, M A::*m, std::vector<std::string> choices, bool numbered,
                const char* help, Default def = {}) {
    auto info = param::Info(name, help, ParamType::Choice, m, def, [choices](int v) {
        return v >= 0 && v < int(choices.size()) ? choices[std::size_t(v)] : std::to_string(v);
    });
    const int count = int(choices.size());
    return param::Make<A, M, int>(
        std::move(info), m,
        [choices, numbered](const std::string& n, const std::string& text, int& out) {
            return param::ParseChoice(n, text, choices, numbered, out);
        },
        [count](const std::string& n, int v) { return param::CheckWhole(n, v, 0, count - 1); });
}

// RRGGBB.
template <class A, class M>
Param<A> Colour(const char* name, M A::*m, const char* help, Default def = {}) {
    auto info = param::Info(name, help, ParamType::Colour, m, def, param::ColourText);
    return param::Make<A, M, ColorRef>(
        std::move(info), m, param::ParseColour, [](const std::string& n, ColorRef c) {
            return c > 0xFFFFFF ? "--" + n + ": not RRGGBB" : std::string();
        });
}

// Any text; `type` File marks a path.
template <class A, class M>
Param<A> Text(const char* name, M A::*m, const char* help, Default def = {},
              ParamType type = ParamType::Text) {
    auto info = param::Info(name, help, type, m, def, [](const std::string& v) { return v; });
    return param::Make<A, M, std::string>(
        std::move(info), m,
        [](const std::string&, const std::string& text, std::string& out) {
            out = text;
            return std::string();
        },
        param::NoCheck);
}

// N whole numbers separated by commas, each within ±1000000.
template <class A, std::size_t N>
Param<A> Numbers(const char* name, std::array<int, N> A::*m, const char* help,
                 Default def = kRequired) {
    auto info =
        param::Info(name, help, ParamType::Numbers, m, def, [](const std::array<int, N>& v) {
            std::string s;
            for (std::size_t i = 0; i < N; ++i) {
                // Appended piece by piece: gcc 12 at -O3 warns falsely about
                // the memcpy of a "," + std::string temporary.
                if (i) s += ',';
                s += std::to_string(v[i]);
            }
            return s;
        });
    return param::Make<A, std::array<int, N>, std::array<int, N>>(
        std::move(info), m,
        [](const std::string& n, const std::string& text, std::array<int, N>& out) {
            return param::ParseNumbers(n, text, int(N), out.data());
        },
        [](const std::string& n, const std::array<int, N>& v) {
            for (int x : v)
                if (std::string e = param::CheckWhole(n, x, -1000000, 1000000); !e.empty())
                    return e;
            return std::string();
        });
}

namespace param {

// The text options against the declarations: undeclared and missing
// required options, then each value parsed and checked.
template <class A>
std::string ParseOptions(const std::string& op, const std::vector<Param<A>>& params,
                         const TextOptions& options, A& args) {
    for (const auto& [name, text] : options) {
        bool declared = false;
        for (const auto& p : params) declared = declared || p.info.name == name;
        if (!declared) return op + " has no option --" + name;
    }
    for (const auto& p : params) {
        auto it = options.find(p.info.name);
        if (it == options.end()) {
            if (p.info.required) return op + " needs --" + p.info.name;
            continue;
        }
        if (std::string e = p.parse(it->second, args); !e.empty()) return e;
        if (std::string e = p.check(args); !e.empty()) return e;
    }
    return {};
}

}  // namespace param

// An operation over the argument struct A.
template <class A>
class TypedOperation {
  public:
    using Args = A;
    using Routine = std::function<bool(OpContext&, const A&)>;

    TypedOperation(OpId id, std::string name, std::string summary, std::vector<Param<A>> params,
                   Routine run)
        : id_(id),
          name_(std::move(name)),
          summary_(std::move(summary)),
          params_(std::move(params)),
          run_(std::move(run)) {}

    // Checks every value against its declaration, then runs.
    bool Run(OpContext& c, const A& args) const {
        for (const auto& p : params_)
            if (std::string e = p.check(args); !e.empty()) {
                c.error = e;
                return false;
            }
        return run_(c, args);
    }

    OpId Id() const { return id_; }
    const std::string& Name() const { return name_; }

    // The entry of the table (it holds a copy of the operation).
    OperationInfo Info() const {
        OperationInfo i;
        i.id = id_;
        i.name = name_;
        i.summary = summary_;
        for (const auto& p : params_) i.params.push_back(p.info);
        bool needsValue = false;
        for (const auto& p : params_) needsValue = needsValue || p.info.required;
        auto self = std::make_shared<const TypedOperation>(*this);
        i.run = [self, needsValue](OpContext& c) {
            if (needsValue) return self->RunText(c, {});
            return self->Run(c, A{});
        };
        i.runText = [self](OpContext& c, const TextOptions& o) { return self->RunText(c, o); };
        i.check = [self](const TextOptions& o) {
            A args{};
            return param::ParseOptions(self->name_, self->params_, o, args);
        };
        return i;
    }

    bool RunText(OpContext& c, const TextOptions& options) const {
        A args{};
        c.error = param::ParseOptions(name_, params_, options, args);
        if (!c.error.empty()) return false;
        return Run(c, args);
    }

  private:
    OpId id_;
    std::string name_, summary_;
    std::vector<Param<A>> params_;
    Routine run_;
};

// The argument struct of an operation without parameters.
struct NoArgs {};

// An entry for an operation without parameters over the region's rectangle,
// run through the frame.
OperationInfo PlainOperation(OpId id, const char* name, const char* summary,
                             void (*op)(CMirellDoc&, int, int, int, int));
// The same for an operation whose rows may run in bands on every core
// (`Banded`, bands.h), the bands' heights multiples of `align`.
OperationInfo BandedOperation(OpId id, const char* name, const char* summary,
                              void (*op)(CMirellDoc&, int, int, int, int), int align = 1);

// Every operation, in menu order.
const std::vector<OperationInfo>& Operations();
const OperationInfo* FindOperation(const std::string& name);
const OperationInfo* FindOperation(OpId id);

// The two halves of the table.
std::vector<OperationInfo> ToneFilterOperations();  // tone, colour, filters
std::vector<OperationInfo> EffectOperations();      // effects, geometry, composition, text

}  // namespace processing
