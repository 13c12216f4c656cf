// Run-time controls on the simulated head: the visitors walk the real core
// and reconstruction modules, and what they change shows in the profiles.

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/command/CoreFrameAccess.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/route/acquisition/ScanExposureControl.h"
#include "Quorvane/route/job_system/PlayStateControl.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlRequestTestSupport.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/HeadRigTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/testing/OwnProcessTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace Quorvane::route {
namespace {

// A wide plate under the line: every column sees it.
constexpr const char* kHeadPlateScene = R"({"speed_mm_per_s": 100, "noise_px": 0, "parts": [
    {"type": "plate", "x": -60, "width": 120, "y": 0, "length": 100000, "height": 10}]})";

constexpr std::uint32_t kHeadExposureModules =
    EModuleTyp_Core | EModuleTyp_ReConstruction | EModuleTyp_PointCloudGen;

// The camera library stays loaded once started: each test runs in its own
// process and starts the head there.
class ControlsOnHead : public ::testing::Test {
protected:
    ControlsOnHead() : layout_(testing::StandaloneMainSensor()) {
        std::get<1>(layout_) = "S1";
        std::get<0>(std::get<2>(layout_)) = "S1";
    }
    ~ControlsOnHead() override {
        if (rig_) {
            UnregisterRunTimeControls();
            command::CommandFactory::ShutDown();
        }
    }

    void StartHead() {
        rig_ = std::make_unique<testing::CoreHeadRig>(RigOptions());
        {
            auto& settings = APPSettingManager::Instance();
            auto lock = settings.Lock();
            settings.device_id_ = "S1";
        }
        {
            // What the job synchronisation records for this sensor.
            auto& core = setting::CoreSettingManager::Instance();
            auto lock = core.Lock();
            CamearManager& camera = CamearManager::Instance();
            const std::pair<std::int32_t, std::int32_t> size{camera.GetImageWidth(), camera.GetImageHeight()};
            core.InitialImageSizeTable["S1"] = size;
            core.CurrentImageSizeTable["S1"] = size;
            core.SubSamplingTable["S1"];
        }
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        RegisterRunTimeControls();
        rig_->Start();
    }

    static testing::CoreHeadRig::Options RigOptions() {
        testing::CoreHeadRig::Options options = testing::HeadSceneOptions(kHeadPlateScene);
        options.exposure_us = 100;
        return options;
    }

    // Runs the frame loops until the next frames come and gives the mean
    // number of measured points per profile over them.
    double MeanPointsPerProfile(std::size_t frames = 20) {
        std::size_t profiles = 0, points = 0;
        std::shared_ptr<const command::CoreFrameState> last = command::CoreFrameAccess::CoreFrame();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (profiles < frames && std::chrono::steady_clock::now() < deadline) {
            rig_->Recon().FixedUpdate();
            rig_->Core().FixedUpdate();
            auto frame = command::CoreFrameAccess::CoreFrame();
            if (!frame || frame == last) {
                continue;
            }
            last = frame;
            for (const auto& profile : std::get<1>(frame->top)) {
                if (!profile) {
                    continue;
                }
                ++profiles;
                for (const std::int16_t z : profile->profile_data_z) {
                    if (z < scan::SInvalidValue16 && z > -scan::SInvalidValue16) {
                        ++points;
                    }
                }
            }
        }
        return profiles == 0 ? -1.0 : static_cast<double>(points) / static_cast<double>(profiles);
    }

    // The profiles that reach the core module while its loops run for a
    // while (frames already on their way are drained first).
    std::size_t ProfilesWithin(int loops) {
        std::size_t profiles = 0;
        const scan::ProfileData* last = LatestProfile();
        for (int i = 0; i < loops; ++i) {
            rig_->Recon().FixedUpdate();
            rig_->Core().FixedUpdate();
            const scan::ProfileData* latest = LatestProfile();
            if (latest != nullptr && latest != last) {
                last = latest;
                ++profiles;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return profiles;
    }

    // Runs the loops until the given number of new profiles came (60 s at
    // most); the number that came.
    std::size_t AwaitProfiles(std::size_t wanted) {
        std::size_t profiles = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (profiles < wanted && std::chrono::steady_clock::now() < deadline) {
            profiles += ProfilesWithin(10);
        }
        return profiles;
    }
    // Runs the loops until no new profile came for a while: the frames on
    // their way are taken.
    void DrainProfiles() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ProfilesWithin(100) != 0 && std::chrono::steady_clock::now() < deadline) {
        }
    }

    // The core module keeps its current frame between new ones: a new
    // profile is a new record.
    static const scan::ProfileData* LatestProfile() {
        const auto frame = command::CoreFrameAccess::CoreFrame();
        if (!frame || std::get<1>(frame->top).empty()) {
            return nullptr;
        }
        return std::get<1>(frame->top).back().get();
    }

    static std::string PlayRequest(std::uint8_t event, bool running, bool step,
                                   const std::string& runTimeGuid) {
        setting::PlayStateSetting play;
        play.play_command = event;
        play.play_state = running ? 1 : 0;
        play.next_state = step ? 1 : 0;
        return testing::PlayStateRequestText(play, runTimeGuid);
    }

    Json::Value Play(std::uint8_t event, bool running, bool step, const std::string& runTimeGuid) {
        testing::ControlDriver driver(hub_, layout_, peers_);
        driver.Handle<PlayStateToGlobalVekVisitor>([](PlayStateToGlobalVekVisitor& visitor) {
            testing::WalkVisitor(visitor, kHeadExposureModules);
        });
        driver.Handle<SendPlayStateVekResultToFrontend>([](SendPlayStateVekResultToFrontend& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core);
        });
        driver.Request(PlayRequest(event, running, step, runTimeGuid));
        EXPECT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        EXPECT_EQ(driver.Replies().size(), 1u);
        return driver.Replies().empty() ? Json::Value() : driver.Replies().back();
    }

    static std::string ExposureRequest(std::int32_t exposureTime, const std::string& runTimeGuid) {
        return testing::ExposureRequestText(job::JobManager::Instance().GetDefaultJob()->GetGuid(),
                                            exposureTime, runTimeGuid);
    }

    // One exposure request through the run-time state, its visitors walked
    // through the running modules; the reply.
    Json::Value ChangeExposure(std::int32_t exposureTime, const std::string& runTimeGuid) {
        testing::ControlDriver driver(hub_, layout_, peers_);
        driver.Handle<ScanExposureGlobalVekVisitor>([](ScanExposureGlobalVekVisitor& visitor) {
            testing::WalkVisitor(visitor, kHeadExposureModules);
        });
        driver.Handle<SendScanExposureResultToFrontend>([](SendScanExposureResultToFrontend& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core);
        });
        driver.Request(ExposureRequest(exposureTime, runTimeGuid));
        EXPECT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        EXPECT_EQ(driver.Replies().size(), 1u);
        EXPECT_EQ(driver.OpenBatches(), 0) << "capture runs again";
        return driver.Replies().empty() ? Json::Value() : driver.Replies().back();
    }

    std::unique_ptr<testing::CoreHeadRig> rig_;
    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    testing::FakePeers peers_;
    SensorLayoutInfoType layout_;
};

// The head's line saturates at 200 us and is too faint to find at a few
// microseconds: the exposure the control applies decides whether the plate is
// measured at all.
TEST_F(ControlsOnHead, AnExposureChangeReachesTheCameraAndTheReplyCarriesItsModels) {
    if (Quorvane::testing::RanInItsOwnProcess()) {
        return;
    }
    StartHead();
    const double before = MeanPointsPerProfile();
    ASSERT_GT(before, 100.0) << "the plate is measured at 100 us";

    const Json::Value faint = ChangeExposure(2, "REQ-F");
    ASSERT_FALSE(testing::ReplyFailed(faint)) << faint;
    EXPECT_EQ(faint["run_time_guid"].asString(), "REQ-F");
    Json::Value result;
    ASSERT_TRUE(utility::ParseJsonText(faint["ret_param_serialize_string"].asString(), result));
    std::vector<std::string> guids;
    for (const Json::Value& model : result["models"]) {
        guids.push_back(model["guid"].asString());
    }
    EXPECT_EQ(guids, (std::vector<std::string>{scan::ScanCommonGuid::ScanExposeSettingGuid_,
                                               scan::ScanCommonGuid::TriggleSourceGuid_,
                                               scan::ScanCommonGuid::HDRParameterGuid_}));
    MeanPointsPerProfile(5);  // frames captured before the change
    EXPECT_LT(MeanPointsPerProfile(), before / 4) << "a 2 us line is too faint to find";

    const Json::Value bright = ChangeExposure(100, "REQ-B");
    ASSERT_FALSE(testing::ReplyFailed(bright)) << bright;
    MeanPointsPerProfile(5);
    EXPECT_GT(MeanPointsPerProfile(), before * 0.9) << "back at 100 us the plate is measured again";
}

// Stop halts the head's frames, a step brings single frames, play runs them again.
TEST_F(ControlsOnHead, PlayStopAndStepDriveTheHeadsFrames) {
    if (Quorvane::testing::RanInItsOwnProcess()) {
        return;
    }
    StartHead();
    ASSERT_GT(AwaitProfiles(10), 0u) << "the head runs";

    const Json::Value stopped = Play(4, false, false, "REQ-STOP");
    ASSERT_FALSE(testing::ReplyFailed(stopped)) << stopped;
    DrainProfiles();
    EXPECT_EQ(ProfilesWithin(300), 0u) << "no frame while stopped";

    const Json::Value stepped = Play(3, false, true, "REQ-STEP");
    ASSERT_FALSE(testing::ReplyFailed(stepped)) << stepped;
    std::size_t afterStep = AwaitProfiles(1);
    EXPECT_GE(afterStep, 1u) << "a step brings a frame";
    afterStep += ProfilesWithin(300);
    EXPECT_LT(afterStep, 20u) << "a step does not start the head";

    const Json::Value playing = Play(4, true, false, "REQ-PLAY");
    ASSERT_FALSE(testing::ReplyFailed(playing)) << playing;
    EXPECT_GE(AwaitProfiles(50), 50u) << "frames flow again";
}

}  // namespace
}  // namespace Quorvane::route
