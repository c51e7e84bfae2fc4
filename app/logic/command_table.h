// The command table: for every command its pre-step, enabling rule, kind of
// action and, for retouching commands, its operation in
// processing::Operations() (an OpId: a wrong one does not build).
#pragma once

#include <vector>

#include "processing/op_id.h"

namespace app {

enum class Pre { None, Ask, Stamp };

enum class Rule {
    A,  // a picture is loaded and no one-shot tool waits
    F,  // no one-shot tool waits (a picture is not needed)
    P,  // A and a printer page size is known
    N,  // A, not from the clipboard, and the folder has more than one picture
    R,  // A and not from the clipboard
    Always,
};

enum class Kind {
    Builtin,        // handled by the frame and the view themselves
    Frame,          // the operation through the operation frame
    Rotate90,       // the operation, then the view's re-layout (no undo)
    FrameRegion,    // the operation with the region, which is then cleared
    Dialog,         // a registered dialog runner (with the operation, if named)
    ToggleTool,     // tool on / off (rectangle, magnify, text)
    OneShot,        // one-shot tool recording the previous tool
    OneShotNoPrev,  // one-shot tool without recording it
    Hook,           // a registered command runner
};

struct CommandSpec {
    int id;
    Pre pre;
    Rule rule;
    Kind kind;
    processing::OpId op;  // the operation, or None
};

const std::vector<CommandSpec>& CommandTable();
const CommandSpec* FindCommand(int id);

}  // namespace app
