// The links between the command table and the operation table: every
// command that runs an operation finds it, and every operation is reached
// by a command.
#include "app/logic/command_table.h"

#include <gtest/gtest.h>

#include <set>

#include "processing/registry.h"

namespace {

using app::Kind;
using processing::OpId;

// Operations only the command line offers (none at present).
const std::set<OpId> kCommandLineOnly = {};

bool RunsAnOperation(Kind k) {
    return k == Kind::Frame || k == Kind::Rotate90 || k == Kind::FrameRegion;
}

TEST(CommandTable, EveryOperationCommandFindsItsOperation) {
    for (const auto& c : app::CommandTable()) {
        if (RunsAnOperation(c.kind)) {
            ASSERT_NE(c.op, OpId::None) << "command " << c.id;
            const processing::OperationInfo* op = processing::FindOperation(c.op);
            ASSERT_NE(op, nullptr) << "command " << c.id;
            // The frame runs it with the defaults: nothing may be required.
            for (const auto& p : op->params) {
                EXPECT_FALSE(p.required)
                    << "command " << c.id << ": " << op->name << " --" << p.name;
            }
        } else if (c.op != OpId::None) {
            EXPECT_NE(processing::FindOperation(c.op), nullptr) << "command " << c.id;
        }
        if (c.kind == Kind::Builtin || c.kind == Kind::Hook) {
            EXPECT_EQ(c.op, OpId::None) << "command " << c.id;
        }
    }
}

TEST(CommandTable, EveryOperationIsReachedByACommand) {
    std::set<OpId> named;
    for (const auto& c : app::CommandTable()) named.insert(c.op);
    for (const auto& op : processing::Operations())
        EXPECT_TRUE(named.count(op.id) || kCommandLineOnly.count(op.id))
            << op.name << " is on no menu command";
}

TEST(CommandTable, IdsAreUnique) {
    std::set<int> ids;
    for (const auto& c : app::CommandTable()) EXPECT_TRUE(ids.insert(c.id).second) << c.id;
}

}  // namespace
