// Every request the desktop program writes (frontend/src/command/contract/)
// is read whole by the sensor's factory with the project's commands (tool
// editing, statistics) registered beside the command area's.

#include "Quorvane/command/CommandTestSupport.h"
#include "Quorvane/project/ToolEditCmds.h"

#include <gtest/gtest.h>

namespace Quorvane::command::test {
namespace {

TEST_F(RegisteredCommands, EveryDesktopRequestIsReadWholeByTheSensorsFactory) {
    job::RegisterProjectCmds(Factory());
    EXPECT_GT(ExpectContractRequestsReadWhole(Factory(), QUORVANE_DESKTOP_CONTRACT_DIR, false), 0u);
}

}  // namespace
}  // namespace Quorvane::command::test
