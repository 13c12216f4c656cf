#include "Quorvane/project/ModificationManager.h"

#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>

namespace Quorvane::project {
namespace {

using job::testing::DataFolderScope;
using job::testing::FileText;
using job::testing::PutFile;
using tools::ToolJobAccess;
using tools::testing::MakeTestTool;
using tools::testing::TestTool;

Json::Value HistoryEntry(const std::string& version, int classify, int type) {
    Json::Value tool(Json::objectValue);
    tool["EToolClassify"] = classify;
    tool["ToolType"] = type;
    Json::Value entry(Json::objectValue);
    entry["version"] = version;
    entry["tool_list"].append(tool);
    return entry;
}

// Both modules on a fresh data folder; ends with them shut down, also when a
// check stops the test.
class ModificationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ModificationManager::StartUp();
        VersionModification::StartUp();
    }
    void TearDown() override {
        VersionModification::ShutDown();
        if (ModificationManager::IsStartedUp()) {
            ModificationManager::ShutDown();
        }
    }
    static ModificationManager& Manager() { return ModificationManager::Instance(); }
    // What the project does when it reads a file of that version.
    static void ReadProjectOfVersion(const std::string& version) {
        Manager().Init();
        Manager().SetProjectVersion(version);
        VersionModification::Instance().MoveModificationToJson();
    }

    tools::testing::ToolModulesScope modules_;
    DataFolderScope data_;
};

TEST(VersionOrderTest, VersionsCompareByTheValueOfTheirParts) {
    struct Case {
        const char* first;
        const char* second;
        int order;
    };
    const Case cases[] = {
        {"2.10", "2.6", 1},        {"2.6.0.1", "2.6.0.1", 0}, {"", "0.0.0.0", -1}, {"0.0.0.0", "2.6.0.1", -1},
        {"2.6", "2.6.0", -1},      {"2.06", "2.6", 0},        {"10.0", "9.9.9", 1}, {"2.6b", "2.6a", 1},
        {"99999999999999999999.1", "99999999999999999998.9", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModificationManager::CompareVersions(c.first, c.second), c.order) << c.first << " / " << c.second;
        EXPECT_EQ(ModificationManager::CompareVersions(c.second, c.first), -c.order) << c.second << " / " << c.first;
    }
}

TEST_F(ModificationManagerTest, ToolsOfAChangedKindKeepTheirBuiltInSettingsWhileTheManagerRuns) {
    auto source = MakeTestTool();
    source->GetScriptParameters()[3] =
        parameter::ParameterFactory::CreateParameterFromType(parameter::Parameter::StringScript);
    Json::Value stored;
    source->ConvertToJsonValue(stored);

    Manager().Init();
    Manager().MergeModificationToJson(HistoryEntry(GetVersion(), tools::Tool::ClassifyProfile, TestTool::kToolType));
    Manager().SetProjectVersion("1.0");
    EXPECT_TRUE(ToolJobAccess::IsToolKindModified(tools::Tool::ClassifyProfile, TestTool::kToolType));
    auto changed = MakeTestTool();
    ASSERT_TRUE(changed->ConvertFromJsonValue(stored));
    EXPECT_EQ(changed->GetState(), 0);
    EXPECT_TRUE(changed->GetScriptParameters().empty());

    ModificationManager::ShutDown();
    EXPECT_FALSE(ToolJobAccess::IsToolKindModified(tools::Tool::ClassifyProfile, TestTool::kToolType));
    auto read = MakeTestTool();
    ASSERT_TRUE(read->ConvertFromJsonValue(stored));
    EXPECT_EQ(read->GetState(), 1);
    EXPECT_EQ(read->GetScriptParameters().count(3), 1U);
}

TEST_F(ModificationManagerTest, AProjectOfTheProgramsOwnVersionMergesAndWritesNothing) {
    ReadProjectOfVersion(GetVersion());
    EXPECT_FALSE(std::filesystem::exists(data_.Vek("HistoryVersion.json")));
    EXPECT_FALSE(Manager().GetToolModifiedState(0, 0));
}

TEST_F(ModificationManagerTest, AProjectWithoutVersionGetsTheBuiltInChangesWrittenOnce) {
    ReadProjectOfVersion("");
    const std::string written = FileText(data_.Vek("HistoryVersion.json"));
    EXPECT_EQ(written, R"({"version_list":[{"tool_list":[{"EToolClassify":0,"ToolType":0},)"
                       R"({"EToolClassify":0,"ToolType":0}],"version":"0.0.0.0"}]})");
    EXPECT_TRUE(Manager().GetToolModifiedState(0, 0));
    EXPECT_FALSE(Manager().GetToolModifiedState(0, 1));

    ReadProjectOfVersion("1.0");  // "0.0.0.0" is in the file now: not merged again
    EXPECT_EQ(FileText(data_.Vek("HistoryVersion.json")), written);
}

TEST_F(ModificationManagerTest, OnlyChangesAfterTheOlderAndUpToTheNewerVersionCount) {
    struct Case {
        const char* project;
        const char* entry;
        bool modified;
    };
    const std::string program = GetVersion();  // "2.6.0.1"
    const Case cases[] = {
        {"2.5", "2.5", false},       {"2.5", "2.6.0.1", true},   {"2.5", "2.6.0.2", false},
        {"2.10", "2.6.0.1", false},  {"2.10", "2.9", true},      {"2.10", "2.10", true},
        {"2.6.0.0", "2.6", false},   {"2.6", "2.6.0", true},      {"2.6.0.1", "2.6.0.1", false},
    };
    for (const auto& c : cases) {
        Manager().Init();
        Manager().MergeModificationToJson(HistoryEntry(c.entry, 2, 7));
        Manager().SetProjectVersion(c.project);
        EXPECT_EQ(Manager().GetToolModifiedState(2, 7), c.modified) << c.project << " with a change in " << c.entry;
        EXPECT_FALSE(Manager().GetToolModifiedState(2, 8));
    }
}

TEST_F(ModificationManagerTest, AnUnreadableHistoryIsKeptAsideAndNeverWrittenOver) {
    const char* bad[] = {"{\"version_list\": [", "[1, 2]", "{\"version_list\": 5}"};
    for (const char* text : bad) {
        PutFile(data_.Vek("HistoryVersion.json"), text);
        ReadProjectOfVersion("");
        EXPECT_TRUE(Manager().GetToolModifiedState(0, 0)) << text;
        const std::string aside = data_.Vek("HistoryVersion.json.refused");
        EXPECT_EQ(FileText(aside), text);
        EXPECT_NE(FileText(data_.Vek("HistoryVersion.json")).find("0.0.0.0"), std::string::npos);
        std::filesystem::remove(aside);
    }
}

TEST_F(ModificationManagerTest, OddEntriesOfAReadableHistoryAreSkipped) {
    PutFile(data_.Vek("HistoryVersion.json"),
            R"({"version_list":[5,{"version":{"a":1},"tool_list":[]},{"version":"2.0","tool_list":7},)"
            R"({"version":"2.1","tool_list":[3,{"EToolClassify":"1","ToolType":2},{"EToolClassify":1,"ToolType":2}]}]})");
    Manager().Init();
    Manager().SetProjectVersion("1.0");
    EXPECT_TRUE(Manager().SearchFileContent("2.0"));
    EXPECT_FALSE(Manager().SearchFileContent("2.5"));
    EXPECT_TRUE(Manager().GetToolModifiedState(1, 2));
    EXPECT_FALSE(Manager().GetToolModifiedState(0, 0));
}

}  // namespace
}  // namespace Quorvane::project
