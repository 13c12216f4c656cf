// Every request the desktop program writes (frontend/src/command/contract/)
// for a command of this area is read whole by this factory; the project's
// test reads the rest (tool editing, statistics) with its commands added.

#include "Quorvane/command/CommandTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::command::test {
namespace {

TEST_F(RegisteredCommands, EveryDesktopRequestOfTheContractIsReadWhole) {
    EXPECT_GT(ExpectContractRequestsReadWhole(Factory(), QUORVANE_DESKTOP_CONTRACT_DIR, true), 0u);
}

}  // namespace
}  // namespace Quorvane::command::test
