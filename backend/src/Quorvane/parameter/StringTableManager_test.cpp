#include "Quorvane/parameter/StringTableManager.h"

#include "Quorvane/parameter/HString.h"
#include "Quorvane/parameter/ParameterTestSupport.h"
#include "Quorvane/parameter/StringTable.h"
#include "common/runtime/FileSystem.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <fstream>

namespace {

using namespace Quorvane::localization;
using Quorvane::testing::FileSizeLimit;
using Quorvane::testing::LocalizationScope;
using Quorvane::testing::ReadWholeFile;
using Quorvane::testing::TestFolder;
namespace filesystem = Quorvane::utility::filesystem;

constexpr Language kTableDefault = StringTable::DEFAULT_LANGUAGE;

// Writes a localisation file below a fresh working folder, then starts the
// manager on it.
class LocalizationFile : public ::testing::Test {
protected:
    void SetUp() override { filesystem::SetWorkingDirectory(folder_.Path()); }
    void TearDown() override {
        if (StringTableManager::IsStartedUp()) {
            StringTableManager::ShutDown();
        }
        filesystem::SetWorkingDirectory("");
    }
    void Write(const std::string& content) {
        ASSERT_TRUE(filesystem::MakeDirectoryHierarchy(folder_ / "Data/Localization"));
        std::ofstream(StringTableManager::GetLocalizationFilePath()) << content;
    }
    StringTableManager& Start() {
        StringTableManager::StartUp();
        return StringTableManager::Instance();
    }

    TestFolder folder_;
};

TEST_F(LocalizationFile, MissingFileStartsWithoutTables) {
    auto& manager = Start();
    EXPECT_FALSE(manager.ParseFromFile());
    EXPECT_EQ(manager.GetActiveLanguage(), kTableDefault);
    HString handle("Offset");
    EXPECT_EQ(handle.GetValue(), "Offset");
    EXPECT_TRUE(manager.GetTable(0)->Contains("Offset"));
}

TEST_F(LocalizationFile, ReadsLanguagesTablesAndActiveLanguage) {
    Write(R"({"active_language":7,"languages":[
        {"index":0,"value":[
            {"language":7,"localize_data":[{"identify":"Width","value":{"string":"Breite","num_parameters":0,"parameter_offsets":[]}}]},
            {"language":183,"localize_data":[
                {"identify":"Width","value":{"string":"Width","num_parameters":0,"parameter_offsets":[]}},
                {"identify":"Height","value":{"string":"Height","num_parameters":0,"parameter_offsets":[]}}]}]},
        {"index":3,"value":[{"language":183,"localize_data":[{"identify":"Only3","value":{"string":"three","num_parameters":0}}]}]}]})");
    auto& manager = Start();
    EXPECT_EQ(manager.GetActiveLanguage(), Language{7});
    EXPECT_EQ(HString("Width").GetValue(), "Breite");
    EXPECT_EQ(HString("Height").GetValue(), "Height");
    EXPECT_EQ(HString("Only3", 3).GetValue(), "three");
    EXPECT_EQ(manager.GetTable(0)->GetString("Only3", kTableDefault), "Only3");
}

TEST_F(LocalizationFile, BrokenInputIsReportedNeverFatal) {
    const std::string tableZero =
        R"({"index":0,"value":[{"language":183,"localize_data":[{"identify":"a","value":{"string":"A","num_parameters":0}}]}]})";
    struct Case {
        const char* name;
        std::string content;
        bool parsed;
        bool tableZeroEntered;
        Language active;
    };
    const Case cases[] = {
        {"not JSON", "{\"active_language\":", false, false, kTableDefault},
        {"not an object", "[1,2]", false, false, kTableDefault},
        {"nested too deep", std::string(20000, '[') + std::string(20000, ']'), false, false, kTableDefault},
        {"no active language", R"({"languages":[]})", true, false, Language{0}},
        {"active language outside the list", R"({"active_language":900,"languages":[)" + tableZero + "]}",
         true, true, kTableDefault},
        {"active language beyond 64 bits", R"({"active_language":1e19,"languages":[)" + tableZero + "]}", true,
         true, kTableDefault},
        {"second table not a list",
         R"({"active_language":2,"languages":[)" + tableZero + R"(,{"index":1,"value":5}]})", false, true,
         Language{2}},
        {"index of the wrong type", R"({"languages":[{"index":"zero","value":[]}]})", false, false,
         Language{0}},
        {"offsets beyond the text",
         R"({"languages":[{"index":0,"value":[{"language":183,"localize_data":[{"identify":"a","value":{"string":"a","num_parameters":1,"parameter_offsets":[{"param_id":0,"location":9}]}}]}]}]})",
         false, false, Language{0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.content);
        auto& manager = Start();
        EXPECT_EQ(manager.GetActiveLanguage(), c.active);
        EXPECT_EQ(manager.GetTable(0)->GetString("a", kTableDefault), c.tableZeroEntered ? "A" : "a");
        StringTableManager::ShutDown();
        auto& again = Start();
        for (std::uint32_t table = 0; table < 2; ++table) {
            again.RemoveTable(table);
        }
        EXPECT_EQ(again.ParseFromFile(), c.parsed);
        StringTableManager::ShutDown();
    }
}

TEST_F(LocalizationFile, SaveAndParseRoundTrip) {
    ASSERT_TRUE(filesystem::MakeDirectoryHierarchy(folder_ / "Data/Localization"));
    {
        auto& manager = Start();
        auto table = manager.GetTable(0);
        table->SetString("Angle {0}", kTableDefault, "Angle {0}");
        table->SetString("Angle {0}", Language{4}, "Winkel {0} Grad");
        manager.GetTable(2)->SetString("x", kTableDefault, "y");
        manager.GetTable(5)->SetString("gone", kTableDefault, "gone");
        manager.GetTable(5)->RemoveString("gone");
        manager.SetActiveLanguage(Language{4});
        ASSERT_TRUE(manager.SaveToFile());
        StringTableManager::ShutDown();
    }
    auto& reread = Start();
    EXPECT_EQ(reread.GetActiveLanguage(), Language{4});
    auto data = reread.GetTable(0)->GetStringData("Angle {0}", Language{4}, false);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetString(), "Winkel  Grad");
    EXPECT_EQ(data->GetParameterCount(), 1u);
    EXPECT_EQ(data->GetParamOffsets()[0]->location, 7u);
    EXPECT_EQ(reread.GetTable(0)->GetString("Angle {0}", kTableDefault), "Angle ");
    EXPECT_EQ(reread.GetTable(2)->GetString("x", kTableDefault), "y");
    HString angle("Angle {0}");
    angle.SetParameter(0, "30");
    EXPECT_EQ(angle.GetValue(), "Winkel 30 Grad");

    const std::string saved = ReadWholeFile(StringTableManager::GetLocalizationFilePath());
    EXPECT_NE(saved.find(R"({"index":5,"value":[]})"), std::string::npos) << saved;
    EXPECT_EQ(saved.find('\n'), std::string::npos) << "one line";
}

TEST_F(LocalizationFile, SaveWithoutTablesWritesTheActiveLanguageOnly) {
    ASSERT_TRUE(filesystem::MakeDirectoryHierarchy(folder_ / "Data/Localization"));
    ASSERT_TRUE(Start().SaveToFile());
    EXPECT_EQ(ReadWholeFile(StringTableManager::GetLocalizationFilePath()), R"({"active_language":183})");
}

// A save that fails half way leaves the previous file as it was and no
// temporary file beside it.
TEST_F(LocalizationFile, FailedSaveKeepsThePreviousFile) {
    Write(R"({"active_language":183})");
    auto& manager = Start();
    manager.GetTable(0)->SetString("long", kTableDefault, std::string(4096, 'x'));
    {
        FileSizeLimit limit(64);
        EXPECT_FALSE(manager.SaveToFile());
    }
    EXPECT_EQ(ReadWholeFile(StringTableManager::GetLocalizationFilePath()), R"({"active_language":183})");
    std::vector<std::string> files;
    filesystem::ListFilesInDirectory(folder_ / "Data/Localization", files);
    EXPECT_EQ(files.size(), 1u);

    filesystem::SetWorkingDirectory(folder_ / "missing");
    EXPECT_FALSE(manager.SaveToFile());
}

TEST(StringTableReading, LanguageNumbersOutOfRangeAreRefused) {
    for (const char* language : {"1e19", "18446744073709551615", "-1", "2.5"}) {
        Json::Value value;
        ASSERT_TRUE(Quorvane::utility::ParseJsonText(
            std::string(R"([{"language":)") + language + R"(,"localize_data":[]}])", value));
        EXPECT_FALSE(StringTable::Create()->ConvertFromJsonValue(value)) << language;
    }
}

}  // namespace
