/*
 * Checks saving, opening, refusing and exporting a project against real files in a test data
 * folder. Each test works through the running AppProject that the fixture's scope provides, edits
 * the saved JSON or the members, and then compares files, job GUIDs and flags. A restart of the
 * scope separates what was stored on disk from what was merely in memory. Failing writes are
 * produced through the replaceable writer of StoreFiles, which the fixture resets after each test.
 */
#include "Quorvane/project/AppProject.h"

#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/camera/MultiDataMergerManager.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ModificationManager.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/project/StoreFiles.h"
#include "Quorvane/recon/ProfilePreProcessManager.h"
#include "Quorvane/scan/ScanManager.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <set>

namespace Quorvane::project {
namespace {

using job::testing::FileText;
using job::testing::PutFile;
using tools::testing::MakeTestTool;

// Every job GUID with the run-time GUIDs of its tools.
std::map<std::string, std::set<std::string>> JobAndToolGuids() {
    std::map<std::string, std::set<std::string>> guids;
    for (const auto& [guid, entry] : job::JobManager::Instance().GetJobs()) {
        // The subscript makes the entry even when the job has no tools, so such a job still counts
        // in a comparison.
        auto& tools = guids[guid];
        for (const auto& tool : entry.second->GetTools()) {
            tools.insert(tool.first);
        }
    }
    return guids;
}

Json::Value ParsedFile(const std::string& path) {
    Json::Value value;
    // A failed parse is reported with the path but does not stop the test; the caller then goes on
    // with whatever value is left.
    EXPECT_TRUE(utility::ParseJsonFileText(FileText(path), value)) << path;
    return value;
}

class AppProjectTest : public ::testing::Test {
protected:
    // The writer is set through a static call and would outlast the test that replaced it, so a
    // failing writer must not reach the next test.
    void TearDown() override { StoreFiles::SetWriter(nullptr); }
    static AppProject& Project() { return AppProject::Instance(); }
    std::string ProjectPath() const { return scope_.Data().Vek("Project.json"); }
    // A default job with two tools, saved.
    void SaveJobWithTools() {
        // Asking for the default job also makes it when there is none. The assertions here leave
        // just this helper when they fail; the calling test carries on.
        const auto job = job::JobManager::Instance().GetDefaultJob();
        ASSERT_TRUE(job);
        ASSERT_TRUE(job->AppendTool(MakeTestTool()));
        ASSERT_TRUE(job->AppendTool(MakeTestTool()));
        ASSERT_TRUE(Project().SaveProjectWithDefaultPath());
    }

    job::testing::ProjectScope scope_;
};

TEST_F(AppProjectTest, NothingIsWrittenBeforeTheFirstSave) {
    EXPECT_EQ(Project().default_project_path, ProjectPath());
    // False because there is no file, not because one was refused. The empty folder at the end
    // shows that neither a default project nor a file kept aside was written.
    EXPECT_FALSE(Project().OpenProjectWithDefaultPath());
    EXPECT_TRUE(Project().InitProject());
    EXPECT_TRUE(Project().UpdateProject());
    EXPECT_TRUE(Project().is_save_job);
    // The single job was made in memory by the lookups of InitProject and UpdateProject; making it
    // neither saves the project nor clears the saved flag.
    EXPECT_EQ(job::JobManager::Instance().GetJobs().size(), 1U);
    EXPECT_TRUE(std::filesystem::is_empty(scope_.Data().Vek("")));
}

TEST_F(AppProjectTest, TheProjectStartsAndStopsTheManagersOfItsPieces) {
    // Asks seven of the managers that OnStartUp starts, always in the same order, so a mismatch
    // shows by its position which of them is in the wrong state.
    auto running = [] {
        return std::vector<bool>{scan::ProfilePreProcessManager::IsStartedUp().load(),
                                 scan::MultiDataMergerManager::IsStartedUp().load(),
                                 scan::ScanManager::IsStartedUp().load(),
                                 outpro::ProtocolManager::IsStartedUp().load(),
                                 job::JobManager::IsStartedUp().load(),
                                 ModificationManager::IsStartedUp().load(),
                                 VersionModification::IsStartedUp().load()};
    };
    EXPECT_EQ(running(), std::vector<bool>(7, true));
    AppProject::ShutDown();
    EXPECT_EQ(running(), std::vector<bool>(7, false));
}

TEST_F(AppProjectTest, ASavedFileIsOneLineWithTheKeysOfTheProjectFile) {
    // Set in order to be overwritten: SaveProject stamps the program's version before writing, so
    // the file shows that one and not "1.0".
    Project().version = "1.0";
    // Differs from the default of 10062, so finding it in the file proves that the member was
    // written and not the default.
    Project().sdk_server_data_port = 20062;
    ASSERT_TRUE(Project().SaveProjectWithDefaultPath());
    const std::string text = FileText(ProjectPath());
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const Json::Value file = ParsedFile(ProjectPath());
    // The library returns member names in sorted order, which is why the expected list is
    // alphabetical and not in the order of writing. A key added to WriteState has to be added here
    // as well.
    EXPECT_EQ(file.getMemberNames(),
              (std::vector<std::string>{"data_file", "global_setting", "group_id", "job", "name", "out_pro",
                                        "runing_when_start_up", "sdk_server_setting", "version"}));
    EXPECT_EQ(file["version"].asString(), "2.6.0.1");
    EXPECT_EQ(file["sdk_server_setting"].getMemberNames(),
              (std::vector<std::string>{"data_opt_setting", "enable_sdk_server"}));
    EXPECT_EQ(file["sdk_server_setting"]["data_opt_setting"].getMemberNames(),
              (std::vector<std::string>{"enable_measure_block_data", "enable_scan_data", "sdk_server_ctrl_port",
                                        "sdk_server_data_port", "sdk_server_notify_port"}));
    EXPECT_EQ(file["sdk_server_setting"]["data_opt_setting"]["sdk_server_data_port"].asUInt(), 20062U);
    EXPECT_TRUE(file["out_pro"].isArray());
    // No job was appended in this test: the save itself made the default job and stored it.
    EXPECT_EQ(file["job"]["jobs"].size(), 1U);
}

TEST_F(AppProjectTest, OpenSaveOpenKeepsEveryGuid) {
    SaveJobWithTools();
    const auto saved = JobAndToolGuids();
    const std::string group = Project().group_id;
    // Both flags are false by default, so reading true after the restart shows that they came from
    // the file.
    Project().runing_when_start_up = true;
    Project().enable_sdk_server = true;
    ASSERT_TRUE(Project().SaveProjectWithDefaultPath());

    // After this the GUIDs have to come from the file. The first round checks what a fresh project
    // stores, the second what a project stores that was itself opened and updated.
    scope_.Restart();
    ASSERT_TRUE(Project().OpenProjectWithDefaultPath());
    // Updating rebuilds parts of the job and its tools' order; the comparison after it makes sure
    // that no GUID is replaced along the way.
    ASSERT_TRUE(Project().UpdateProject());
    EXPECT_EQ(JobAndToolGuids(), saved);
    EXPECT_EQ(Project().group_id, group);
    EXPECT_TRUE(Project().runing_when_start_up);
    EXPECT_TRUE(Project().enable_sdk_server);
    ASSERT_TRUE(Project().SaveProjectWithDefaultPath());

    scope_.Restart();
    ASSERT_TRUE(Project().OpenProjectWithDefaultPath());
    EXPECT_EQ(JobAndToolGuids(), saved);
}

TEST_F(AppProjectTest, ASaveInterruptedByAFailingWriterLeavesTheOldFileByteIdentical) {
    SaveJobWithTools();
    const std::string before = FileText(ProjectPath());
    // Changes the content, so that the successful save at the end gives a different file and the
    // final comparison can tell it from the old one.
    Project().runing_when_start_up = true;
    // A writer that gets half of the text out, then fails.
    StoreFiles::SetWriter([](const std::string& path, const std::string& content, std::string* error) {
        // The half text goes to a neighbouring name, as a writer would leave it when it fails
        // before replacing the real file.
        PutFile(path + ".partial", content.substr(0, content.size() / 2));
        *error = "disk full";
        return false;
    });
    EXPECT_FALSE(Project().SaveProjectWithDefaultPath());
    // The flag has to follow the failure, otherwise the changed project would count as saved.
    EXPECT_FALSE(Project().is_save_job);
    EXPECT_EQ(FileText(ProjectPath()), before);

    StoreFiles::SetWriter(nullptr);
    EXPECT_TRUE(Project().SaveProjectWithDefaultPath());
    EXPECT_TRUE(Project().is_save_job);
    EXPECT_NE(FileText(ProjectPath()), before);
}

// A new job with a show name of this many bytes.
std::shared_ptr<job::Job> JobNamed(std::size_t bytes) {
    // The letter used for the name needs no escaping in JSON, so the stored size grows evenly with
    // the number of bytes. The search in the next test depends on that.
    auto job = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
    job->SetShowNameIdentify(std::string(bytes, 'j'));
    return job;
}

// What a save writes, a start opens: the largest job the project still has
// room for is saved and opened again whole; one byte more is refused before
// it is added, and a project that outgrew the limit anyway is not saved.
TEST_F(AppProjectTest, TheProjectNeverGrowsPastWhatTheNextStartOpens) {
    SaveJobWithTools();
    std::size_t fits = 0;
    std::size_t refused = AppProject::MaxProjectBytes();
    // Makes sure the upper bound really is refused; the search below needs one bound that fits and
    // one that does not.
    ASSERT_FALSE(ProjectRoomForJob(*JobNamed(refused)).empty());
    // Halves the gap until the bounds are neighbours, leaving in fits the longest name with room.
    // From 0 and 100 the middle is 50; if that fits, the next is 50 + 50 / 2 = 75. The conditional
    // on the left of the assignment picks the bound that moves.
    while (refused - fits > 1) {
        const std::size_t middle = fits + (refused - fits) / 2;
        (ProjectRoomForJob(*JobNamed(middle)).empty() ? fits : refused) = middle;
    }
    // The job file holds the show name twice.
    ASSERT_GT(fits, AppProject::MaxProjectBytes() / 3);
    EXPECT_NE(ProjectRoomForJob(*JobNamed(fits + 1)).find("a start opens"), std::string::npos);

    job::JobInitOptions options;
    options.matrix_edit_init = true;
    // The estimate behind fits counts the new job's settings generously, so the real project may
    // come out smaller. The test therefore asks that the file is at most the limit, not that it
    // meets it.
    ASSERT_TRUE(job::JobManager::Instance().AppendJob(JobNamed(fits), options).first);
    ASSERT_TRUE(Project().SaveProjectWithDefaultPath());
    const auto saved = JobAndToolGuids();
    EXPECT_LE(std::filesystem::file_size(ProjectPath()), AppProject::MaxProjectBytes());
    scope_.Restart();
    ASSERT_TRUE(Project().OpenProjectWithDefaultPath()) << "the next start opens what was saved";
    EXPECT_EQ(JobAndToolGuids(), saved);

    // Past the check (as an older program could): the save refuses and the
    // file the next start opens stays.
    const std::string before = FileText(ProjectPath());
    // Adding succeeds although there is no room for a second job of this size: AppendJob does not
    // ask for the room itself, so the size check in SaveProject is what keeps the old file.
    ASSERT_TRUE(job::JobManager::Instance().AppendJob(JobNamed(fits), options).first);
    EXPECT_FALSE(Project().SaveProjectWithDefaultPath());
    EXPECT_EQ(FileText(ProjectPath()), before);
}

TEST_F(AppProjectTest, ARefusedFileIsKeptAsideAndNothingOfItIsTakenOver) {
    SaveJobWithTools();
    const Json::Value good = ParsedFile(ProjectPath());
    const auto jobs = JobAndToolGuids();
    // Works on a copy, so each case differs from the good file in a single respect.
    auto without = [&good](const char* key) {
        Json::Value file = good;
        file.removeMember(key);
        return utility::JsonToStdString(file);
    };
    // Sets a flag and a name besides the damage. They are the markers for the checks at the end:
    // if any part of a refused file stayed in memory, the flag would be true or the name
    // "changed".
    auto changed = [&good](const std::function<void(Json::Value&)>& change) {
        Json::Value file = good;
        file["runing_when_start_up"] = true;
        file["name"] = "changed";
        change(file);
        return utility::JsonToStdString(file);
    };
    // The cases stop at different stages. Broken text fails in parsing, missing keys and members
    // of the wrong kind fail in the check before anything is applied, and the empty protocol
    // entry, the unknown job kind and the wrong setting value get as far as ApplyState, so they
    // exercise the roll back.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"cut short", FileText(ProjectPath()).substr(0, 200)},
        {"no object", "[1, 2, 3]"},
        {"without global_setting", without("global_setting")},
        {"without runing_when_start_up", without("runing_when_start_up")},
        {"without sdk_server_setting", without("sdk_server_setting")},
        {"without out_pro", without("out_pro")},
        {"out_pro no list", changed([](Json::Value& file) { file["out_pro"] = 3; })},
        {"protocols without their list",
         changed([](Json::Value& file) { file["out_pro"].append(Json::Value(Json::objectValue)); })},
        {"job of an unknown kind", changed([](Json::Value& file) { file["job"]["jobs"][0]["type"] = 200; })},
        {"jobs no object", changed([](Json::Value& file) { file["job"] = "jobs"; })},
        {"a global setting of the wrong kind",
         changed([](Json::Value& file) { file["global_setting"]["list"][0]["value"]["name"] = 5; })},
    };
    for (const auto& [name, text] : cases) {
        PutFile(ProjectPath(), text);
        EXPECT_FALSE(Project().OpenProjectWithDefaultPath()) << name;
        EXPECT_FALSE(std::filesystem::exists(ProjectPath())) << name;
        EXPECT_EQ(FileText(ProjectPath() + ".refused"), text) << name;
        // Removed so that the next case is compared with its own file and not with the one left by
        // this case.
        std::filesystem::remove(ProjectPath() + ".refused");
        EXPECT_EQ(JobAndToolGuids(), jobs) << name;
        EXPECT_FALSE(Project().runing_when_start_up) << name;
        // The name a project has by default, which the good file was saved with too.
        EXPECT_EQ(Project().name, "Undefined") << name;
    }
}

TEST_F(AppProjectTest, JobsReadBeforeARefusalAreDroppedAlsoWhenThereWereNone) {
    SaveJobWithTools();
    Json::Value file = ParsedFile(ProjectPath());
    // A copy of the valid job with an unknown kind and a GUID of its own, appended after the valid
    // one. The reader thus meets a good job first and fails on the second.
    Json::Value unknown = file["job"]["jobs"][0];
    unknown["type"] = 200;
    unknown["guid"] = "unknown-kind";
    file["job"]["jobs"].append(unknown);
    // Leaves the memory without jobs, so the snapshot has no "job" member and the roll back has to
    // clear the jobs instead of reading old ones.
    scope_.Restart();
    PutFile(ProjectPath(), utility::JsonToStdString(file));
    EXPECT_FALSE(Project().OpenProjectWithDefaultPath());
    EXPECT_TRUE(job::JobManager::Instance().GetJobs().empty());
}

// Ports are read as they come: a missing one reads 0, one that no unsigned
// number holds refuses the file.
TEST_F(AppProjectTest, PortsAreReadAsTheyComeAndAMissingOneIsZero) {
    ASSERT_TRUE(Project().SaveProjectWithDefaultPath());
    Json::Value file = ParsedFile(ProjectPath());
    // Drops "data_opt_setting" altogether, so its flags read false and its ports 0, even though
    // the file saved before held the default ports.
    file["sdk_server_setting"] = Json::Value(Json::objectValue);
    file["sdk_server_setting"]["enable_sdk_server"] = true;
    PutFile(ProjectPath(), utility::JsonToStdString(file));
    ASSERT_TRUE(Project().OpenProjectWithDefaultPath());
    EXPECT_TRUE(Project().enable_sdk_server);
    EXPECT_FALSE(Project().enable_scan_data);
    EXPECT_EQ(Project().sdk_server_ctrl_port, 0U);
    EXPECT_EQ(Project().sdk_server_data_port, 0U);
    EXPECT_EQ(Project().sdk_server_notify_port, 0U);

    // A reference into the file object: the subscript makes the missing member, and the later
    // change through the same name lands in the file as well.
    Json::Value& data = file["sdk_server_setting"]["data_opt_setting"];
    data["sdk_server_ctrl_port"] = 0;
    // Larger than a network port can be, yet accepted, because the reader asks just whether an
    // unsigned number holds the value.
    data["sdk_server_data_port"] = 70000;
    data["sdk_server_notify_port"] = 10070;
    PutFile(ProjectPath(), utility::JsonToStdString(file));
    ASSERT_TRUE(Project().OpenProjectWithDefaultPath());
    EXPECT_EQ(Project().sdk_server_ctrl_port, 0U);
    EXPECT_EQ(Project().sdk_server_data_port, 70000U);
    EXPECT_EQ(Project().sdk_server_notify_port, 10070U);

    // The same digits as the number accepted above, now as text. The library does not turn a text
    // into a number, so the conversion throws and the file is refused.
    data["sdk_server_notify_port"] = "10070";
    PutFile(ProjectPath(), utility::JsonToStdString(file));
    EXPECT_FALSE(Project().OpenProjectWithDefaultPath()) << "a port as text";
}

// The flags and the project's texts are read as the JSON library converts
// them: a number is a flag and a text; a flag given as text refuses the file.
TEST_F(AppProjectTest, FlagsAndTextsAreReadAsTheLibraryConvertsThem) {
    ASSERT_TRUE(Project().SaveProjectWithDefaultPath());
    Json::Value file = ParsedFile(ProjectPath());
    file["runing_when_start_up"] = 1;
    // A number other than zero reads true, fractions included.
    file["sdk_server_setting"]["enable_sdk_server"] = 2.5;
    file["name"] = 7;
    file["data_file"] = true;
    // A missing text reads as an empty one; "group_id" is not among the required keys, so the file
    // is still accepted.
    file.removeMember("group_id");
    PutFile(ProjectPath(), utility::JsonToStdString(file));
    ASSERT_TRUE(Project().OpenProjectWithDefaultPath());
    EXPECT_TRUE(Project().runing_when_start_up);
    EXPECT_TRUE(Project().enable_sdk_server);
    EXPECT_EQ(Project().name, "7");
    EXPECT_EQ(Project().data_file, "true");
    EXPECT_EQ(Project().group_id, "");

    file["runing_when_start_up"] = "yes";
    PutFile(ProjectPath(), utility::JsonToStdString(file));
    EXPECT_FALSE(Project().OpenProjectWithDefaultPath()) << "a flag as text";
}

TEST_F(AppProjectTest, AFileWithoutJobsKeepsTheJobsInMemoryAndProtocolsComeBackAsRead) {
    SaveJobWithTools();
    const auto jobs = JobAndToolGuids();
    Json::Value file = ParsedFile(ProjectPath());
    file.removeMember("job");
    Json::Value set(Json::objectValue);
    // Ties the protocol set to the job that stays in memory. The file itself has no job, so the
    // GUID has to be one the job manager already knows.
    set["run_time_guid"] = jobs.begin()->first;
    Json::Value serial;
    ASSERT_TRUE(utility::ParseJsonText(R"({"protocol_type":1,"list":[{"protocol_sub_type":1,"protocol":)"
                                       R"({"protocol_type":1,"protocol_sub_type":1,"protocol_enable":true,)"
                                       R"("protocol_name":"line","rate":9600}}]})",
                                       serial));
    set["protoclos"].append(serial);
    file["out_pro"] = Json::Value(Json::arrayValue);
    file["out_pro"].append(set);
    PutFile(ProjectPath(), utility::JsonToStdString(file));
    ASSERT_TRUE(Project().OpenProjectWithDefaultPath());
    EXPECT_EQ(JobAndToolGuids(), jobs);
    ASSERT_TRUE(Project().SaveProjectWithDefaultPath());
    // The job's whole set is stored, the protocol read keeping its settings.
    const Json::Value stored = ParsedFile(ProjectPath())["out_pro"];
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["run_time_guid"], set["run_time_guid"]);
    // The file brought one entry, the save writes four: the rest of the job's set was filled in
    // around it. The entry that was read is found at index 1 with its name, enable flag and rate
    // unchanged.
    ASSERT_EQ(stored[0]["protoclos"].size(), 4u);
    const Json::Value& line = stored[0]["protoclos"][1]["list"][0]["protocol"];
    EXPECT_EQ(line["protocol_name"].asString(), "line");
    EXPECT_TRUE(line["protocol_enable"].asBool());
    EXPECT_EQ(line["rate"].asUInt(), 9600u);
}

TEST_F(AppProjectTest, TheDataExportReplacesEveryDeviceIdByItsOwnCode) {
    {
        // Fills the layout directly with three devices of different ids; these are the ids for
        // which the export draws codes.
        auto& settings = APPSettingManager::Instance();
        auto& layout = settings.sensor_layout_;
        layout.main_sensor_id = "11111111";
        layout.assist_sensors["2222"] = {};  // shorter than the codes
        layout.master_existed = true;
        layout.master_device_id = "33333333";
    }
    const std::string settingsText = R"({"main":"11111111","assist":["2222"],"master":"33333333"})";
    PutFile(scope_.Data().Vek("Settings.json"), settingsText);
    PutFile(scope_.Data().Vek("DeviceInfo.json"), R"({"id":"11111111","assist":"2222"})");
    // Neither this name nor the next contains one of the three names the export looks for, so the
    // ids inside have to come out unchanged.
    PutFile(scope_.Data().Vek("Project_3.json"), "11111111");
    PutFile(scope_.Data().Vek("HistoryVersion.json"), "2222");
    ASSERT_TRUE(Project().TraverseDataAllFileAndContent());

    const auto& codes = Project().device_id_codes;
    ASSERT_EQ(codes.size(), 3U);
    std::set<std::string> distinct;
    for (const auto& entry : codes) {
        // One leading zero and seven drawn digits, whatever the length of the id that is replaced.
        EXPECT_EQ(entry.second.size(), 8U);
        EXPECT_EQ(entry.second[0], '0');
        distinct.insert(entry.second);
    }
    // The set drops duplicates, so three entries mean that no two devices share a code.
    EXPECT_EQ(distinct.size(), 3U);
    Json::Value exported;
    ASSERT_TRUE(utility::ParseJsonFileText(*Project().data_content_text, exported));
    // The keys are paths relative to the data folder with forward slashes. In the settings file
    // all three ids are replaced, the four-character one included, although its code is longer.
    EXPECT_EQ(exported["Vek/Settings.json"].asString(), R"({"main":")" + codes.at("11111111") +
                                                            R"(","assist":[")" + codes.at("2222") +
                                                            R"("],"master":")" + codes.at("33333333") + "\"}");
    // Just the main sensor's id is replaced in this file; the assist sensor's id stays as it was,
    // unlike in the settings file.
    EXPECT_EQ(exported["Vek/DeviceInfo.json"].asString(),
              R"({"id":")" + codes.at("11111111") + R"(","assist":"2222"})");
    EXPECT_EQ(exported["Vek/Project_3.json"].asString(), "11111111");
    EXPECT_EQ(exported["Vek/HistoryVersion.json"].asString(), "2222");
}

}  // namespace
}  // namespace Quorvane::project
