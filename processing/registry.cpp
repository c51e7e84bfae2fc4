#include "processing/registry.h"

#include <cstdlib>

namespace processing {

std::string OpContext::Get(const std::string& name, const std::string& def) const {
    auto it = params.find(name);
    return it == params.end() ? def : it->second;
}

bool OpContext::GetInt(const std::string& name, int& out, int def) {
    auto it = params.find(name);
    if (it == params.end()) {
        out = def;
        return true;
    }
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    if (it->second.empty() || *end != '\0' || v < -2147483647L || v > 2147483647L) {
        error = "--" + name + ": not a whole number: " + it->second;
        return false;
    }
    out = int(v);
    return true;
}

bool OpContext::GetDouble(const std::string& name, double& out, double def) {
    auto it = params.find(name);
    if (it == params.end()) {
        out = def;
        return true;
    }
    char* end = nullptr;
    double v = std::strtod(it->second.c_str(), &end);
    if (it->second.empty() || *end != '\0') {
        error = "--" + name + ": not a number: " + it->second;
        return false;
    }
    out = v;
    return true;
}

OperationInfo PlainOperation(const char* name, const char* summary,
                             void (*op)(CMirellDoc&, int, int, int, int)) {
    return {name, summary, {}, [op](OpContext& c) {
                return RunOperation(c.doc, c.region, c.hooks, op, c.undoAvailable);
            }};
}

const std::vector<OperationInfo>& Operations() {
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

}  // namespace processing
