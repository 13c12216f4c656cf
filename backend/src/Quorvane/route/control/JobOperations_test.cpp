/*
 * Runs job operations through the visitor a control would post, and the client's switch directly
 * on JobOperations, then checks what they leave behind in the job store, protocol sets,
 * matrix-edit size, saved flag and project file. These live in process-wide singletons, so the
 * fixture rebuilds jobs and protocols for each test and the tests set the saved flag themselves
 * where it counts. The guids in guids_ are the handles on the jobs, the one at position 1 being
 * current at the start. Run takes the numeric job types: 0 creates, 1 switches, 2 removes, 4
 * imports and 5 renames.
 */
#include "Quorvane/route/control/JobOperations.h"

#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/JobCmds.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/route/job_system/JobManagerControl.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/scan/MatrixEditParameterModel.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Quorvane::route {
namespace {

using testing::HubMessage;

// The project of a stand-alone main sensor "MAIN" with three jobs (the
// second current), each with an output-protocol set of its own.
class JobOperationsTest : public ::testing::Test {
protected:
    // The members declared below are built before this body runs, so the project scope and the
    // guid list are ready for SetUpFreshJobs. The inner block gives up the settings lock before
    // the jobs are made.
    JobOperationsTest() {
        {
            auto& settings = APPSettingManager::Instance();
            auto lock = settings.Lock();
            settings.device_id_ = "MAIN";
            settings.sensor_layout_.main_sensor_id = "MAIN";
        }
        SetUpFreshJobs();
    }

    // Can be called again within a test to start over. Loading an empty array drops the protocol
    // sets left from before, which the later counts of sets depend on. The new jobs get new guids,
    // so guids read earlier no longer fit.
    void SetUpFreshJobs() {
        Jobs().ClearAllJob();
        Protocols().ConvertFromJsonValue(Json::Value(Json::arrayValue));
        guids_.clear();
        for (int n = 0; n < 3; ++n) {
            auto job = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
            job->SetShowNameIdentify("Job " + std::to_string(n));
            Jobs().AppendJob(job);
            // Keeps positions and names in line: guids_[2] is the job shown as "Job 2", with
            // "protocol of job 2" in its set.
            guids_.push_back(job->GetGuid());
            // Each set told apart by a protocol's name.
            Protocols().SetCurrentKey(job->GetGuid());
            // Fills the set of the current key, so the key has to be moved to the job first.
            Protocols().InitProtocols();
            Protocols()
                .GetProtocol(outpro::EProtocolType_Analog, outpro::EThernetSubType_Analog)
                ->protocol_name = "protocol of job " + std::to_string(n);
        }
        // The loop ends with the protocol key on the last job. Default job and key are both put on
        // the second one, so that switches, removals and imports have a current job they can
        // visibly move away from.
        Jobs().SetDefaultJobIndex(Jobs().GetJobIndex(guids_[1]).second);
        Protocols().SetCurrentKey(guids_[1]);
    }

    static job::JobManager& Jobs() { return job::JobManager::Instance(); }
    static outpro::ProtocolManager& Protocols() { return outpro::ProtocolManager::Instance(); }
    static project::AppProject& Project() { return project::AppProject::Instance(); }
    static std::string CurrentGuid() { return Jobs().GetDefaultJob()->GetGuid(); }
    static std::string CurrentShowName() { return Jobs().GetDefaultJob()->GetShowNameIdentify(); }

    // The job operation as the control posts it, walked through the logic
    // and core modules; the failure text it reports.
    std::string Run(std::int32_t jobType, const std::string& info, const std::string& importName = "",
                    std::int64_t jobIndex = -1) {
        auto request = std::make_shared<command::JobManageCmd>("3CF8395E-4AB1-4F94-9BE0-751A82AE61E1");
        request->job_type = jobType;
        request->job_info = info;
        request->import_name = importName;
        request->job_index = jobIndex;
        JobManagerToGlobalVekVisitor visitor(request, false, "CONTROL-J");
        // The visitor must stop at the logic module and then at the core module, in that order and
        // nowhere else.
        EXPECT_EQ(testing::WalkVisitor(visitor, EModuleTyp_Logic | EModuleTyp_Core),
                  (std::vector<EModuleTyp>{EModuleTyp_Logic, EModuleTyp_Core}));
        auto done = hub_.Next(HubMessage::Notify);
        const auto* finished =
            done ? dynamic_cast<JobManagerVekFinishedNotify*>(done->notify.get()) : nullptr;
        // Returns a text that is not empty, so a caller expecting success fails too instead of
        // taking a missing notice for a good result.
        if (finished == nullptr || !finished->result) {
            ADD_FAILURE() << "no finish notice";
            return "no finish notice";
        }
        EXPECT_EQ(finished->control_id, "CONTROL-J");
        // Level and text have to agree: 0 with an empty text, 3 with any failure.
        EXPECT_EQ(finished->result->error_level, finished->result->error_msg.empty() ? 0 : 3);
        return finished->result->error_msg;
    }

    // The job file this sensor exports for a job.
    Json::Value JobFile(const std::string& guid) {
        // Version, serial number and main sensor id are this sensor's own, so the file passes the
        // identity check as it stands. Tests of refusals start from it and spoil one thing.
        Json::Value file;
        file["job_version"]["version"] = GetVersion();
        file["job_version"]["ser_num"] = APPSettingManager::Instance().device_ser_num_;
        file["job_version"]["main_sensor_id"] = "MAIN";
        Jobs().GetJobByGuid(guid)->ConvertToJsonValue(file["independent_job"]);
        scan::ScanParameterManager::Instance().ConvertSettingParameterToJson(
            guid, file["independent_scan_setting"]);
        file["out_protocol"] = Json::Value(Json::arrayValue);
        Protocols().ExportProtoclos(guid, file["out_protocol"]);
        return file;
    }

    // A matrix-edit entry of the scan settings list for a matrix of that size.
    static Json::Value MatrixEditEntry(std::int32_t rows, std::int32_t columns) {
        // The model reads its values from the sensor-wide settings, so the wanted size is put
        // there for a moment and the former one put back afterwards. The lock is held only for the
        // two writes, not while the model works.
        auto& settings = setting::CoreSettingManager::Instance();
        setting::MatrixSize kept;
        {
            auto lock = settings.Lock();
            kept = settings.MatrixEditSize;
            // MatrixSize takes the columns first, the reverse of this method's parameters.
            settings.MatrixEditSize = {columns, rows};
        }
        auto model = scan::ScanParameterManager::CreateMatrixEditParameterModel();
        model->UpdateSettingToParameter();
        Json::Value entry;
        model->ConvertParameterToJson(entry);
        {
            auto lock = settings.Lock();
            settings.MatrixEditSize = kept;
        }
        return entry;
    }
    // The row count stands for the whole matrix edit in the import tests, which ask for three rows
    // more than before.
    static std::int32_t MatrixRows() {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return settings.MatrixEditSize.rows;
    }

    testing::RouteTestHub hub_;
    job::testing::ProjectScope project_;
    std::vector<std::string> guids_;
};

TEST_F(JobOperationsTest, EachOperationLeavesStoreProtocolSetsAndSavedFlagAsItShould) {
    // The info and the check are functions of the guid list because the guids do not exist when
    // the table is written: each case gets fresh jobs.
    struct Case {
        const char* what;
        std::int32_t type;
        std::function<std::string(const std::vector<std::string>&)> info;
        const char* failure;  // null on success
        std::size_t jobs;
        std::function<void(const std::vector<std::string>&)> check;
        bool saved_after;  // the project starts saved
    };
    const auto none = [](const std::vector<std::string>&) { return std::string(); };
    // Yields a function that picks the guid at position n when the case runs, for the types that
    // name a job by guid.
    const auto job = [](std::size_t n) { return [n](const std::vector<std::string>& g) { return g[n]; }; };
    const auto text = [](const char* t) {
        return [t](const std::vector<std::string>&) { return std::string(t); };
    };
    // Written out instead of taken from JobOperations, so that a change of the text clients
    // receive shows up here.
    const char* const failure = "Job operation failure!";
    // In this table a create or a remove that succeeds clears the saved flag, a switch keeps it by
    // saving again, and a rename keeps it as well. The failing cases leave flag, job count and
    // current job alone.
    const Case cases[] = {
        {"create", 0, text("Line A"), nullptr, 4, [](const auto&) { EXPECT_EQ(CurrentShowName(), "Line A"); },
         false},
        {"create without a name", 0, none, failure, 3, [&](const auto& g) { EXPECT_EQ(CurrentGuid(), g[1]); },
         true},
        {"switch on a saved project saves it again", 1, job(2), nullptr, 3,
         [](const auto& g) {
             EXPECT_EQ(CurrentGuid(), g[2]);
             EXPECT_EQ(Protocols().GetCurrentKey(), g[2]);
             EXPECT_TRUE(std::filesystem::exists(Project().default_project_path));
         },
         true},
        {"switch to an unknown job", 1, text("NO-SUCH-JOB"), failure, 3,
         [](const auto& g) { EXPECT_EQ(CurrentGuid(), g[1]); }, true},
        {"remove the current job", 2, job(1), nullptr, 2,
         [](const auto& g) {
             // The removed job's set is gone, and the current key has moved on with the current
             // job.
             EXPECT_FALSE(Protocols().HasProtocols(g[1]));
             EXPECT_EQ(CurrentGuid(), g[2]) << "the job of the highest index";
             EXPECT_EQ(Protocols().GetCurrentKey(), g[2]);
         },
         false},
        {"remove another job", 2, job(0), nullptr, 2,
         [](const auto& g) {
             // Removing job 0 while job 1 is current tells two things apart: the set of job 1 must
             // survive, yet job 2 becomes current.
             EXPECT_FALSE(Protocols().HasProtocols(g[0]));
             EXPECT_TRUE(Protocols().HasProtocols(g[1])) << "the job that was current keeps its outputs";
             EXPECT_EQ(CurrentGuid(), g[2]) << "the job of the highest index, whichever job went";
             EXPECT_EQ(Protocols().GetCurrentKey(), g[2]);
         },
         false},
        {"remove an unknown job", 2, text("NO-SUCH-JOB"), failure, 3,
         [](const auto& g) { EXPECT_TRUE(Protocols().HasProtocols(g[1])); }, true},
        {"rename", 5, text("Renamed"), nullptr, 3,
         [](const auto& g) {
             EXPECT_EQ(CurrentGuid(), g[1]);
             EXPECT_EQ(CurrentShowName(), "Renamed");
         },
         true},
        {"rename to nothing", 5, none, failure, 3, [](const auto&) { EXPECT_EQ(CurrentShowName(), "Job 1"); },
         true},
        {"code 3", 3, text("x"), failure, 3, [](const auto& g) { EXPECT_EQ(CurrentGuid(), g[1]); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on the fixture's three jobs, the project saved.
        SetUpFreshJobs();
        // With the file gone beforehand, finding it after the switch proves that this case wrote
        // it.
        std::filesystem::remove(Project().default_project_path);
        Project().is_save_job = true;
        // A null failure in the table stands for the empty text of a success.
        EXPECT_EQ(Run(c.type, c.info(guids_)), c.failure != nullptr ? c.failure : "");
        EXPECT_EQ(Jobs().GetJobs().size(), c.jobs);
        EXPECT_EQ(Project().is_save_job, c.saved_after);
        c.check(guids_);
    }
}

// A job that would take the project past what the next start opens is
// refused with the reason, before anything changes; the file stays as saved.
TEST_F(JobOperationsTest, AJobThatWouldOutgrowTheProjectIsRefusedBeforeAnythingChanges) {
    // Gives a file on disk to compare with at the end, byte for byte.
    ASSERT_TRUE(Project().SaveProjectWithDefaultPath());
    const std::string saved = job::testing::FileText(Project().default_project_path);
    // The show name alone is as long as the project may be in bytes, so the job cannot fit
    // whatever else the project holds.
    const std::string huge(project::AppProject::MaxProjectBytes(), 'n');

    const std::string created = Run(0, huge);
    // Looks for a piece of the reason instead of the general failure text. Only the first 200
    // characters are printed, to keep a long text out of the test log.
    EXPECT_NE(created.find("a start opens"), std::string::npos) << created.substr(0, 200);
    // The file itself is a good one, so the import name is what gets it refused.
    const std::string imported = Run(4, utility::JsonToStdString(JobFile(guids_[0])), huge);
    EXPECT_NE(imported.find("a start opens"), std::string::npos) << imported.substr(0, 200);

    EXPECT_EQ(Jobs().GetJobs().size(), 3u);
    EXPECT_EQ(CurrentGuid(), guids_[1]);
    EXPECT_EQ(job::testing::FileText(Project().default_project_path), saved);
    EXPECT_EQ(Run(0, "Line B"), "") << "a job of ordinary size is still taken";
}

// Type 6, a move of the current job to another index, is no job operation:
// it fails as any unknown type does and changes nothing, whatever the index.
TEST_F(JobOperationsTest, AMoveIsNoJobOperationAndChangesNothing) {
    const std::string current = guids_[1];
    const auto indexBefore = Jobs().GetJobIndex(current);
    // The whole store as JSON, to catch changes that the guid and index comparisons would miss.
    Json::Value jobsBefore;
    ASSERT_TRUE(Jobs().ConvertToJsonValue(jobsBefore));
    Project().is_save_job = true;
    // An index that is none of the jobs' expected places, one taken by another job, a negative
    // one, and 1 << 32, which would turn into 0 if it were cut to 32 bits.
    const std::int64_t indices[] = {9, Jobs().GetJobIndex(guids_[0]).second, -1, std::int64_t{1} << 32};
    for (const std::int64_t index : indices) {
        SCOPED_TRACE(index);
        EXPECT_EQ(Run(6, "", "", index), "Job operation failure!");
        EXPECT_EQ(CurrentGuid(), current);
        EXPECT_EQ(Jobs().GetJobIndex(current), indexBefore);
        Json::Value jobsAfter;
        ASSERT_TRUE(Jobs().ConvertToJsonValue(jobsAfter));
        EXPECT_EQ(jobsAfter, jobsBefore);
        EXPECT_TRUE(Project().is_save_job) << "a failed operation leaves the saved flag";
    }
}

// A client's switch by job index takes the job, its outputs and a saved
// project along, and leaves a sensor that is measuring live measuring; the
// desktop program's switch puts the play-back machine back to its start.
TEST_F(JobOperationsTest, AClientsSwitchByIndexKeepsTheSensorMeasuring) {
    // Runs the play-back manager for this test only. The destructor shuts it down even when an
    // ASSERT leaves the test early.
    struct PlayBackScope {
        PlayBackScope() { RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>()); }
        ~PlayBackScope() { RecordPlayBackStateManager::ShutDown(); }
    } playBackScope;
    auto& machine = RecordPlayBackStateManager::Instance();
    machine.SetAndProcessEvent(RecordPlayBackStateManager::Event{6});
    // Without a machine that is really running, the later check that it still runs would prove
    // nothing.
    ASSERT_EQ(machine.GetState(), PlayBackState::LiveRunning);
    std::filesystem::remove(Project().default_project_path);
    Project().is_save_job = true;

    // A default ImportingSensor will do, since the switch does not use it. The index is looked up
    // because the store assigns it.
    EXPECT_EQ(JobOperations(ImportingSensor{}).SwitchIndex(Jobs().GetJobIndex(guids_[2]).second), "");
    EXPECT_EQ(CurrentGuid(), guids_[2]);
    EXPECT_EQ(Protocols().GetCurrentKey(), guids_[2]);
    EXPECT_TRUE(std::filesystem::exists(Project().default_project_path)) << "a saved project is saved again";
    EXPECT_TRUE(Project().is_save_job);
    EXPECT_EQ(machine.GetState(), PlayBackState::LiveRunning);

    // Removed once more, so that its absence below shows that the failed switch did not save.
    std::filesystem::remove(Project().default_project_path);
    EXPECT_EQ(JobOperations(ImportingSensor{}).SwitchIndex(99), "Job operation failure!");
    EXPECT_EQ(CurrentGuid(), guids_[2]) << "an index no job carries changes nothing";
    EXPECT_FALSE(std::filesystem::exists(Project().default_project_path));

    // The same machine now sees the desktop's switch, whose steps call ResetToInitState, and so
    // goes from LiveRunning to LiveIdle.
    EXPECT_EQ(Run(1, guids_[0]), "");
    EXPECT_EQ(CurrentGuid(), guids_[0]);
    EXPECT_EQ(machine.GetState(), PlayBackState::LiveIdle);
}

// Removing job 0 makes job 2 current, removing job 1 leaves it so, and removing job 2 empties the
// store. At that point Remove appends a new job, which accounts for the one job counted below.
TEST_F(JobOperationsTest, RemovingTheLastJobLeavesANewJobCurrent) {
    for (const std::string& guid : guids_) {
        EXPECT_EQ(Run(2, guid), "");
    }
    ASSERT_EQ(Jobs().GetJobs().size(), 1u);
    // Name and show name are checked separately, since Remove sets both while a plain create sets
    // the show name only.
    EXPECT_EQ(Jobs().GetDefaultJob()->GetName(), "New job");
    EXPECT_EQ(CurrentShowName(), "New job");
    EXPECT_EQ(Protocols().GetCurrentKey(), CurrentGuid());
    for (const std::string& guid : guids_) {
        EXPECT_FALSE(Protocols().HasProtocols(guid));
    }
}

TEST_F(JobOperationsTest, AnImportOfThisSensorsOwnJobBecomesCurrentWithItsProtocols) {
    Project().is_save_job = true;
    // Exports job 0 while job 1 is current. Finding "protocol of job 0" afterwards therefore
    // proves that the protocols came from the file and not from the current set.
    EXPECT_EQ(Run(4, utility::JsonToStdString(JobFile(guids_[0])), "Imported"), "");
    ASSERT_EQ(Jobs().GetJobs().size(), 4u);
    EXPECT_EQ(CurrentShowName(), "Imported");
    // The import gives the job a guid of its own, so the original stays in the store beside it.
    EXPECT_NE(CurrentGuid(), guids_[0]);
    Json::Value imported(Json::arrayValue);
    Protocols().ExportProtoclos(CurrentGuid(), imported);
    ASSERT_EQ(imported.size(), 4u);
    // The fixture wrote this name on the analog protocol, which the export lists in its last
    // group.
    EXPECT_EQ(imported[3]["list"][0]["protocol"]["protocol_name"].asString(), "protocol of job 0");
    EXPECT_EQ(Protocols().GetCurrentKey(), CurrentGuid());
    // The project in memory now holds a job that its file lacks.
    EXPECT_FALSE(Project().is_save_job);

    // The show name is the import name as sent, also an empty one.
    EXPECT_EQ(Run(4, utility::JsonToStdString(JobFile(guids_[0])), ""), "");
    // The three jobs of the fixture, the first import and this one.
    ASSERT_EQ(Jobs().GetJobs().size(), 5u);
    EXPECT_EQ(CurrentShowName(), "");
}

TEST_F(JobOperationsTest, AnImportThatFailsLeavesStoreProtocolsAndMatrixEditAsTheyWere) {
    // Read before the table is built, because the last case works out its matrix size from it.
    const std::int32_t rowsBefore = MatrixRows();
    struct Case {
        const char* what;
        std::function<void(Json::Value&)> change;
        const char* failure;
    };
    // Each case spoils one thing in a file that would otherwise import. The first three fail the
    // identity check and report its own text, the rest report the general one.
    const Case cases[] = {
        {"another version", [](Json::Value& f) { f["job_version"]["version"] = "0.0.1"; },
         "The version of the imported job is incompatible!"},
        {"another serial number", [](Json::Value& f) { f["job_version"]["ser_num"] = "OTHER"; },
         "The serial number of the imported job is incompatible!"},
        {"assist sensors on a stand-alone sensor",
         [](Json::Value& f) { f["job_version"]["assist_sensor"].append(Json::Value())["sensor_id"] = "A"; },
         "The system layout of the imported job is incompatible!"},
        {"no job version", [](Json::Value& f) { f.removeMember("job_version"); }, "Job operation failure!"},
        {"a version of another type", [](Json::Value& f) { f["job_version"]["version"] = 3; },
         "Job operation failure!"},
        {"no output protocols", [](Json::Value& f) { f.removeMember("out_protocol"); },
         "Job operation failure!"},
        {"a job of an unknown kind", [](Json::Value& f) { f["independent_job"]["type"] = 99; },
         "Job operation failure!"},
        {"scan settings that cannot be read, after a matrix edit",
         [rowsBefore](Json::Value& f) {
             // The matrix entry is good and reaches the settings before the job is stored; the
             // unknown guid after it then makes the scan settings fail. Undo must take both back:
             // with 5 rows before, the settings hold 8 for a while and must show 5 again.
             f["independent_scan_setting"]["list"].append(MatrixEditEntry(rowsBefore + 3, 2));
             f["independent_scan_setting"]["list"].append(Json::Value())["guid"] = "NO-SUCH-MODEL";
         },
         "Job operation failure!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project().is_save_job = true;
        // Exported anew for each case, so that no change carries over to the next.
        Json::Value file = JobFile(guids_[0]);
        c.change(file);
        EXPECT_EQ(Run(4, utility::JsonToStdString(file), "Imported"), c.failure);
        EXPECT_EQ(Jobs().GetJobs().size(), 3u);
        EXPECT_EQ(CurrentGuid(), guids_[1]);
        EXPECT_EQ(Protocols().GetCurrentKey(), guids_[1]);
        Json::Value all(Json::arrayValue);
        Protocols().ConvertToJsonValue(all);
        // One set for each of the fixture's jobs, so nothing is left under the guid of the refused
        // import.
        EXPECT_EQ(all.size(), 3u);
        EXPECT_EQ(MatrixRows(), rowsBefore);
        EXPECT_TRUE(Project().is_save_job);
    }
    // The matrix edit alone goes through and stays.
    Json::Value file = JobFile(guids_[0]);
    // The same entry as in the last case, without the one that fails. It shows that the matrix
    // does get applied, so the unchanged row count above is the work of undo and not of an ignored
    // entry.
    file["independent_scan_setting"]["list"].append(MatrixEditEntry(rowsBefore + 3, 2));
    EXPECT_EQ(Run(4, utility::JsonToStdString(file), "With matrix"), "");
    EXPECT_EQ(MatrixRows(), rowsBefore + 3);
}

}  // namespace
}  // namespace Quorvane::route
