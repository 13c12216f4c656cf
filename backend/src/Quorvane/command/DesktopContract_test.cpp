// Every request the desktop program writes (frontend/src/command/contract/)
// is read whole by this factory.

#include "Quorvane/command/CommandTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Quorvane::command::test {
namespace {

TEST_F(RegisteredCommands, EveryDesktopRequestOfTheContractIsReadWhole) {
    std::size_t read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUORVANE_DESKTOP_CONTRACT_DIR)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        Json::Value contract;
        ASSERT_TRUE(utility::ParseJsonFileText(text.str(), contract));
        const CommandReading reading = Factory().ReadCommandFromJson(contract["request"]);
        EXPECT_EQ(reading.refusal, ECommandRefusal::None) << reading.reason;
        ASSERT_NE(reading.command, nullptr);
        EXPECT_EQ(reading.command->guid, entry.path().stem().string());
        ++read;
    }
    EXPECT_GT(read, 0u);
}

}  // namespace
}  // namespace Quorvane::command::test
