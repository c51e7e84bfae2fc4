/*
 * Turns option text into checked values and holds the table of operations. The parsers and range
 * checks serve the parameter declarations in the header: each returns an error message, or an
 * empty string for success. PlainOperation and BandedOperation wrap a bare rectangle routine as a
 * table entry that runs through RunOperation. Operations joins the two halves of the table on
 * first use, and both FindOperation lookups search it in order.
 */
#include "processing/registry.h"

#include <cctype>
#include <cstdlib>

#include "processing/bands.h"

namespace processing {

namespace param {

std::string ParseWhole(const std::string& name, const std::string& text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // The empty test is needed because strtol stops at the terminator of "" and would pass it as
    // 0. Any trailing character is refused, and so is -2147483648, the accepted range being
    // symmetric.
    if (text.empty() || *end != '\0' || v < -2147483647L || v > 2147483647L)
        return "--" + name + ": not a whole number: " + text;
    out = int(v);
    return {};
}

std::string ParseReal(const std::string& name, const std::string& text, double& out) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') return "--" + name + ": not a number: " + text;
    out = v;
    return {};
}

std::string ParseFlag(const std::string& name, const std::string& text, bool& out) {
    if (text != "0" && text != "1") return "--" + name + ": 1 or 0: " + text;
    out = text == "1";
    return {};
}

std::string ParseColour(const std::string& name, const std::string& text, ColorRef& out) {
    bool hex = text.size() == 6;
    // Checking each character also keeps out signs, spaces and a 0x prefix, which strtoul would
    // accept. FF8000 then gives 255, 128, 0.
    for (char ch : text) hex = hex && std::isxdigit(static_cast<unsigned char>(ch));
    if (!hex) return "--" + name + ": expected six hex digits RRGGBB: " + text;
    unsigned long v = std::strtoul(text.c_str(), nullptr, 16);
    out = MakeRgb(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
    return {};
}

std::string ParseNumbers(const std::string& name, const std::string& text, int count, int* out) {
    const char* p = text.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        const bool last = i == count - 1;
        // Each number but the last must end at a comma and the last at the end of the text, so too
        // few, too many or blank entries fail: with count 3, "1,2" stops at the second number.
        // Entries before the failing one are already in `out`; param::Make parses into a
        // temporary, so the arguments stay unchanged.
        if (end == p || v < -1000000 || v > 1000000 || (last ? *end != '\0' : *end != ','))
            return "--" + name + ": expected " + std::to_string(count) +
                   " whole numbers separated by commas: " + text;
        out[i] = int(v);
        p = end + 1;
    }
    return {};
}

std::string ParseChoice(const std::string& name, const std::string& text,
                        const std::vector<std::string>& choices, bool numbered, int& out) {
    // Names are compared exactly, case included; with `numbered`, the index in plain decimal also
    // matches, so "01" does not.
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (text == choices[i] || (numbered && text == std::to_string(i))) {
            out = int(i);
            return {};
        }
    std::string list;
    // Joins three choices as "a, b or c"; a numbered list becomes "0…2 or a, b or c".
    for (std::size_t i = 0; i < choices.size(); ++i)
        list += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    if (numbered) list = "0…" + std::to_string(choices.size() - 1) + " or " + list;
    return "--" + name + ": one of " + list + ": " + text;
}

std::string CheckWhole(const std::string& name, int v, int lo, int hi) {
    if (v >= lo && v <= hi) return {};
    return "--" + name + ": " + std::to_string(v) + " is outside " + std::to_string(lo) + "…" +
           std::to_string(hi);
}

std::string CheckReal(const std::string& name, double v, double lo, double hi, bool aboveLo) {
    // NaN, which strtod accepts as text, fails these comparisons and so is refused as out of
    // range.
    if ((aboveLo ? v > lo : v >= lo) && v <= hi) return {};
    char buf[160];
    if (aboveLo)
        std::snprintf(buf, sizeof buf, "--%s: %g must be above %g and at most %g", name.c_str(), v,
                      lo, hi);
    else
        std::snprintf(buf, sizeof buf, "--%s: %g is outside %g…%g", name.c_str(), v, lo, hi);
    return buf;
}

std::string ColourText(ColorRef c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", GetR(c), GetG(c), GetB(c));
    return buf;
}

}  // namespace param

OperationInfo PlainOperation(OpId id, const char* name, const char* summary,
                             void (*op)(CMirellDoc&, int, int, int, int)) {
    // The TypedOperation is a temporary, but Info() keeps a shared copy of it inside the entry's
    // functions, so they stay valid after this returns.
    return TypedOperation<NoArgs>(id, name, summary, {},
                                  [op](OpContext& c, const NoArgs&) {
                                      return RunOperation(c.doc, c.region, c.hooks, op,
                                                          c.undoAvailable);
                                  })
        .Info();
}

OperationInfo BandedOperation(OpId id, const char* name, const char* summary,
                              void (*op)(CMirellDoc&, int, int, int, int), int align) {
    return TypedOperation<NoArgs>(id, name, summary, {},
                                  [op, align](OpContext& c, const NoArgs&) {
                                      // Banded wraps the routine before it reaches RunOperation,
                                      // so the frame is entered once for the whole region rather
                                      // than once per band.
                                      return RunOperation(c.doc, c.region, c.hooks,
                                                          Banded(op, align), c.undoAvailable);
                                  })
        .Info();
}

const std::vector<OperationInfo>& Operations() {
    // Built once, on the first call, and constant afterwards; that keeps the pointers handed out
    // by FindOperation valid.
    static const std::vector<OperationInfo> all = [] {
        std::vector<OperationInfo> v = ToneFilterOperations();
        for (auto& o : EffectOperations()) v.push_back(std::move(o));
        return v;
    }();
    return all;
}

const OperationInfo* FindOperation(const std::string& name) {
    for (const auto& o : Operations())
        if (o.name == name) return &o;
    return nullptr;
}

const OperationInfo* FindOperation(OpId id) {
    // None is the default id of an OperationInfo, so it must not match an entry that was given no
    // id.
    if (id == OpId::None) return nullptr;
    for (const auto& o : Operations())
        if (o.id == id) return &o;
    return nullptr;
}

}  // namespace processing
