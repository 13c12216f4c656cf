/*
 * Drives ScanROIControl from desktop request to reply against fake assist sensors, a fake master
 * and a clock moved by hand, and checks what ends up in the shared settings. A ControlDriver takes
 * the request and hands the visitors the control posts to handlers, which walk them through their
 * modules on the spot or hold them back. The fixture starts the managers, makes a current job and
 * fills the tables for sensor MAIN; a derived fixture adds the assist sensors A and B. The plain
 * tests at the end cover the assist answer's text form and the point spacing without a control.
 */
#include "Quorvane/route/geometry/ScanROIControl.h"

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/route/control/AssistAnswerKeys.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;
using RoiArea = setting::ActiveAreaSetting;

// The guids are spelled out a second time here, so a change to the value the control replies with
// or forwards under makes a test fail.
const char* const kRoiRequestGuid = "B183769F-7D8F-49C4-A6AC-CC234713A50F";
const char* const kRoiForAssistGuid = "4D617C6B-FC30-4E7C-A20A-791C71106308";
constexpr std::uint32_t kRoiWalkModules =
    EModuleTyp_Core | EModuleTyp_ReConstruction | EModuleTyp_PointCloudGen;
// The full area of the main sensor: 20 mm wide, 10 mm deep, centred.
const setting::MeasurementAreaSetting kRoiFullArea{-10, -5, 10, -5, -10, 5, 10, 5};
// Corners are x, z pairs, so this area runs from -3 to 3 in x and from 1 to 4 in z. It differs
// from the main sensor's area, and finding it in a table shows that it came from an assist answer.
const setting::MeasurementAreaSetting kRoiAssistArea{-3, 1, 3, 1, -3, 4, 3, 4};

// Writes the four current values only. A test that needs limits parses the text again and adds the
// min and max members itself.
std::string RoiRequest(std::int32_t operation, double fieldOfView, double range, double xStart,
                       double zStart) {
    Json::Value request = testing::DesktopRequest(kRoiRequestGuid, 33, "ScanROICmd", "REQ-R");
    request["roi_operation_type"] = operation;
    Json::Value& values = request["roi_values"];
    values["x_field_view_cur_value"] = fieldOfView;
    values["measurement_range_cur_value"] = range;
    values["x_start_cur_value"] = xStart;
    values["z_start_cur_value"] = zStart;
    return utility::JsonToStdString(request);
}

// Returns a copy, so the caller can check it after the lock is gone.
RoiArea StoredRecord(const std::string& device) {
    auto& settings = setting::CoreSettingManager::Instance();
    auto lock = settings.Lock();
    return settings.ActiveAreaTable[device];
}

// In a triple, which is 0 for the current value, 1 for the lower limit and 2 for the upper; second
// is the number, while first is a flag that this helper leaves out.
double RecordValue(const RoiArea& record, RoiArea::Triple triple, std::size_t which) {
    return record.triples[triple][which].second;
}

// A main sensor "MAIN" editing itself, with the given assist sensors (each
// answering the region with kRoiAssistArea) and a master, on a current job.
class ScanROIControlTest : public ::testing::Test {
protected:
    // The order matters: the application settings and the command factory are started before they
    // are used, the job is made current before its models are written to the settings, and the
    // tables the tests rely on are filled last. Giving any assist sensor also brings in a master,
    // both in the application settings and among the peers.
    explicit ScanROIControlTest(std::initializer_list<const char*> assists = {})
        : layout_(testing::SensorLayout(true, "MAIN", assists)) {
        {
            auto& camera = setting::CoreSettingManager::Instance();
            auto lock = camera.Lock();
            camera.OwnSensorId = "MAIN";
            camera.YOffsetTable["MAIN"] = 0.0;
        }
        APPSettingManager::StartUp();
        {
            auto& application = APPSettingManager::Instance();
            auto lock = application.Lock();
            application.device_id_ = "MAIN";
            application.sensor_layout_.master_existed = assists.size() != 0;
        }
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.MainEntry.device_id = "MAIN";
            settings.MeasurementAreaTable["MAIN"] = kRoiFullArea;
        }
        auto job = job::JobFactory::Instance().CreateJobFromType(job::Job::JobType::DefaultJob);
        job::JobManager::Instance().AppendJob(job);
        // The reply takes its models from the default job, so without this step there would be no
        // job to refresh them for.
        job::JobManager::Instance().SetDefaultJobIndex(1);
        scan::ScanParameterManager::Instance().UpdateModelToSetting(job->GetGuid());
        {
            // Filled after the job's models have gone into the settings, so the tests start from
            // these values whatever that step wrote. The active area and the main measurement area
            // start empty, and what a test finds there later was stored by its request.
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.FullAreaTable["MAIN"] = kRoiFullArea;
            settings.MeasurementAreaTable["MAIN"] = kRoiFullArea;
            settings.CurrentImageSizeTable["MAIN"] = {2048, 1024};
            settings.MatrixEditTable["MAIN"].enabled = true;
            settings.ActiveAreaTable["MAIN"] = {};
            settings.MainMeasurementArea = {};
        }
        for (const char* id : assists) {
            peers_.AddAssist(id);
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            // The assist entries start at zero, so a later 640 by 480 or kRoiAssistArea can only
            // be the answer being taken over.
            settings.MeasurementAreaTable[id] = {};
            settings.CurrentImageSizeTable[id] = {0, 0};
        }
        peers_.SetMaster(assists.size() != 0);
        // The assist sensors answer with the area, an image of 640 by 480 and a y offset of 1.5,
        // unless a test sets another extension.
        peers_.SetAssistExtension(
            [](const std::string&) { return RoiAssistResult::Write(kRoiAssistArea, 640, 480, 1.5); });
        RegisterRunTimeControls();
    }
    // Takes things down in the reverse of the constructor's order: the controls go first, since
    // they use the command factory and the application settings.
    ~ScanROIControlTest() override {
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        APPSettingManager::ShutDown();
    }

    // The modules each region visitor walked, one list per visitor.
    void WalkRoi(ControlDriver& driver) {
        // Walks each region visitor to its end inside the handler, so its results are in the
        // settings when the handler returns. The reply visitor needs the core module alone and is
        // not recorded in walks_.
        driver.Handle<ScanRoiControlVisitor>([this](ScanRoiControlVisitor& visitor) {
            walks_.push_back(testing::WalkVisitor(visitor, kRoiWalkModules));
        });
        driver.Handle<SendScanROIResultToFrontend>(
            [](SendScanROIResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
    }
    // Runs one request to its single reply.
    Json::Value RunRequest(ControlDriver& driver, const std::string& request) {
        WalkRoi(driver);
        driver.Request(request);
        EXPECT_TRUE(driver.RunUntilReplied());
        // Settling after the first reply lets a second one show up, which the count of 1 would
        // then catch. An empty reply list gives a null value, so the caller's checks fail without
        // reading past the list. walks_ is not cleared here, so a test that compares it by index
        // makes a single request.
        driver.Settle();
        EXPECT_EQ(driver.Replies().size(), 1u);
        EXPECT_EQ(driver.OpenBatches(), 0);
        return driver.Replies().empty() ? Json::Value() : driver.Replies().back();
    }

    // Members are built in this order before the constructor's body runs and destroyed in reverse
    // after the destructor's body, so the hub, the clock and the job modules are there for the
    // whole start-up and shut-down.
    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    job::testing::JobModulesScope jobs_;
    SensorLayoutInfoType layout_;
    FakePeers peers_;
    std::vector<std::vector<EModuleTyp>> walks_;
};

TEST_F(ScanROIControlTest, ANewRegionWalksTheModulesAndIsStoredWithTheCheckedLimits) {
    ControlDriver driver(hub_, layout_, peers_);
    const Json::Value reply = RunRequest(driver, RoiRequest(3, 8, 4, -4, -2));

    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["guid"].asString(), kRoiRequestGuid);
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-R");
    Json::Value result;
    ASSERT_TRUE(utility::ParseJsonText(reply["ret_param_serialize_string"].asString(), result));
    EXPECT_FALSE(result["models"].empty()) << result;

    using M = EModuleTyp;
    // With no assist sensors one visitor does all the work, going back to the core module between
    // the others and ending in the point cloud. With assist sensors the first pass stops after
    // three steps.
    ASSERT_EQ(walks_.size(), 1u);
    EXPECT_EQ(walks_[0], (std::vector<EModuleTyp>{M::EModuleTyp_Core, M::EModuleTyp_ReConstruction,
                                                  M::EModuleTyp_Core, M::EModuleTyp_ReConstruction,
                                                  M::EModuleTyp_Core, M::EModuleTyp_PointCloudGen}));
    const RoiArea record = StoredRecord("MAIN");
    // The request was operation 3, yet the mode is back at 0 once the region is stored; a refused
    // region leaves the 3 standing.
    EXPECT_EQ(record.mode, 0);
    EXPECT_TRUE(record.flags.first);
    EXPECT_DOUBLE_EQ(RecordValue(record, RoiArea::XExtent, 0), 8.0);
    EXPECT_DOUBLE_EQ(RecordValue(record, RoiArea::XExtent, 1), 0.2);
    EXPECT_DOUBLE_EQ(RecordValue(record, RoiArea::XExtent, 2), 14.0);  // 10 - (-4)
    EXPECT_DOUBLE_EQ(RecordValue(record, RoiArea::ZRange, 1), 0.2);
    EXPECT_DOUBLE_EQ(RecordValue(record, RoiArea::ZRange, 2), 7.0);  // 5 - (-2)
    EXPECT_DOUBLE_EQ(RecordValue(record, RoiArea::XStart, 1), -10.0);
    EXPECT_DOUBLE_EQ(RecordValue(record, RoiArea::XStart, 2), 2.0);  // 10 - 8
    EXPECT_DOUBLE_EQ(RecordValue(record, RoiArea::ZStart, 2), 1.0);  // 5 - 4
    EXPECT_TRUE(peers_.Published().empty());
}

// The region stands once the second core step has stored it: the finish
// notice goes out there, before the point-cloud step runs.
TEST_F(ScanROIControlTest, TheFinishNoticeLeavesInTheSecondCoreStep) {
    ControlDriver driver(hub_, layout_, peers_);
    bool noticeBeforeCloudStep = false;
    // Steps the visitor by hand, because WalkVisitor would run through to the end and leave no
    // place to look just before the point-cloud step.
    driver.Handle<ScanRoiControlVisitor>([this, &noticeBeforeCloudStep](ScanRoiControlVisitor& visitor) {
        auto finished = [this] {
            return hub_.Has(testing::HubMessage::Notify, [](const testing::HubMessage& m) {
                return m.notify &&
                       m.notify->GetNotifyName() == CommonNotifyName::scan_roi_control_vek_finish_notify_;
            });
        };
        EModuleTyp module = visitor.GetInitVekModule();
        while (module != EModuleTyp_None) {
            // The notice arrives on another thread, so it is polled for up to 20 seconds. If it
            // never comes the walk still goes on, and the test fails on the flag at the end
            // without hanging.
            if (module == EModuleTyp_PointCloudGen) {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!finished() && std::chrono::steady_clock::now() < end) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                noticeBeforeCloudStep = finished();
            }
            visitor.EntranceModule(module);
            visitor.PreUpdate();
            visitor.FixedUpdate();
            visitor.PostUpdate();
            // The next module is asked for only after all the update steps of the current one, as
            // its answer may depend on what they did.
            module = visitor.GetNexVekModule();
        }
    });
    driver.Handle<SendScanROIResultToFrontend>(
        [](SendScanROIResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
    driver.Request(RoiRequest(3, 8, 4, -4, -2));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies().back())) << driver.Replies().back();
    EXPECT_TRUE(noticeBeforeCloudStep);
}

// A refused region is not stored; the reply is no error and carries the
// models as they stand, so the desktop program shows the region unchanged.
TEST_F(ScanROIControlTest, TheRegionCheckRefusesWindowsOutsideTheFullAreaAndTheReplyShowsThem) {
    // Full width a = 20, full range b = 10, tolerance 0.001.
    struct Case {
        const char* what;
        double fieldOfView, range, xStart, zStart;
        std::int32_t code;
    };
    // The tolerance applies at each edge. A width of 20.0005 stays under 20.001 and passes, 20.002
    // does not; a start at 6.01 with a width of 4 ends at 10.01, past 10.001; a start at 1.01 with
    // a range of 4 ends at 5.01, past 5.001. The 0.1 mm cases pass although the record's lower
    // limit is 0.2: that limit is written for display and editing, and the check does not hold the
    // request to it.
    const Case cases[] = {
        {"0.0005 wider than the full width passes", 20.0005, 4, -10, -2, 0},
        {"a field of view of 0.1 mm passes", 0.1, 4, -2, -2, 0},
        {"a range of 0.1 mm passes", 4, 0.1, -2, -2, 0},
        {"0.002 wider than the full width", 20.002, 4, -10, -2, 1},
        {"deeper than the full range", 4, 10.01, -2, -5, 2},
        {"starting left of the area", 4, 4, -10.01, -2, 3},
        {"running past the right edge", 4, 4, 6.01, -2, 3},
        {"running past the upper edge", 4, 4, -2, 1.01, 4},
        {"starting below the area", 4, 4, -2, -5.01, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // A case that passes sets the flag, so the record is emptied before each case, or the
            // next refused one would find it still set.
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.ActiveAreaTable["MAIN"] = {};
        }
        // A new driver starts with no replies, which keeps the count of one reply per request true
        // in every round.
        ControlDriver driver(hub_, layout_, peers_);
        const Json::Value reply =
            RunRequest(driver, RoiRequest(3, c.fieldOfView, c.range, c.xStart, c.zStart));
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["error"]["error_code"].asInt(), 0) << reply;
        EXPECT_FALSE(reply["ret_param_serialize_string"].asString().empty()) << reply;
        // Just zero against non-zero is compared, since the reply has no field for the refusal
        // code. The code itself travels in the notice.
        EXPECT_EQ(StoredRecord("MAIN").flags.first, c.code == 0);
        clock_.Expire();
    }
}

// The requests fail at two places. Operations 0 and 6 are turned down by the control before the
// exchange starts; the empty width and the negative range come with the valid operation 3 and fail
// further on. In both cases the record must not even take the operation number, unlike a region
// that is refused for lying outside the area.
TEST_F(ScanROIControlTest, RequestsThatCannotRunGetAnErrorAndLeaveTheRegionRecordAlone) {
    struct Case {
        const char* what;
        std::int32_t operation;
        double fieldOfView, range;
    };
    const Case cases[] = {
        {"operation 0", 0, 4, 4},
        {"operation 6", 6, 4, 4},
        {"a field of view of 0 mm", 3, 0, 4},
        {"a negative range", 3, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.ScanModel = 1;
            settings.ActiveAreaTable["MAIN"] = {};
            // No operation has the number 7, so finding it afterwards shows that the request did
            // not touch the record.
            settings.ActiveAreaTable["MAIN"].mode = 7;
        }
        ControlDriver driver(hub_, layout_, peers_);
        const Json::Value reply = RunRequest(driver, RoiRequest(c.operation, c.fieldOfView, c.range, -1, -1));
        EXPECT_TRUE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-R");
        const RoiArea record = StoredRecord("MAIN");
        EXPECT_EQ(record.mode, 7);
        EXPECT_FALSE(record.flags.first);
        clock_.Expire();
    }
}

// The full image is for a single sensor in image mode; elsewhere the request
// is recorded in the region record like any other, then answered with an error.
TEST_F(ScanROIControlTest, TheFullImageOutsideImageModeIsRecordedThenAnsweredWithAnError) {
    {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        // Any trace of the request has to be visible: the mode starts at 7 and the flags of the
        // current values start as true, so a 5 and cleared flags can only come from the request.
        settings.ScanModel = 1;
        settings.ActiveAreaTable["MAIN"] = {};
        settings.ActiveAreaTable["MAIN"].mode = 7;
        for (auto& triple : settings.ActiveAreaTable["MAIN"].triples) {
            triple[0].first = true;
        }
    }
    ControlDriver driver(hub_, layout_, peers_);
    const Json::Value reply = RunRequest(driver, RoiRequest(5, 4, 4, -1, -1));
    EXPECT_TRUE(testing::ReplyFailed(reply)) << reply;
    ASSERT_EQ(walks_.size(), 1u);
    // The walk ends after the first core step, so the reconstruction is never entered, although
    // the record has already been written.
    EXPECT_EQ(walks_[0], std::vector<EModuleTyp>{EModuleTyp_Core});
    const RoiArea record = StoredRecord("MAIN");
    EXPECT_EQ(record.mode, 5);
    for (const auto& triple : record.triples) {
        EXPECT_FALSE(triple[0].first);
    }
}

// Without a reconstruction that takes frames the full image is never set:
// the walk runs to its end and the request is answered with an error.
TEST_F(ScanROIControlTest, TheFullImageWithoutAReadyReconstructionEndsWithAnError) {
    {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        // A scan model of 0 is image mode, so the request gets past the check that stops it with
        // model 1 and goes on into the reconstruction.
        settings.ScanModel = 0;
    }
    ControlDriver driver(hub_, layout_, peers_);
    const Json::Value reply = RunRequest(driver, RoiRequest(5, 4, 4, -1, -1));
    EXPECT_TRUE(testing::ReplyFailed(reply)) << reply;
    using M = EModuleTyp;
    ASSERT_EQ(walks_.size(), 1u);
    EXPECT_EQ(walks_[0], (std::vector<EModuleTyp>{M::EModuleTyp_Core, M::EModuleTyp_ReConstruction,
                                                  M::EModuleTyp_Core, M::EModuleTyp_ReConstruction,
                                                  M::EModuleTyp_Core, M::EModuleTyp_PointCloudGen}));
    EXPECT_EQ(StoredRecord("MAIN").mode, 5);
}

// A device without a full area is checked against an area of zero size: an
// 8 mm field of view exceeds a full width of 0, so code 1.
TEST_F(ScanROIControlTest, ARegionForADeviceWithoutAFullAreaIsRefusedWithCode1) {
    {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        // Erasing the entry is different from storing an empty one: the check has to cope with a
        // device id that the table does not know.
        settings.FullAreaTable.erase("MAIN");
        settings.ActiveAreaTable["MAIN"] = {};
    }
    ControlDriver driver(hub_, layout_, peers_);
    bool refusedWithCode1 = false;
    // The reply does not show the refusal code, so the handler looks for it in the notice on the
    // hub, after walking the visitor and before returning to the driver.
    driver.Handle<ScanRoiControlVisitor>([this, &refusedWithCode1](ScanRoiControlVisitor& visitor) {
        walks_.push_back(testing::WalkVisitor(visitor, kRoiWalkModules));
        // The notice reaches the hub on its own thread.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!refusedWithCode1 && std::chrono::steady_clock::now() < end) {
            refusedWithCode1 = hub_.Has(testing::HubMessage::Notify, [](const testing::HubMessage& m) {
                // The cast gives null for other kinds of notice and for messages without one, so
                // these are passed over. The empty failure text tells a refused region, which ends
                // normally, from an error.
                const auto done = std::dynamic_pointer_cast<ScanRoiControlNotify>(m.notify);
                return done && done->refusal_code == 1 && done->failure.empty();
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    driver.Handle<SendScanROIResultToFrontend>(
        [](SendScanROIResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
    driver.Request(RoiRequest(3, 8, 4, -4, -2));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies().back())) << driver.Replies().back();
    EXPECT_TRUE(refusedWithCode1);
    ASSERT_EQ(walks_.size(), 1u);
    EXPECT_EQ(walks_[0], std::vector<EModuleTyp>{EModuleTyp_Core});
    // The operation number is recorded before the check and stays, while the width remains 0: the
    // 8 mm of the request never reach the record.
    const RoiArea record = StoredRecord("MAIN");
    EXPECT_EQ(record.mode, 3);
    EXPECT_FALSE(record.flags.first);
    EXPECT_DOUBLE_EQ(RecordValue(record, RoiArea::XExtent, 0), 0.0);
}

// All the values sent are 0, which operation 3 would answer with an error; a reset does not look
// at them. It writes the full area, 20 mm wide from -10, clears the valid flag and switches
// sub-sampling off. With a single sensor the system's combined area is that sensor's full area.
TEST_F(ScanROIControlTest, ResettingStoresTheFullAreaAsAnInvalidRegion) {
    {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        settings.SubSamplingTable["MAIN"].enabled = true;
    }
    ControlDriver driver(hub_, layout_, peers_);
    const Json::Value reply = RunRequest(driver, RoiRequest(4, 0, 0, 0, 0));
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    const RoiArea record = StoredRecord("MAIN");
    EXPECT_FALSE(record.flags.first);
    EXPECT_DOUBLE_EQ(RecordValue(record, RoiArea::XExtent, 0), 20.0);
    EXPECT_DOUBLE_EQ(RecordValue(record, RoiArea::XStart, 0), -10.0);
    auto& settings = setting::CoreSettingManager::Instance();
    auto lock = settings.Lock();
    EXPECT_FALSE(settings.SubSamplingTable["MAIN"].enabled);
    EXPECT_EQ(settings.MainMeasurementArea.second, kRoiFullArea);
}

// The region's walk through this sensor's modules has no time-out: the
// request waits however long the modules hold it, and answers once it ran.
TEST_F(ScanROIControlTest, AWalkHeldInTheModulesIsWaitedForAndAnsweredOnceItRan) {
    ControlDriver driver(hub_, layout_, peers_);
    WalkRoi(driver);
    // The handler gets a reference to the visitor, so the test keeps a copy that it can walk after
    // the handler has returned.
    std::shared_ptr<ScanRoiControlVisitor> held;
    // Takes the place of the region handler that WalkRoi has just set; the handler for the reply
    // visitor stays in use.
    driver.Handle<ScanRoiControlVisitor>(
        [&](ScanRoiControlVisitor& visitor) { held = std::make_shared<ScanRoiControlVisitor>(visitor); });
    driver.Request(RoiRequest(4, 0, 0, 0, 0));
    ASSERT_TRUE(driver.RunUntil([&] { return held != nullptr; }));
    // A time-out armed for the walk would go off here and bring an error reply, so the empty reply
    // list shows that there is none.
    driver.Deliver(clock_.Expire());
    driver.Settle();
    EXPECT_TRUE(driver.Replies().empty());
    // The walk sends the finish notice that the control is waiting for, and that alone moves it on
    // to the reply.
    testing::WalkVisitor(*held, kRoiWalkModules);
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_FALSE(StoredRecord("MAIN").flags.first);
    EXPECT_EQ(driver.OpenBatches(), 0);
}

class ScanROIControlWithAssistsTest : public ScanROIControlTest {
protected:
    ScanROIControlWithAssistsTest() : ScanROIControlTest({"A", "B"}) {}
};

TEST_F(ScanROIControlWithAssistsTest, ANewRegionGoesToTheAssistsThenTheScanSpeedToMasterAndAssists) {
    {
        auto& camera = setting::CoreSettingManager::Instance();
        auto lock = camera.Lock();
        // The two groups turn up again in the configuration command for the master, which is
        // checked below for a size of 2.
        camera.MasterGroupList = {{1, 0}, {2, 250}};
        camera.MinTriggerSpace = 900;
    }
    ControlDriver driver(hub_, layout_, peers_);
    Json::Value request;
    ASSERT_TRUE(utility::ParseJsonText(RoiRequest(3, 8, 4, -4, -2), request));
    // Limits that the check would not work out itself, so the record shows whose values were kept:
    // 1.5 and 30 from the request, or 0.2 and 14 from the check.
    request["roi_values"]["x_field_view_min_value"] = 1.5;
    request["roi_values"]["x_field_view_max_value"] = 30.0;
    const Json::Value reply = RunRequest(driver, utility::JsonToStdString(request));
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;

    // First pass, region to the assists, second pass.
    ASSERT_EQ(walks_.size(), 2u);
    // The first pass stops before the second reconstruction step, since the combined area needs
    // the assist sensors' results. The second pass starts again at the core module and runs to the
    // point cloud.
    EXPECT_EQ(walks_[0].size(), 3u);  // core, reconstruction, core
    EXPECT_EQ(walks_[1].front(), EModuleTyp_Core);
    EXPECT_EQ(walks_[1].back(), EModuleTyp_PointCloudGen);

    // The order is part of the check: the region for the assist sensors, then the master's two
    // commands together in one array, then the message with the scan speed. All carry the run-time
    // guid of the first, by which the answers are matched to this request.
    const auto& published = peers_.Published();
    ASSERT_EQ(published.size(), 3u);
    const Json::Value& forward = published[0];
    EXPECT_EQ(forward["guid"].asString(), kRoiForAssistGuid);
    EXPECT_EQ(forward["roi_operation_type"].asInt(), 3);
    EXPECT_EQ(forward["active_device_id"].asString(), "MAIN");
    EXPECT_EQ(forward["loop_count"].asInt(), 0);
    const std::string correlation = forward["run_time_guid"].asString();
    ASSERT_TRUE(published[1].isArray());
    ASSERT_EQ(published[1].size(), 2u);
    EXPECT_EQ(published[1][0]["name"].asString(), "MasterGroupConfigCmd");
    EXPECT_EQ(published[1][0]["groups"].size(), 2u) << published[1][0];
    EXPECT_EQ(published[1][1]["name"].asString(), "MasterSetTriggerDistanceCmd");
    EXPECT_EQ(published[1][0]["run_time_guid"].asString(), correlation);
    EXPECT_EQ(published[2]["guid"].asString(), "3906FEF2-00E7-4E84-9719-2794652CACF8");
    EXPECT_EQ(published[2]["run_time_guid"].asString(), correlation);

    auto& settings = setting::CoreSettingManager::Instance();
    auto lock = settings.Lock();
    EXPECT_EQ(settings.MeasurementAreaTable["A"], kRoiAssistArea);
    EXPECT_EQ(settings.CurrentImageSizeTable["B"], (std::pair<std::int32_t, std::int32_t>{640, 480}));
    // A reference into the table and not a copy, so the lock is held until the last check.
    const RoiArea& record = settings.ActiveAreaTable["MAIN"];
    EXPECT_TRUE(record.flags.first);
    // The second pass stores the request's values as they came; the limits
    // the first pass's check worked out (0.2 and 14) are not kept.
    EXPECT_DOUBLE_EQ(RecordValue(record, RoiArea::XExtent, 0), 8.0);
    EXPECT_DOUBLE_EQ(RecordValue(record, RoiArea::XExtent, 1), 1.5);
    EXPECT_DOUBLE_EQ(RecordValue(record, RoiArea::XExtent, 2), 30.0);
    EXPECT_DOUBLE_EQ(RecordValue(record, RoiArea::XStart, 0), -4.0);
}

TEST_F(ScanROIControlWithAssistsTest, ShowingTheFullAreaCombinesTheAreasWithoutAScanSpeedExchange) {
    ControlDriver driver(hub_, layout_, peers_);
    const Json::Value reply = RunRequest(driver, RoiRequest(1, 0, 0, 0, 0));
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    // One message, the region itself: the scan speed follows only for a new region. The two walks
    // show that the areas are still combined in a second pass.
    ASSERT_EQ(peers_.Published().size(), 1u);
    EXPECT_EQ(peers_.Published()[0]["guid"].asString(), kRoiForAssistGuid);
    EXPECT_EQ(walks_.size(), 2u);
    EXPECT_FALSE(StoredRecord("MAIN").flags.first);
}

// The sensor's initial point spacing is taken for showing the full area only;
// the other operations send the assists the visitor's 0.05.
TEST_F(ScanROIControlWithAssistsTest, OnlyShowingTheFullAreaSendsTheSensorsInitialSpacing) {
    {
        auto& application = APPSettingManager::Instance();
        auto lock = application.Lock();
        application.point_space_value_ = 0.08;
    }
    const struct {
        std::int32_t operation;
        double initial;
    } cases[] = {{1, 0.08}, {2, 0.05}, {4, 0.05}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        // The peers live as long as the test and their list keeps growing, so the first message of
        // this round is found at the length the list had before it.
        const std::size_t before = peers_.Published().size();
        ControlDriver driver(hub_, layout_, peers_);
        const Json::Value reply = RunRequest(driver, RoiRequest(c.operation, 0, 0, 0, 0));
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        ASSERT_GT(peers_.Published().size(), before);
        const Json::Value& forward = peers_.Published()[before];
        EXPECT_EQ(forward["guid"].asString(), kRoiForAssistGuid);
        EXPECT_EQ(forward["roi_operation_type"].asInt(), c.operation);
        EXPECT_DOUBLE_EQ(forward["init_point_space"].asDouble(), c.initial) << forward;
        clock_.Expire();
    }
}

TEST_F(ScanROIControlWithAssistsTest, AnAssistResultWithoutItsKeysOrASilentAssistEndsWithAnError) {
    struct Case {
        const char* what;
        std::string extension;
        bool silent;
        const char* error;
    };
    // Each broken answer departs from the expected form in one point: the offset is absent, the
    // size key lacks its trailing underscore, or the width is below zero. The last case has no
    // answer at all and ends through the time-out.
    const Case cases[] = {
        {"no y offset",
         R"({"current_measure":[1,2,3],"cur_img_size_":{"cur_img_width":1,"cur_img_height":2}})", false,
         "assist sensor B"},
        {"the job-sync image size key",
         R"({"current_measure":[1],"cur_img_size":{"cur_img_width":1,"cur_img_height":2},"sensors_y_offset":0})",
         false, "assist sensor B"},
        {"a negative image width",
         R"({"current_measure":[1],"cur_img_size_":{"cur_img_width":-1,"cur_img_height":2},"sensors_y_offset":0})",
         false, "assist sensor B"},
        {"B stays silent", "", true, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Peers of its own for each case, so that a silent B does not carry over and the published
        // count starts at zero.
        FakePeers peers;
        peers.AddAssist("A");
        peers.AddAssist("B");
        const std::string good = RoiAssistResult::Write(kRoiAssistArea, 640, 480, 1.5);
        // Sensor A answers well in every case, so the error has to come from B alone: one bad
        // answer is enough to end the request.
        peers.SetAssistExtension(
            [&](const std::string& device) { return device == "B" ? c.extension : good; });
        if (c.silent) {
            peers.Script("B", testing::PeerBehaviour::Silent);
        }
        ControlDriver driver(hub_, layout_, peers);
        WalkRoi(driver);
        driver.Request(RoiRequest(3, 8, 4, -4, -2));
        ASSERT_TRUE(driver.RunUntil([&] { return !peers.Published().empty(); }));
        // Unlike the walk through this sensor's own modules, the wait for the assist sensors has a
        // time-out. Nothing is answered until the clock runs it out.
        if (c.silent) {
            driver.Settle();
            EXPECT_TRUE(driver.Replies().empty());
            driver.Deliver(clock_.Expire());
        }
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_NE(driver.Replies()[0]["error"]["error_msg"].asString().find(c.error), std::string::npos)
            << driver.Replies()[0];
        // Only the region went out; after a failed answer no scan speed is sent to the master or
        // the assist sensors.
        EXPECT_EQ(peers.Published().size(), 1u);
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
    }
}

TEST_F(ScanROIControlWithAssistsTest, AnAssistThatDidNotMeasureKeepsItsAreaAndTheOthersAreTaken) {
    // The values for B match neither zero nor the answer of A, so any overwriting would show.
    const setting::MeasurementAreaSetting keptArea{9, 9, 9, 9, 9, 9, 9, 9};
    {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        settings.MeasurementAreaTable["B"] = keptArea;
        settings.CurrentImageSizeTable["B"] = {320, 240};
    }
    Json::Value unmeasured;
    // A well-formed answer with an area and an image size of zero, marked as not measured. If the
    // mark were ignored, these zeros would replace what B has stored.
    ASSERT_TRUE(utility::ParseJsonText(RoiAssistResult::Write({}, 0, 0, 0.0), unmeasured));
    unmeasured["vek_result"] = false;
    const std::string unmeasuredText = utility::JsonToStdString(unmeasured);
    const std::string good = RoiAssistResult::Write(kRoiAssistArea, 640, 480, 1.5);
    peers_.SetAssistExtension(
        [&](const std::string& device) { return device == "B" ? unmeasuredText : good; });
    ControlDriver driver(hub_, layout_, peers_);
    const Json::Value reply = RunRequest(driver, RoiRequest(1, 0, 0, 0, 0));
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;

    auto& settings = setting::CoreSettingManager::Instance();
    auto lock = settings.Lock();
    EXPECT_EQ(settings.MeasurementAreaTable["A"], kRoiAssistArea);
    EXPECT_EQ(settings.MeasurementAreaTable["B"], keptArea);
    EXPECT_EQ(settings.CurrentImageSizeTable["B"], (std::pair<std::int32_t, std::int32_t>{320, 240}));
}

TEST(RoiAssistResult, TheAssistSideTextReadsBackAndMalformedTextsReadAsNothing) {
    const std::string written = RoiAssistResult::Write(kRoiAssistArea, 640, 480, -2.25);
    Json::Value text;
    ASSERT_TRUE(utility::ParseJsonText(written, text));
    EXPECT_TRUE(text.isMember(AssistAnswerKeys::kCurImgSize));
    const auto read = RoiAssistResult::Read(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->measure, kRoiAssistArea);
    EXPECT_EQ(read->image_size, (std::pair<std::int32_t, std::int32_t>{640, 480}));
    EXPECT_DOUBLE_EQ(read->y_offset, -2.25);

    // In order: an array in place of an object, a corner that is text, a width with a fraction, a
    // height of 3e9 that is past the 32-bit limit of 2147483647, and an offset given as a string.
    // Each one has to void the whole answer, so that no half-read result gets into the tables.
    const char* const malformed[] = {
        R"([1,2])",
        R"({"current_measure":[1,"x"],"cur_img_size_":{"cur_img_width":1,"cur_img_height":2},"sensors_y_offset":0})",
        R"({"current_measure":[1],"cur_img_size_":{"cur_img_width":1.5,"cur_img_height":2},"sensors_y_offset":0})",
        R"({"current_measure":[1],"cur_img_size_":{"cur_img_width":1,"cur_img_height":3e9},"sensors_y_offset":0})",
        R"({"current_measure":[1],"cur_img_size_":{"cur_img_width":1,"cur_img_height":2},"sensors_y_offset":"0"})",
    };
    for (const char* bad : malformed) {
        SCOPED_TRACE(bad);
        Json::Value value;
        ASSERT_TRUE(utility::ParseJsonText(bad, value));
        EXPECT_FALSE(RoiAssistResult::Read(value).has_value());
    }
    // Fewer than eight corner values leave the rest 0.
    Json::Value shortArea;
    ASSERT_TRUE(utility::ParseJsonText(
        R"({"current_measure":[1,2],"cur_img_size_":{"cur_img_width":1,"cur_img_height":2},"sensors_y_offset":0})",
        shortArea));
    const auto shortRead = RoiAssistResult::Read(shortArea);
    ASSERT_TRUE(shortRead.has_value());
    EXPECT_EQ(shortRead->measure, (setting::MeasurementAreaSetting{1, 2, 0, 0, 0, 0, 0, 0}));
}

TEST(RoiPointSpacing, TheSpacingFollowsTheSensorBoundsDoubledWhenSubSampling) {
    testing::ScanModules modules;
    auto& settings = setting::CoreSettingManager::Instance();
    struct Case {
        const char* what;
        bool inMatrix;
        bool doubled;
        double expected;
        std::pair<double, double> limits;
    };
    // The bounds passed in are 0.02 and 0.2. Doubled they are 0.04 and 0.4, and the stored 0.3
    // fits between them; undoubled, the upper bound brings 0.3 down to 0.2.
    const Case cases[] = {
        {"sub-sampling doubles the bounds", true, true, 0.3, {0.04, 0.4}},
        {"without sub-sampling the spacing is capped", true, false, 0.2, {0.02, 0.2}},
        {"outside the matrix every entry follows", false, false, 0.2, {0.02, 0.2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto lock = settings.Lock();
            settings.MatrixEditTable["OWN"].enabled = c.inMatrix;
            // The limits start at 0, so the pair compared below must have been written by the
            // call. The lock is given back before that call is made.
            settings.PointSpacingTable = {{"OWN", {true, 0.3, {0, 0}}}};
        }
        EXPECT_DOUBLE_EQ(ScanRoiControlVisitor::RefreshPointSpacing(settings, "OWN", 0.02, 0.2, c.doubled),
                         c.expected);
        auto lock = settings.Lock();
        EXPECT_EQ(settings.PointSpacingTable["OWN"].limits, c.limits);
    }
    {
        auto lock = settings.Lock();
        settings.MatrixEditTable.clear();
        settings.PointSpacingTable.clear();
    }
    // With no entry for the sensor there is nothing to fit to the bounds, and the visitor's
    // default of 0.05 comes back.
    EXPECT_DOUBLE_EQ(ScanRoiControlVisitor::RefreshPointSpacing(settings, "OWN", 0.02, 0.2, false), 0.05);
}

}  // namespace
}  // namespace Quorvane::route
