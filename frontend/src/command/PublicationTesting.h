#pragma once

// Test support of the publication commands' tests: a publication run through
// its two steps as the logic module and the router would.

#include "command/CommandObjectType.h"
#include "command/VekCommand.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Quorvane::testing {

// The reply of this kind read on the logic side, then shown; the command
// has finished.
inline void DeliverPublication(
    command::VekCommand& command, const std::string& text,
    command::CommandObjectType::CommandState kind = command::CommandObjectType::NET_SUB) {
    command.AppendStep(kind);
    command.SetReplyText(std::make_shared<std::string>(text));
    command.RunLogic();
    ASSERT_TRUE(command.IsNeedUpdateUI());
    command.UpdateUI();
    EXPECT_EQ(command.GetLastStep(), command::CommandObjectType::FINISHED);
}

}  // namespace Quorvane::testing
