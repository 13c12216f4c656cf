#include "Quorvane/Tools/framework/ToolDefaultValueManager.h"

#include "Quorvane/core/FileSystem.h"
#include "Quorvane/core/TestFolder.h"

#include <gtest/gtest.h>

namespace Quorvane::tools {
namespace {

class ToolDefaultValueManagerTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (ToolDefaultValueManager::IsStartedUp()) {
            ToolDefaultValueManager::ShutDown();
        }
        ToolDefaultValueManager::InitDeviceSerNumAndFilePath("RX4700", "");
    }

    // Starts the module on a file with the text, for the serial number.
    bool Load(const std::string& text, const std::string& serialNumber = "SN-1") {
        const std::string path = folder_.Path() + "/ToolsDefaultValue.json";
        EXPECT_TRUE(utility::filesystem::WriteFileAtomically(path, text));
        ToolDefaultValueManager::InitDeviceSerNumAndFilePath(serialNumber, path);
        ToolDefaultValueManager::StartUp();
        return ToolDefaultValueManager::Instance().LoadDefaultValuesFromFile();
    }

    static std::pair<bool, float> Value(const std::string& id) {
        return ToolDefaultValueManager::Instance().GetFloatValueById(id);
    }

    Quorvane::testing::TestFolder folder_;
};

TEST_F(ToolDefaultValueManagerTest, TakesTheValueOfThisSerialNumberTheLastOneWinning) {
    EXPECT_TRUE(Load(R"([
        // comments are allowed
        {"id": "A", "value_type": "float", "value": [{"device_ser_num": "SN-2", "value": 9},
                                                     {"device_ser_num": "SN-1", "value": 1.5},
                                                     {"device_ser_num": "SN-1", "value": 2.5}]},
        {"id": "B", "value_type": "float", "value": [{"device_ser_num": "SN-1", "value": -3}]},
        {"id": "B", "value_type": "float", "value": [{"device_ser_num": "SN-1", "value": 4}]}])"));
    EXPECT_EQ(Value("A"), std::make_pair(true, 2.5F));
    EXPECT_EQ(Value("B"), std::make_pair(true, 4.0F));
    EXPECT_EQ(Value("C"), std::make_pair(false, 0.0F));
}

TEST_F(ToolDefaultValueManagerTest, AnEntryThatDoesNotFitIsSkippedAndTheRestLoads) {
    EXPECT_FALSE(Load(R"([
        {"id": "before", "value_type": "float", "value": [{"device_ser_num": "SN-1", "value": 1}]},
        {"id": "other device", "value_type": "float", "value": [{"device_ser_num": "SN-2", "value": 2}]},
        {"id": "numeric serial", "value_type": "float", "value": [{"device_ser_num": 7, "value": 3}]},
        {"id": "text value", "value_type": "float", "value": [{"device_ser_num": "SN-1", "value": "x"}]},
        {"id": "too large", "value_type": "float", "value": [{"device_ser_num": "SN-1", "value": 1e300}]},
        {"id": "no type", "value": [{"device_ser_num": "SN-1", "value": 5}]},
        {"id": 12, "value_type": "float", "value": [{"device_ser_num": "SN-1", "value": 6}]},
        "not an object",
        {"id": "after", "value_type": "float", "value": [{"device_ser_num": "SN-1", "value": 7}]}])"));
    EXPECT_EQ(Value("before"), std::make_pair(true, 1.0F));
    EXPECT_EQ(Value("after"), std::make_pair(true, 7.0F));
    for (const char* id : {"other device", "numeric serial", "text value", "too large", "no type", "12"}) {
        EXPECT_FALSE(Value(id).first) << id;
    }
}

TEST_F(ToolDefaultValueManagerTest, NoFileOrNoArrayLoadsNothing) {
    EXPECT_FALSE(Load("{\"id\": \"A\"}"));
    ToolDefaultValueManager::ShutDown();
    EXPECT_FALSE(Load("[{\"id\": \"A\",]"));
    ToolDefaultValueManager::ShutDown();
    EXPECT_TRUE(Load("[]"));
    ToolDefaultValueManager::ShutDown();

    ToolDefaultValueManager::InitDeviceSerNumAndFilePath("SN-1", "");
    ToolDefaultValueManager::StartUp();
    EXPECT_FALSE(ToolDefaultValueManager::Instance().LoadDefaultValuesFromFile());
    ToolDefaultValueManager::ShutDown();
    ToolDefaultValueManager::InitDeviceSerNumAndFilePath("SN-1", folder_.Path() + "/missing.json");
    ToolDefaultValueManager::StartUp();
    EXPECT_FALSE(ToolDefaultValueManager::Instance().LoadDefaultValuesFromFile());
}

}  // namespace
}  // namespace Quorvane::tools
