/*
 * Tests the project records on real files in a data folder of their own. Most tests write a
 * project file, save it under a number and compare the listed numbers, the active number and the
 * file contents with what they expect. Restart makes the module read the folder again, which is
 * how files put there by hand become known to it.
 */
#include "Quorvane/project/ProjectRecord.h"

#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/project/StoreFiles.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

namespace Quorvane {
namespace {

using job::testing::DataFolderScope;
using job::testing::FileText;
using job::testing::PutFile;

// The marker makes the contents differ, so a file shows which save it came from: 4 gives
// {"name":"project 4"}.
std::string ProjectText(int marker) { return "{\"name\":\"project " + std::to_string(marker) + "\"}"; }

class ProjectRecordTest : public ::testing::Test {
protected:
    void SetUp() override { ProjectRecord::StartUp(); }
    void TearDown() override {
        // Takes out a writer that a test has installed, so that it does not fail the writes of the
        // next test.
        project::StoreFiles::SetWriter(nullptr);
        if (ProjectRecord::IsStartedUp()) {
            ProjectRecord::ShutDown();
        }
    }
    static ProjectRecord& Records() { return ProjectRecord::Instance(); }
    // The folder is scanned only in OnStartUp, so changes made behind the module's back need this
    // to show.
    static void Restart() {
        ProjectRecord::ShutDown();
        ProjectRecord::StartUp();
    }
    // Reads the numbers through the JSON output and, on the way, checks that the active number
    // there agrees with the getter.
    static std::vector<std::uint64_t> Listed() {
        Json::Value value;
        EXPECT_TRUE(Records().ConvertToJsonValue(value));
        std::vector<std::uint64_t> numbers;
        for (const auto& number : value["project_record"]) {
            numbers.push_back(number.asUInt64());
        }
        EXPECT_EQ(value["active_pro_record_index"].asUInt64(), Records().GetActiveRecord());
        return numbers;
    }
    // Saves the project under that number with its own content.
    void SaveAs(std::uint64_t number) {
        // The project file is given the number's own text first, so the record made from it
        // differs from the others.
        PutFile(data_.Vek("Project.json"), ProjectText(static_cast<int>(number)));
        ASSERT_TRUE(Records().Record(number));
    }

    // Built before SetUp and destroyed after TearDown, so the folder is there whenever the module
    // runs.
    DataFolderScope data_;
};

TEST_F(ProjectRecordTest, SavingRecordsOneToSixKeepsTheLastFiveAndFindsTheActiveOneAfterARestart) {
    for (std::uint64_t number = 1; number <= 6; ++number) {
        SaveAs(number);
    }
    EXPECT_EQ(Listed(), (std::vector<std::uint64_t>{2, 3, 4, 5, 6}));
    EXPECT_FALSE(std::filesystem::exists(data_.Vek("Project_1.json")));
    EXPECT_EQ(FileText(data_.Vek("Project_4.json")), ProjectText(4));
    EXPECT_EQ(Records().GetActiveRecord(), 6U);

    Restart();
    EXPECT_EQ(Listed(), (std::vector<std::uint64_t>{2, 3, 4, 5, 6}));
    // The active number is not stored: it is found again because Project.json and Project_6.json
    // hold the same text.
    EXPECT_EQ(Records().GetActiveRecord(), 6U);
    PutFile(data_.Vek("Project.json"), "{\"changed\":1}");
    Restart();
    // No record holds the changed text, so the active number is 0.
    EXPECT_EQ(Records().GetActiveRecord(), 0U);
}

TEST_F(ProjectRecordTest, EachSaveDeletesOneRecordWhenMoreThanFiveAreKept) {
    // Eight records already on disk at start are all listed.
    for (int number = 1; number <= 8; ++number) {
        PutFile(data_.Vek("Project_" + std::to_string(number) + ".json"), ProjectText(number));
    }
    // A text that none of the eight records holds.
    PutFile(data_.Vek("Project.json"), ProjectText(20));
    Restart();
    EXPECT_EQ(Listed(), (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Nine are then kept, well above the limit of five, yet only the smallest goes. The list
    // shrinks by one per save and is not cut down to five at once.
    SaveAs(9);
    EXPECT_EQ(Listed(), (std::vector<std::uint64_t>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(std::filesystem::exists(data_.Vek("Project_1.json")));
    EXPECT_TRUE(std::filesystem::exists(data_.Vek("Project_2.json")));
    SaveAs(10);
    EXPECT_EQ(Listed(), (std::vector<std::uint64_t>{3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(ProjectRecordTest, WithoutRecordsTheListIsAnEmptyArray) {
    Json::Value value;
    ASSERT_TRUE(Records().ConvertToJsonValue(value));
    ASSERT_TRUE(value.isMember("project_record"));
    EXPECT_TRUE(value["project_record"].isArray());
    EXPECT_EQ(value["project_record"].size(), 0U);
    EXPECT_EQ(value["active_pro_record_index"].asUInt64(), 0U);
}

TEST_F(ProjectRecordTest, TheRecordJustWrittenIsNeverTheOneThatGoes) {
    for (std::uint64_t number = 2; number <= 6; ++number) {
        SaveAs(number);
    }
    // The sixth record is also the smallest. It is passed over and 2 goes in its place.
    SaveAs(1);
    EXPECT_EQ(Listed(), (std::vector<std::uint64_t>{1, 3, 4, 5, 6}));
    EXPECT_EQ(FileText(data_.Vek("Project_1.json")), ProjectText(1));
    EXPECT_EQ(Records().GetActiveRecord(), 1U);
}

TEST_F(ProjectRecordTest, SavingANumberAgainReplacesItsContent) {
    SaveAs(3);
    PutFile(data_.Vek("Project.json"), ProjectText(30));
    ASSERT_TRUE(Records().Record(3));
    // The number is already in the set, so the count stays at one and no record is removed.
    EXPECT_EQ(Listed(), std::vector<std::uint64_t>{3});
    EXPECT_EQ(FileText(data_.Vek("Project_3.json")), ProjectText(30));
}

TEST_F(ProjectRecordTest, LoadCopiesAKeptRecordOverTheProjectFile) {
    SaveAs(4);
    SaveAs(5);
    // The project file holds the text of record 5 at this point, so the load really has to replace
    // it.
    ASSERT_TRUE(Records().Load(4));
    EXPECT_EQ(FileText(data_.Vek("Project.json")), FileText(data_.Vek("Project_4.json")));
    EXPECT_EQ(Records().GetActiveRecord(), 4U);

    // 7 was never saved; the call fails before it touches a file, and 4 stays active.
    EXPECT_FALSE(Records().Load(7));
    EXPECT_EQ(Records().GetActiveRecord(), 4U);
}

TEST_F(ProjectRecordTest, ADamagedRecordNeverReplacesTheProjectFile) {
    SaveAs(2);
    SaveAs(3);
    // Three kinds of damage: no text, JSON that breaks off, and valid JSON that is no object.
    const std::string damaged[] = {"", "{\"name\":\"pro", "[1]"};
    for (const auto& text : damaged) {
        PutFile(data_.Vek("Project_2.json"), text);
        EXPECT_FALSE(Records().Load(2)) << text;
        EXPECT_EQ(FileText(data_.Vek("Project.json")), ProjectText(3)) << text;
        EXPECT_EQ(Records().GetActiveRecord(), 3U) << text;
    }
}

TEST_F(ProjectRecordTest, FailedCopiesChangeNothing) {
    EXPECT_FALSE(Records().Record(1)) << "no project file";
    EXPECT_TRUE(Listed().empty());

    SaveAs(1);
    // Refuses every write while reading goes on working, so both calls below fail at the copy
    // itself.
    project::StoreFiles::SetWriter([](const std::string&, const std::string&, std::string* error) {
        *error = "disk full";
        return false;
    });
    // Written by the test helper, which the failing writer does not affect, as the last check
    // confirms.
    PutFile(data_.Vek("Project.json"), ProjectText(2));
    EXPECT_FALSE(Records().Record(2));
    EXPECT_FALSE(Records().Load(1));
    EXPECT_EQ(Listed(), std::vector<std::uint64_t>{1});
    EXPECT_EQ(Records().GetActiveRecord(), 1U);
    EXPECT_EQ(FileText(data_.Vek("Project.json")), ProjectText(2));
}

TEST_F(ProjectRecordTest, ANumberAfterProjectUnderscoreNamesARecordWhateverFollows) {
    PutFile(data_.Vek("Project.json"), ProjectText(1));
    // File names with the number expected of them, or nullopt where they name no record. "08"
    // reads as 8, the largest 64-bit number is still taken, the run of nines is beyond it, and the
    // lower-case name misses the prefix.
    const struct {
        const char* name;
        std::optional<std::uint64_t> record;
    } cases[] = {
        {"Project_12.txt", 12},
        {"Project_7_old.json", 7},
        {"Project_08.json", 8},
        {"Project_5.json.refused", 5},
        {"Project_18446744073709551615.json", 18446744073709551615ULL},
        {"Project_.json", std::nullopt},
        {"Project_abc.json", std::nullopt},
        {"Project_-3.json", std::nullopt},
        {"Project_99999999999999999999.json", std::nullopt},
        {"Project.json.refused", std::nullopt},
        {"project_4.json", std::nullopt},
    };
    std::vector<std::uint64_t> expected;
    for (const auto& c : cases) {
        // Record 8 gets a different text, so it is listed without being equal to the project file.
        // Names that are no record get the matching text, so one accepted by mistake could not go
        // unnoticed in the list.
        PutFile(data_.Vek(c.name), c.record == 8u ? "{}" : ProjectText(1));
        if (c.record) {
            expected.push_back(*c.record);
        }
    }
    // A folder with a fitting name must stay off the list, so 9 is not among the expected numbers.
    std::filesystem::create_directory(data_.Vek("Project_9.json"));
    // The cases are not in ascending order, but the listed numbers are.
    std::sort(expected.begin(), expected.end());
    Restart();
    EXPECT_EQ(Listed(), expected);
    // Of the records equal to the project file the highest is active.
    EXPECT_EQ(Records().GetActiveRecord(), 18446744073709551615ULL);
}

}  // namespace
}  // namespace Quorvane
