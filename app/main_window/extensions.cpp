/*
 * Keeps three program-wide maps from a number to a callable, for tools, commands and dialogs.
 * Registering a number again replaces its entry. Looking up an unknown number gives null or false,
 * or does nothing, so callers need not ask first.
 */
#include "app/main_window/extensions.h"

#include <map>

namespace app {

namespace {

struct Registered {
    CommandRunner run;
    CommandCondition extra;
};

// A local static is built on first use, so a registration made during static initialisation
// elsewhere still finds its map ready.
std::map<int, ToolFactory>& Tools() {
    static std::map<int, ToolFactory> m;
    return m;
}
std::map<int, Registered>& Commands() {
    static std::map<int, Registered> m;
    return m;
}
std::map<int, DialogRunner>& Dialogs() {
    static std::map<int, DialogRunner> m;
    return m;
}

}  // namespace

void RegisterTool(int id, ToolFactory f) { Tools()[id] = std::move(f); }
bool HasTool(int id) { return Tools().count(id) != 0; }
// The caller owns the new tool. A registered factory must hold a callable, as calling an empty
// std::function throws.
std::unique_ptr<ViewTool> MakeTool(int id) {
    auto it = Tools().find(id);
    return it == Tools().end() ? nullptr : it->second();
}

void RegisterCommand(int id, CommandRunner run, CommandCondition extra) {
    Commands()[id] = {std::move(run), std::move(extra)};
}
bool HasCommand(int id) { return Commands().count(id) != 0; }
void RunRegisteredCommand(int id, CMainFrame& f, CMirellView& v) {
    auto it = Commands().find(id);
    if (it != Commands().end() && it->second.run) it->second.run(f, v);
}
// An unknown command gives false, but a known one without an extra condition gives true.
bool RegisteredConditionHolds(int id, const CMainFrame& f, const CMirellView& v) {
    auto it = Commands().find(id);
    if (it == Commands().end()) return false;
    return !it->second.extra || it->second.extra(f, v);
}

void RegisterDialog(int id, DialogRunner run) { Dialogs()[id] = std::move(run); }
bool HasDialog(int id) { return Dialogs().count(id) != 0; }
bool RunDialog(int id, CMainFrame& f, CMirellView& v, const processing::OperationInfo* op) {
    auto it = Dialogs().find(id);
    return it != Dialogs().end() && it->second(f, v, op);
}

void ClearExtensions() {
    Tools().clear();
    Commands().clear();
    Dialogs().clear();
}

}  // namespace app
