// One table of every retouching operation: name, parameters and the routine
// that runs it through the frame. The menu, the command-line tool and the
// tests all go through it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "image/document.h"
#include "processing/frame.h"
#include "processing/region.h"

namespace processing {

struct OpParam {
    std::string name;          // option name without dashes, e.g. "count"
    std::string help;          // one line for --list
    std::string defaultValue;  // empty: required
};

using Params = std::map<std::string, std::string>;

struct OpContext {
    CMirellDoc& doc;
    ProcessingRegion& region;
    const FrameHooks& hooks;
    const Params& params;
    bool& undoAvailable;
    // Set by a routine that refuses its parameters (shown by the caller).
    std::string error;

    bool Has(const std::string& name) const { return params.count(name) != 0; }
    // The parameter's text, or `def`.
    std::string Get(const std::string& name, const std::string& def = std::string()) const;
    // Parse helpers: false (and `error` set) when the text is not a number.
    bool GetInt(const std::string& name, int& out, int def);
    bool GetDouble(const std::string& name, double& out, double def);
};

struct OperationInfo {
    std::string name;     // command-line name, e.g. "sharpen-strong"
    std::string summary;  // one line for --list
    std::vector<OpParam> params;
    // Runs the operation (through the frame, or the frame's variant the
    // operation needs). False when nothing was changed.
    std::function<bool(OpContext&)> run;
};

// An entry for an operation without parameters over the region's rectangle,
// run through the frame.
OperationInfo PlainOperation(const char* name, const char* summary,
                             void (*op)(CMirellDoc&, int, int, int, int));

// Every operation, in menu order.
const std::vector<OperationInfo>& Operations();
const OperationInfo* FindOperation(const std::string& name);

// The two halves of the table.
std::vector<OperationInfo> ToneFilterOperations();  // tone, colour, filters
std::vector<OperationInfo> EffectOperations();      // effects, geometry, composition, text

}  // namespace processing
