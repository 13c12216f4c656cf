/*
 * Runs the assist sensor's exposure control from the published command to the answer for the main
 * sensor, against a simulated camera. Each fixture test lets a ControlDriver deliver a JSON
 * command, and a handler either walks the posted visitor through the reconstruction module or
 * keeps a copy for later. The results are read in three places: the answers the driver collected,
 * the settings the camera library noted and the frame rate notices on the hub. Camera library and
 * hub belong to the fixture, so tests with several cases clear them between cases.
 */
#include "Quorvane/route/assist/ScanExposureControlUsedInAssist.h"

#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/camera/FrameRateNotify.h"
#include "Quorvane/camera/NonCameraSDK.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/recon/ReconTestSupport.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;
using testing::HubMessage;

// The simulated head's camera library, noting the settings that reach it.
class ExposureRecordingSDK : public NonCameraSDK {
public:
    // Keeps the last time set for each index; the tests expect the first entry of the command's
    // list under index 1, not 0.
    void SetExposureTime(std::uint32_t index, std::uint32_t time) override { exposures[index] = time; }
    void SetGain(std::uint32_t value) override { gain = value; }
    std::map<std::uint32_t, std::uint32_t> exposures;
    // Wider than the 32-bit value it receives, so -1 can mean that no gain was set and cannot be
    // mistaken for a real one, not even a wrapped negative gain.
    std::int64_t gain = -1;
};

// Assist sensor "A" of main sensor "MAIN", with its reconstruction module on
// the simulated head.
class ExposureAssistTest : public ::testing::Test {
protected:
    // The order counts: the recording library is in place before the reconstruction module starts,
    // and the commands are registered once their factory is up.
    ExposureAssistTest()
        : camera_("Q2205-tx48-arm_rebuild"),
          folder_(testing::DefaultHeadGeometry().ExparamText()),
          layout_(testing::SensorLayout(false, "A", {})) {
        std::get<0>(std::get<2>(layout_)) = "MAIN";
        sdk_ = std::make_shared<ExposureRecordingSDK>();
        camera_.Camera().UseCamera(sdk_);
        event::EventManager::StartUp();
        ReConstructionLightLineModule::StartUp(layout_);
        ReConstructionLightLineModule::Instance().BeginMainLoop();
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        RegisterRunTimeControls();
    }
    // Takes down in reverse what the constructor started: the main loop ends before its module is
    // shut down, and the event manager, started before both, goes last.
    ~ExposureAssistTest() override {
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        ReConstructionLightLineModule::Instance().EndMainLoop();
        ReConstructionLightLineModule::ShutDown();
        event::EventManager::ShutDown();
    }

    // Builds a complete, valid command; tests that need a bad one change or remove a single field
    // afterwards. The run time guid tells one delivery from another in the answers.
    static Json::Value Forwarded(const std::string& activeDevice, const std::string& runTimeGuid) {
        Json::Value cmd;
        cmd["guid"] = "A6C4661A-4F28-4A43-BC34-949833C5B9FD";
        cmd["group"] = 20;
        cmd["name"] = "ScanExposureForAssistCmd";
        cmd["description"] = "ScanExposureForAssistCmd!";
        cmd["run_time_guid"] = runTimeGuid;
        cmd["active_device_id"] = activeDevice;
        // The fraction is there to be lost: 250.7 is cut to 250, and the modules are told 252.
        cmd["module_fps"] = 250.7;
        cmd["exposure_time"].append(120);
        cmd["exposure_time"].append(480);
        cmd["multi_exposure_active_index"]["enable"] = true;
        cmd["multi_exposure_active_index"]["index"] = 1;
        cmd["gain_setting"] = 3;
        return cmd;
    }
    static std::shared_ptr<IStateNotify> Published(const Json::Value& value) {
        return testing::PublishedOf(utility::JsonToStdString(value));
    }
    void WalkInReconstruction(ControlDriver& driver) {
        // Has to be set before the command is delivered, as a visitor that finds no handler is
        // dropped.
        driver.Handle<ScanExposureAssistVekVisitor>([](ScanExposureAssistVekVisitor& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_ReConstruction);
        });
    }
    // The frame rates the logic and reconstruction modules were told.
    std::vector<std::uint32_t> FrameRatesTold() {
        // Reading takes the notices off the hub, so a call whose result is ignored serves to throw
        // away what earlier steps left behind.
        std::vector<std::uint32_t> rates;
        while (auto told = hub_.Next(HubMessage::WorkerNotify, {}, std::chrono::seconds(0))) {
            // Worker notices of other kinds are taken off as well, but not counted.
            if (const auto* rate = dynamic_cast<const FrameRateNotify*>(told->notify.get())) {
                EXPECT_EQ(told->mask, EModuleTyp_Logic | EModuleTyp_ReConstruction);
                rates.push_back(rate->frame_rate);
            }
        }
        return rates;
    }

    // Members are destroyed from the last to the first, after the destructor body has run, so the
    // hub outlives the clock, the camera, the folder and the peers.
    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    testing::CameraModules camera_;
    testing::ExparamFolder folder_;
    SensorLayoutInfoType layout_;
    // Shared with the simulated camera, so a test can read here what the reconstruction module
    // set.
    std::shared_ptr<ExposureRecordingSDK> sdk_;
    FakePeers peers_;
};

TEST_F(ExposureAssistTest, TheCameraTakesTheExposureOnlyOnTheNamedSensorAndEachCommandIsAnsweredOnce) {
    struct Case {
        const char* active_device;
        bool applied;
    };
    // The fixture's sensor is "A", so "A" names it and "B" stands for another sensor of the same
    // main sensor.
    const Case cases[] = {{"A", true}, {"B", false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.active_device);
        // The library lives through both cases; without this reset the times set for "A" would
        // still be there when "B" is checked.
        sdk_->exposures.clear();
        sdk_->gain = -1;
        FrameRatesTold();
        ControlDriver driver(hub_, layout_, peers_);
        WalkInReconstruction(driver);
        driver.Deliver(Published(Forwarded(test.active_device, "MAIN-RUN-1")));
        ASSERT_TRUE(driver.RunUntil([&] { return !driver.MainAnswers().empty(); }));
        // Settling after the first answer gives a surplus one the chance to show up before the
        // count is checked.
        driver.Settle();

        ASSERT_EQ(driver.MainAnswers().size(), 1u);
        const Json::Value& answer = driver.MainAnswers()[0];
        EXPECT_EQ(answer["guid"].asString(), "113E514A-2D14-4093-9941-A9DF9680CD4D");
        EXPECT_EQ(answer["device_id"].asString(), "A");
        // The answer repeats the guid of the command and the run time guid of this delivery.
        EXPECT_EQ(answer["feed_back_cmd_guid"].asString(), "A6C4661A-4F28-4A43-BC34-949833C5B9FD");
        EXPECT_EQ(answer["feed_back_cmd_run_time_guid"].asString(), "MAIN-RUN-1");
        // Checked apart from the text, since jsoncpp also returns an empty string for a null
        // value.
        EXPECT_TRUE(answer["ext_str"].isString());
        EXPECT_EQ(answer["ext_str"].asString(), "");
        EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
        // The finish notice ended the control, so no control is left in the state.
        EXPECT_EQ(driver.State().CurrentControl(), nullptr);
        if (test.applied) {
            // The list 120, 480 arrives as index 1 and index 2.
            EXPECT_EQ(sdk_->exposures, (std::map<std::uint32_t, std::uint32_t>{{1, 120}, {2, 480}}));
            EXPECT_EQ(sdk_->gain, 3);
        } else {
            EXPECT_TRUE(sdk_->exposures.empty());
            EXPECT_EQ(sdk_->gain, -1);
        }
        // 250 frames per second, and two more for the modules.
        EXPECT_EQ(FrameRatesTold(), std::vector<std::uint32_t>{252});
    }
}

TEST_F(ExposureAssistTest, AForwardedExposureThatCannotBeReadOrTakenIsRefusedAndAppliesNothing) {
    struct Case {
        const char* what;
        std::function<void(Json::Value&)> change;
    };
    // The first two cases lack a field of the command; the other two have a rate outside what
    // ModuleFps converts, which runs from 0 to below 4294967296.
    const Case cases[] = {
        {"no gain", [](Json::Value& cmd) { cmd.removeMember("gain_setting"); }},
        {"no exposure times", [](Json::Value& cmd) { cmd.removeMember("exposure_time"); }},
        {"a negative frame rate", [](Json::Value& cmd) { cmd["module_fps"] = -5.0; }},
        {"a frame rate beyond 32 bits", [](Json::Value& cmd) { cmd["module_fps"] = 5e9; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        FrameRatesTold();
        ControlDriver driver(hub_, layout_, peers_);
        WalkInReconstruction(driver);
        Json::Value cmd = Forwarded("A", "MAIN-RUN-2");
        test.change(cmd);
        driver.Deliver(Published(cmd));
        // A refusal sends no answer, so the end of the control is the only thing to wait for.
        ASSERT_TRUE(driver.RunUntil([&] { return driver.State().CurrentControl() == nullptr; }));
        driver.Settle();
        EXPECT_TRUE(driver.MainAnswers().empty());
        EXPECT_TRUE(sdk_->exposures.empty());
        // A refused command stops before the visitor's work, so not even the frame rate goes out,
        // unlike a command for another sensor.
        EXPECT_TRUE(FrameRatesTold().empty());
    }
}

// An empty sensor id is another sensor's for "A": its camera keeps its
// settings, the frame rate still goes on and the answer counts.
TEST_F(ExposureAssistTest, AnEmptySensorIdIsAnotherSensorsExposure) {
    FrameRatesTold();
    ControlDriver driver(hub_, layout_, peers_);
    WalkInReconstruction(driver);
    Json::Value cmd = Forwarded("A", "MAIN-RUN-3");
    cmd["active_device_id"] = "";
    driver.Deliver(Published(cmd));
    ASSERT_TRUE(driver.RunUntil([&] { return !driver.MainAnswers().empty(); }));
    driver.Settle();
    ASSERT_EQ(driver.MainAnswers().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.MainAnswers()[0])) << driver.MainAnswers()[0];
    EXPECT_TRUE(sdk_->exposures.empty());
    // Still 250 plus 2, the same notice the named sensor would send.
    EXPECT_EQ(FrameRatesTold(), std::vector<std::uint32_t>{252});
}

// An exposure list and a gain are handed to the camera as they come: an
// empty list leaves the camera's times, a gain of -2 reaches it as the
// unsigned 4294967294.
TEST_F(ExposureAssistTest, AnEmptyExposureListAndANegativeGainAreAppliedAsTheyCome) {
    struct Case {
        const char* what;
        std::function<void(Json::Value&)> change;
        std::map<std::uint32_t, std::uint32_t> exposures;
        std::int64_t gain;
    };
    // Each case changes one field and expects the other to be applied as usual: the empty list
    // still sets gain 3, and the gain of -2, which is 4294967296 - 2 as unsigned, still sets both
    // times.
    const Case cases[] = {
        {"an empty exposure list",
         [](Json::Value& cmd) { cmd["exposure_time"] = Json::Value(Json::arrayValue); },
         {},
         3},
        {"a negative gain",
         [](Json::Value& cmd) { cmd["gain_setting"] = -2; },
         {{1, 120}, {2, 480}},
         4294967294},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        sdk_->exposures.clear();
        sdk_->gain = -1;
        FrameRatesTold();
        ControlDriver driver(hub_, layout_, peers_);
        WalkInReconstruction(driver);
        Json::Value cmd = Forwarded("A", "MAIN-RUN-5");
        test.change(cmd);
        driver.Deliver(Published(cmd));
        ASSERT_TRUE(driver.RunUntil([&] { return !driver.MainAnswers().empty(); }));
        driver.Settle();
        ASSERT_EQ(driver.MainAnswers().size(), 1u);
        EXPECT_FALSE(testing::ReplyFailed(driver.MainAnswers()[0])) << driver.MainAnswers()[0];
        EXPECT_EQ(sdk_->exposures, test.exposures);
        EXPECT_EQ(sdk_->gain, test.gain);
        EXPECT_EQ(FrameRatesTold(), std::vector<std::uint32_t>{252});
    }
}

// A sensor without an id takes an exposure for the empty id as its own.
TEST_F(ExposureAssistTest, AnEmptyOwnIdAndAnEmptySensorIdAreEqual) {
    // Only the driver gets this layout; the reconstruction module still runs with the one for "A".
    // The comparison therefore rests on the id the control was given, not on the module's.
    SensorLayoutInfoType unnamed = testing::SensorLayout(false, "", {});
    std::get<0>(std::get<2>(unnamed)) = "MAIN";
    sdk_->gain = -1;
    FrameRatesTold();
    ControlDriver driver(hub_, unnamed, peers_);
    WalkInReconstruction(driver);
    driver.Deliver(Published(Forwarded("", "MAIN-RUN-6")));
    ASSERT_TRUE(driver.RunUntil([&] { return !driver.MainAnswers().empty(); }));
    driver.Settle();
    ASSERT_EQ(driver.MainAnswers().size(), 1u);
    // The answer carries the empty id unchanged.
    EXPECT_EQ(driver.MainAnswers()[0]["device_id"].asString(), "");
    EXPECT_EQ(sdk_->exposures, (std::map<std::uint32_t, std::uint32_t>{{1, 120}, {2, 480}}));
    EXPECT_EQ(sdk_->gain, 3);
    EXPECT_EQ(FrameRatesTold(), std::vector<std::uint32_t>{252});
}

TEST(ForwardedFrameRate, OnlyARateTheModulesCanTakeIsConverted) {
    // The rate is cut, not rounded: 250.9 gives 250, and 0 is still a rate.
    EXPECT_EQ(AssistControlBase::ModuleFps(250.9), 250u);
    EXPECT_EQ(AssistControlBase::ModuleFps(0.0), 0u);
    EXPECT_FALSE(AssistControlBase::ModuleFps(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(AssistControlBase::ModuleFps(std::numeric_limits<double>::infinity()));
    // Refused although cutting the fraction would leave 0: the sign decides first.
    EXPECT_FALSE(AssistControlBase::ModuleFps(-0.5));
    // This is 2 to the power of 32, one more than the largest 32-bit value.
    EXPECT_FALSE(AssistControlBase::ModuleFps(4294967296.0));
}

TEST_F(ExposureAssistTest, AReplacedControlsLateNoticeDoesNotAnswerForItsSuccessor) {
    ControlDriver driver(hub_, layout_, peers_);
    std::vector<std::shared_ptr<ScanExposureAssistVekVisitor>> held;
    // Nothing is walked here. The handler only gets a reference, so it keeps a copy; the copy has
    // not reported yet and can still send its one notice when the test walks it.
    driver.Handle<ScanExposureAssistVekVisitor>([&held](ScanExposureAssistVekVisitor& visitor) {
        held.push_back(std::make_shared<ScanExposureAssistVekVisitor>(visitor));
    });
    driver.Deliver(Published(Forwarded("A", "MAIN-RUN-OLD")));
    ASSERT_TRUE(driver.RunUntil([&] { return held.size() == 1; }));
    // Arrives while the first control still waits for its visitor, and so replaces it.
    driver.Deliver(Published(Forwarded("A", "MAIN-RUN-NEW")));
    ASSERT_TRUE(driver.RunUntil([&] { return held.size() == 2; }));

    // Both visitors send the same notice guid; only the control identity inside tells them apart.
    // The old one's notice therefore neither answers nor ends the new control, which is still
    // there below.
    testing::WalkVisitor(*held[0], EModuleTyp_ReConstruction);
    driver.Settle();
    EXPECT_TRUE(driver.MainAnswers().empty());
    ASSERT_NE(driver.State().CurrentControl(), nullptr);

    testing::WalkVisitor(*held[1], EModuleTyp_ReConstruction);
    ASSERT_TRUE(driver.RunUntil([&] { return !driver.MainAnswers().empty(); }));
    driver.Settle();
    ASSERT_EQ(driver.MainAnswers().size(), 1u);
    EXPECT_EQ(driver.MainAnswers()[0]["feed_back_cmd_run_time_guid"].asString(), "MAIN-RUN-NEW");
    EXPECT_EQ(driver.State().CurrentControl(), nullptr);
}

// The control waits for its own notice only: no timer ends it, and work
// that cannot start is not reported.
TEST_F(ExposureAssistTest, WorkThatRunsLateIsStillAnsweredAndWorkThatNeverStartsIsNot) {
    {
        ControlDriver driver(hub_, layout_, peers_);
        std::vector<std::shared_ptr<ScanExposureAssistVekVisitor>> held;
        driver.Handle<ScanExposureAssistVekVisitor>([&held](ScanExposureAssistVekVisitor& visitor) {
            held.push_back(std::make_shared<ScanExposureAssistVekVisitor>(visitor));
        });
        driver.Deliver(Published(Forwarded("A", "MAIN-RUN-3")));
        ASSERT_TRUE(driver.RunUntil([&] { return held.size() == 1; }));
        // Lets the test's clock run out while the visitor is held back; the control has to be
        // waiting still.
        driver.Deliver(clock_.Expire());
        driver.Settle();
        EXPECT_TRUE(driver.MainAnswers().empty());
        ASSERT_NE(driver.State().CurrentControl(), nullptr);
        // The late walk leads to an ordinary successful answer.
        testing::WalkVisitor(*held[0], EModuleTyp_ReConstruction);
        ASSERT_TRUE(driver.RunUntil([&] { return !driver.MainAnswers().empty(); }));
        driver.Settle();
        ASSERT_EQ(driver.MainAnswers().size(), 1u);
        EXPECT_FALSE(testing::ReplyFailed(driver.MainAnswers()[0]));
        EXPECT_EQ(driver.MainAnswers()[0]["feed_back_cmd_run_time_guid"].asString(), "MAIN-RUN-3");
    }
    // The first half set both times on the shared library, so they are removed before the second
    // half checks that nothing was set.
    sdk_->exposures.clear();
    {
        // No reconstruction worker: the visitor is dropped.
        ControlDriver driver(hub_, layout_, peers_);
        driver.Deliver(Published(Forwarded("A", "MAIN-RUN-4")));
        // The drop makes the visitor report a failure text, which ends the control without an
        // answer to the main sensor.
        ASSERT_TRUE(driver.RunUntil([&] { return driver.State().CurrentControl() == nullptr; }));
        driver.Settle();
        EXPECT_TRUE(driver.MainAnswers().empty());
        EXPECT_TRUE(sdk_->exposures.empty());
    }
}

}  // namespace
}  // namespace Quorvane::route
