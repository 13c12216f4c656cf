/*
 * Tests the defaults loader against real JSON files written to a test folder. The fixture's Load
 * writes the text, stores the serial number and path, starts the module and returns the outcome of
 * a load, after which Value reads single results from the running instance. Since the module and
 * its settings are process-wide, a test that calls Load more than once shuts the module down in
 * between, and TearDown cleans up after the last one.
 */
#include "Quorvane/Tools/framework/ToolDefaultValueManager.h"

#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

namespace Quorvane::tools {
namespace {

class ToolDefaultValueManagerTest : public ::testing::Test {
protected:
    // Shuts down only a module that is still running, because some tests end with it started and
    // others have already stopped it. The settings are then overwritten, as they would otherwise
    // outlive the test and point into its folder.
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
        // The settings must be in place before StartUp, because the start-up load reads them.
        ToolDefaultValueManager::InitDeviceSerNumAndFilePath(serialNumber, path);
        ToolDefaultValueManager::StartUp();
        // OnStartUp discards its result, so the load is run again to obtain it. The repeat does
        // not change the table, as the same entries are written over themselves.
        return ToolDefaultValueManager::Instance().LoadDefaultValuesFromFile();
    }

    static std::pair<bool, float> Value(const std::string& id) {
        return ToolDefaultValueManager::Instance().GetFloatValueById(id);
    }

    Quorvane::testing::TestFolder folder_;
};

// For "A" the SN-2 item is passed over and 2.5 replaces 1.5 within one entry. For "B" the two
// entries each give a value, and the second overwrites -3 with 4 in the table. The numbers are
// exact in binary, so comparing floats for equality is sound.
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

// The first entry that does not fit ends the load: those before it stay,
// those after it are not read.
TEST_F(ToolDefaultValueManagerTest, AnEntryThatDoesNotFitEndsTheLoad) {
    // Each entry breaks one condition of EntryValue. The two cases with a bad item before the
    // match do hold a good SN-1 value of 3, which shows that the items ahead of the match are
    // checked as well.
    const struct {
        const char* what;
        const char* entry;
    } cases[] = {
        {"other device",
         R"({"id": "bad", "value_type": "float", "value": [{"device_ser_num": "SN-2", "value": 2}]})"},
        {"numeric serial before the match",
         R"({"id": "bad", "value_type": "float", "value": [{"device_ser_num": 7, "value": 3},
                                                           {"device_ser_num": "SN-1", "value": 3}]})"},
        {"item before the match without a value",
         R"({"id": "bad", "value_type": "float", "value": [{"device_ser_num": "SN-2"},
                                                           {"device_ser_num": "SN-1", "value": 3}]})"},
        {"text value",
         R"({"id": "bad", "value_type": "float", "value": [{"device_ser_num": "SN-1", "value": "x"}]})"},
        {"too large",
         R"({"id": "bad", "value_type": "float", "value": [{"device_ser_num": "SN-1", "value": 1e300}]})"},
        {"no type", R"({"id": "bad", "value": [{"device_ser_num": "SN-1", "value": 5}]})"},
        {"numeric id",
         R"({"id": 12, "value_type": "float", "value": [{"device_ser_num": "SN-1", "value": 6}]})"},
        {"not an object", R"("not an object")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Load(std::string(R"([
            {"id": "before", "value_type": "float", "value": [{"device_ser_num": "SN-1", "value": 1}]},)") +
                          c.entry + R"(,
            {"id": "after", "value_type": "float", "value": [{"device_ser_num": "SN-1", "value": 7}]}])"));
        EXPECT_EQ(Value("before"), std::make_pair(true, 1.0F));
        EXPECT_FALSE(Value("after").first);
        EXPECT_FALSE(Value("bad").first);
        // Looks for the numeric id 12 in its text form, to show that it was not converted and
        // stored.
        EXPECT_FALSE(Value("12").first);
        // Stops the module so that the next case's Load can start it again.
        ToolDefaultValueManager::ShutDown();
    }
}

// Items after the first match are not checked: one without a serial number is
// passed over.
TEST_F(ToolDefaultValueManagerTest, ItemsAfterTheFirstMatchNeedNoSerialNumber) {
    // The search for a match ends at the 1.5 item, and the pass that reads the values skips the
    // item without a serial number, so its 9 is not taken.
    EXPECT_TRUE(
        Load(R"([{"id": "A", "value_type": "float", "value": [{"device_ser_num": "SN-1", "value": 1.5},
                                                                     {"value": 9}]}])"));
    EXPECT_EQ(Value("A"), std::make_pair(true, 1.5F));
}

TEST_F(ToolDefaultValueManagerTest, NoFileOrNoArrayLoadsNothing) {
    // Valid JSON, but with an object at the top instead of an array.
    EXPECT_FALSE(Load("{\"id\": \"A\"}"));
    ToolDefaultValueManager::ShutDown();
    EXPECT_FALSE(Load("[{\"id\": \"A\",]"));
    ToolDefaultValueManager::ShutDown();
    // An empty array has no entry that could fail, so the load succeeds with nothing stored.
    EXPECT_TRUE(Load("[]"));
    ToolDefaultValueManager::ShutDown();

    // The last two cases set up the module by hand, because Load would first write a file.
    ToolDefaultValueManager::InitDeviceSerNumAndFilePath("SN-1", "");
    ToolDefaultValueManager::StartUp();
    EXPECT_FALSE(ToolDefaultValueManager::Instance().LoadDefaultValuesFromFile());
    ToolDefaultValueManager::ShutDown();
    // Nothing was written under this name, so the load ends at the file check. The module is left
    // running for TearDown to stop.
    ToolDefaultValueManager::InitDeviceSerNumAndFilePath("SN-1", folder_.Path() + "/missing.json");
    ToolDefaultValueManager::StartUp();
    EXPECT_FALSE(ToolDefaultValueManager::Instance().LoadDefaultValuesFromFile());
}

}  // namespace
}  // namespace Quorvane::tools
