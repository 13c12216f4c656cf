/*
 * Tests the matrix edit at two levels. The table test calls Compare directly, while the fixture
 * tests send a desktop request through a ControlDriver and check the reply, the stored settings,
 * the current job and what was published to the other sensors. MatrixRequest makes the request
 * from the live scan model, and Run plays it to its end. The matrix-edit visitors really run; the
 * job synchronisation visitors are answered with ready-made notifications, so the tests see that a
 * synchronisation was asked for, not what it does in the modules.
 */
#include "Quorvane/route/geometry/MatrixEditControl.h"

#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/command/CoreFrameAccess.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/route/control/AssistInfoText.h"
#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;
using MatrixTable = MatrixEditJobProcessVisitor::MatrixTable;

// Has to match the GUID the control puts into its reply, because the tests compare the two.
const char* const kMatrixRequestGuid = "83FC654B-1719-4441-B0F4-611C1422C8C0";

setting::MatrixEditEntry MatrixEntry(bool enabled, std::int32_t row, std::int32_t column, bool reversed,
                                     std::int32_t master) {
    setting::MatrixEditEntry entry;
    entry.enabled = enabled;
    entry.row_index = row;
    entry.column_index = column;
    entry.reversed = reversed;
    entry.master_id = master;
    return entry;
}

TEST(MatrixEditCompare, WhatAnEditChangesDependsOnTheLayout) {
    // MAIN sits in column 0 and A in column 1 of the same row. Every case starts from this table,
    // and the test device id MAIN matters only in the cases without assist sensors.
    const MatrixTable layout{{"MAIN", MatrixEntry(true, 0, 0, false, 0)},
                             {"A", MatrixEntry(true, 0, 1, false, 1)}};
    struct Case {
        const char* what;
        bool assists;
        std::function<void(MatrixTable&)> edit;
        bool unchanged;
        bool layoutChanged;
    };
    const Case cases[] = {
        {"nothing edited", true, [](MatrixTable&) {}, true, false},
        {"a reversed sensor keeps its place", true, [](MatrixTable& t) { t["A"].reversed = true; }, false,
         false},
        {"another master id keeps the place", true, [](MatrixTable& t) { t["A"].master_id = 3; }, false,
         false},
        {"a sensor moved", true, [](MatrixTable& t) { t["A"].column_index = 2; }, false, true},
        {"a sensor taken out", true, [](MatrixTable& t) { t["A"].enabled = false; }, false, true},
        {"a sensor gone from the table", true, [](MatrixTable& t) { t.erase("A"); }, false, true},
        {"a sensor added", true, [](MatrixTable& t) { t["B"] = MatrixEntry(true, 1, 0, false, 2); }, false,
         false},
        {"alone: the own sensor reversed", false, [](MatrixTable& t) { t["MAIN"].reversed = true; }, false,
         false},
        {"alone: a place change alone counts as unchanged", false,
         [](MatrixTable& t) {
             // Both edits would change the layout beside assist sensors. Alone, the reversed flag
             // is still false on both sides, so the edit counts as unchanged.
             t["MAIN"].column_index = 4;
             t["MAIN"].enabled = false;
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps one edit from leaking into the next.
        MatrixTable edited = layout;
        c.edit(edited);
        const auto change = MatrixEditJobProcessVisitor::Compare(layout, edited, c.assists, "MAIN");
        EXPECT_EQ(change.unchanged, c.unchanged);
        EXPECT_EQ(change.layout_changed, c.layoutChanged);
    }
}

// A main sensor "MAIN" with the given assist sensors (each placed in the
// matrix) and, with them, a master, on a current job.
class MatrixEditControlTest : public ::testing::Test {
protected:
    // The order matters: the managers are started and the commands registered first, then the
    // settings and the current job are filled in, and the controls are registered last. With no
    // assist sensors there is no master either, neither in the stored layout nor among the peers.
    explicit MatrixEditControlTest(std::initializer_list<const char*> assists = {})
        : layout_(testing::SensorLayout(true, "MAIN", assists)) {
        APPSettingManager::StartUp();
        {
            auto& application = APPSettingManager::Instance();
            auto lock = application.Lock();
            application.device_id_ = "MAIN";
            application.sensor_layout_.master_existed = assists.size() != 0;
        }
        outpro::ProtocolManager::StartUp();
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        auto& settings = setting::CoreSettingManager::Instance();
        {
            auto lock = settings.Lock();
            settings.MainEntry.device_id = "MAIN";
            settings.MatrixEditTable = {{"MAIN", MatrixEntry(true, 0, 0, false, 0)}};
            // Assist sensors line up to the right of MAIN, with the column doubling as master id:
            // for A and B, A gets column 1 and master 1, B column 2 and master 2.
            std::int32_t column = 1;
            for (const char* id : assists) {
                settings.MatrixEditTable[id] = MatrixEntry(true, 0, column, false, column);
                ++column;
            }
        }
        auto job = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
        // The name and index 3 are deliberately not defaults to be overlooked: the rebuild test
        // looks for both on the job that replaces this one.
        job->SetShowNameIdentify("Line 7");
        job::JobManager::Instance().AddJob(job, 3);
        job::JobManager::Instance().SetDefaultJobIndex(3);
        job_guid_ = job->GetGuid();
        scan::ScanParameterManager::Instance().UpdateModelToSetting(job_guid_);
        for (const char* id : assists) {
            peers_.AddAssist(id);
        }
        peers_.SetMaster(assists.size() != 0);
        // Unless a test sets another extension, each assist sensor reports the same measured range
        // and an image of 640 by 480.
        peers_.SetAssistExtension([](const std::string&) {
            return AssistInfoText::WriteCurrent({-3, 1, 3, 1, -3, 4, 3, 4}, 640, 480, 0.5);
        });
        RegisterRunTimeControls();
    }
    // Undoes the constructor's start-ups from the last to the first.
    ~MatrixEditControlTest() override {
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        outpro::ProtocolManager::ShutDown();
        APPSettingManager::ShutDown();
    }

    static MatrixTable StoredMatrix() {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return settings.MatrixEditTable;
    }
    // The request: the current job's matrix-edit model after `edit`; the
    // settings are left as they were.
    std::string MatrixRequest(const std::function<void(MatrixTable&)>& edit,
                              const std::string& modelGuid = scan::ScanCommonGuid::MatrixEditGuid_) {
        auto model = scan::ScanParameterManager::Instance().GetParameterModelByGuid(job_guid_, modelGuid, "");
        auto& settings = setting::CoreSettingManager::Instance();
        // The model can only be filled from the settings, so the edit is written there for a
        // moment and this copy brings the old table back. Without that, the control would find the
        // edit already stored and report an unchanged matrix.
        const MatrixTable kept = StoredMatrix();
        {
            auto lock = settings.Lock();
            edit(settings.MatrixEditTable);
        }
        model->UpdateSettingToParameter();
        Json::Value modelJson;
        model->ConvertParameterToJson(modelJson);
        {
            auto lock = settings.Lock();
            settings.MatrixEditTable = kept;
        }
        // Fills the model from the restored settings once more, so that it does not keep the edit
        // either; the edit then exists in the request's JSON alone.
        model->UpdateSettingToParameter();
        Json::Value request = testing::DesktopRequest(kMatrixRequestGuid, 2, "MatrixEditCmd", "REQ-X");
        request["parameter_serialize_string"] = utility::JsonToStdString(modelJson);
        return utility::JsonToStdString(request);
    }
    // Runs one request to its reply; the job synchronisation reports as the
    // modules would, and is counted.
    Json::Value Run(FakePeers& peers, const std::string& request) {
        ControlDriver driver(hub_, layout_, peers);
        // The visitor under test is walked through the core module for real, so settings and job
        // do change. The same goes for the reply visitor below.
        driver.Handle<MatrixEditJobProcessVisitor>(
            [](MatrixEditJobProcessVisitor& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
        driver.Handle<SendMatrixEditResultToFrontend>(
            [](SendMatrixEditResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
        driver.Handle<SyncJobInfoToAllModulesVekVisitor>([&](SyncJobInfoToAllModulesVekVisitor& visitor) {
            ++module_syncs_;
            // The notification decides how the control goes on: with assist sensors it gets an
            // image width and a frame rate to pass on, alone it gets the plain finished message.
            if (visitor.has_assist_sensors) {
                driver.Deliver(std::make_shared<MultiSensorNeedAdjustFpsNotify>(640, 12.2));
            } else {
                driver.Deliver(std::make_shared<IStateNotify>(
                    CommonNotifyName::sync_job_info_to_all_modules_finished_notify_));
            }
        });
        driver.Handle<GenAssistAndMasterInfoVisitor>([&driver](GenAssistAndMasterInfoVisitor&) {
            driver.Deliver(std::make_shared<GenAssistAndMasterInfoFinishedNotify>(R"({"project":1})"));
        });
        driver.Handle<SyncAllAssistCurInfoVekVisitor>([&](SyncAllAssistCurInfoVekVisitor& visitor) {
            // Keeps the image sizes the control collected from the assist sensors, so a test can
            // see whose were accepted.
            stored_image_sizes_ = visitor.image_sizes;
            driver.Deliver(std::make_shared<IStateNotify>(
                CommonNotifyName::sync_all_assist_cur_info_vek_finished_notify_));
        });
        driver.Request(request);
        EXPECT_TRUE(driver.RunUntilReplied());
        // Lets late work finish before the count, so that a second reply would be noticed. The
        // open batches are checked at the same point, when nothing may be left hanging.
        driver.Settle();
        EXPECT_EQ(driver.Replies().size(), 1u);
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
        // An empty value is returned when no reply came, because the expectations above do not
        // stop the function.
        return driver.Replies().empty() ? Json::Value() : driver.Replies().back();
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    // As a member it is built before the constructor body, which already works with the job
    // singletons.
    job::testing::JobModulesScope jobs_;
    SensorLayoutInfoType layout_;
    std::string job_guid_;
    FakePeers peers_;
    int module_syncs_ = 0;
    SyncAllAssistCurInfoVekVisitor::ImageSizes stored_image_sizes_;
};

TEST_F(MatrixEditControlTest, AloneOnlyTheReversedFlagCountsAndTheModulesFollowIt) {
    struct Case {
        const char* what;
        std::function<void(MatrixTable&)> edit;
        int syncs;
        bool reversed;
    };
    const Case cases[] = {
        {"a place change alone", [](MatrixTable& t) { t["MAIN"].column_index = 5; }, 0, false},
        {"the sensor reversed", [](MatrixTable& t) { t["MAIN"].reversed = true; }, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture lives through both cases, so the counter starts anew for each. Otherwise a
        // synchronisation from one case would add to the next.
        module_syncs_ = 0;
        // Own peers for each case keep the check for published messages to that case.
        FakePeers peers;
        const Json::Value reply = Run(peers, MatrixRequest(c.edit));
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kMatrixRequestGuid);
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-X");
        EXPECT_TRUE(reply["vek_result"].asBool());
        EXPECT_FALSE(reply["is_remove_job"].asBool());
        EXPECT_EQ(module_syncs_, c.syncs);
        EXPECT_EQ(StoredMatrix()["MAIN"].reversed, c.reversed);
        // The same GUID means that the job was not replaced: without assist sensors, the layout
        // never counts as changed.
        EXPECT_EQ(job::JobManager::Instance().GetDefaultJob()->GetGuid(), job_guid_);
        EXPECT_TRUE(peers.Published().empty());
    }
}

TEST_F(MatrixEditControlTest, AnotherModelsTextIsRefusedWithAnErrorAndChangesNothing) {
    FakePeers peers;
    // The request names the matrix-edit command but carries the motion calibration model. The
    // visitor applies the text under the matrix-edit GUID, so the mismatch is refused and the
    // control fails before any synchronisation.
    const Json::Value reply = Run(peers, MatrixRequest([](MatrixTable& t) { t["MAIN"].reversed = true; },
                                                       scan::ScanCommonGuid::MotionCalibration_));
    EXPECT_TRUE(testing::ReplyFailed(reply)) << reply;
    EXPECT_FALSE(reply["vek_result"].asBool());
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-X");
    EXPECT_FALSE(StoredMatrix()["MAIN"].reversed);
    EXPECT_EQ(module_syncs_, 0);
}

class MatrixEditWithAssistsTest : public MatrixEditControlTest {
protected:
    MatrixEditWithAssistsTest() : MatrixEditControlTest({"A", "B"}) {}
};

TEST_F(MatrixEditWithAssistsTest, AMovedSensorRebuildsTheJobInPlaceAndTheLayoutFollowsIt) {
    // A and B answer differently on purpose, so that the image sizes checked at the end show one
    // accepted and one refused report.
    peers_.SetAssistExtension([](const std::string& device) {
        // B reports a height no image can have: not taken.
        return device == "B" ? R"({"current_measure":[1],"cur_img_size":{"cur_img_width":640,)"
                               R"("cur_img_height":3000000000},"y_offset":0})"
                             : AssistInfoText::WriteCurrent({-3, 1, 3, 1, -3, 4, 3, 4}, 640, 480, 0.5);
    });
    auto& protocols = outpro::ProtocolManager::Instance();
    // Gives the old job a protocol set before the edit; without it, the later check that this set
    // is gone would prove nothing.
    protocols.SetCurrentKey(job_guid_);
    protocols.EnsureProtocols();
    command::ActiveToolRunTimeGuid::Set("TOOL-1");
    // B moves from column 2 to column 7. Compare sees another place, so the visitor rebuilds the
    // job, and the reply must say so through is_remove_job.
    const Json::Value reply = Run(peers_, MatrixRequest([](MatrixTable& t) { t["B"].column_index = 7; }));
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_TRUE(reply["vek_result"].asBool());
    EXPECT_TRUE(reply["is_remove_job"].asBool());
    // The rebuild leaves the active tool as it was.
    EXPECT_EQ(command::ActiveToolRunTimeGuid::Get(), "TOOL-1");
    command::ActiveToolRunTimeGuid::Set("");

    auto& jobs = job::JobManager::Instance();
    const auto current = jobs.GetDefaultJob();
    // A new GUID shows that the job was really replaced, while the index and name checks show that
    // the new one took over the old one's slot.
    EXPECT_NE(current->GetGuid(), job_guid_);
    EXPECT_EQ(jobs.GetJobByGuid(job_guid_), nullptr);
    EXPECT_EQ(jobs.GetJobIndex(current->GetGuid()), std::make_pair(true, 3u));
    EXPECT_EQ(current->GetShowNameIdentify(), "Line 7");
    EXPECT_EQ(StoredMatrix()["B"].column_index, 7);
    // The old job's protocol set goes; the new job has its own.
    EXPECT_FALSE(protocols.HasProtocols(job_guid_));
    EXPECT_EQ(protocols.GetCurrentKey(), current->GetGuid());
    EXPECT_TRUE(protocols.HasProtocols(current->GetGuid()));

    const auto& published = peers_.Published();
    // Asserted rather than expected, because the lines below index into the list and would read
    // past its end if messages were missing.
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[0]["guid"].asString(), "7F86D48C-EA48-4CF7-8994-62E08AB0AB12");
    EXPECT_EQ(published[1]["name"].asString(), "MasterSetTriggerDistanceCmd");
    // The module synchronisation reported 12.2 frames per second; the assist sensors are sent the
    // next whole number, 13.
    EXPECT_EQ(published[2]["fps"].asUInt64(), 13u);
    EXPECT_EQ(module_syncs_, 1);
    EXPECT_EQ(stored_image_sizes_.count("A"), 1u);
    EXPECT_EQ(stored_image_sizes_.count("B"), 0u);
}

TEST_F(MatrixEditWithAssistsTest, AnUnchangedMatrixFinishesAtOnce) {
    // The edit does nothing, so both tables are equal and OnEdited finishes without synchronising.
    // The reply still says applied, but nothing is published and the job keeps its GUID, even with
    // assist sensors present.
    const Json::Value reply = Run(peers_, MatrixRequest([](MatrixTable&) {}));
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_TRUE(reply["vek_result"].asBool());
    EXPECT_FALSE(reply["is_remove_job"].asBool());
    EXPECT_TRUE(peers_.Published().empty());
    EXPECT_EQ(module_syncs_, 0);
    EXPECT_EQ(job::JobManager::Instance().GetDefaultJob()->GetGuid(), job_guid_);
}

}  // namespace
}  // namespace Quorvane::route
