/*
 * Checks the SDK request visitors by walking them through their modules and comparing the answer,
 * the route and the side effects. Captured replaces Post, so notifications land in a list and not
 * in a hub; Walk plays the part of the hub and the workers; OnlyCode and SentFrameRates then sort
 * the list. Some tests run with no module started, to see refusals and exceptions, while the
 * fixture SdkVisitorsWithModules starts the modules and puts in a camera that records its calls.
 * Order inside a test matters, because settings and module state carry over from one walk to the
 * next.
 */
#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/FrameRateNotify.h"
#include "Quorvane/camera/NonCameraSDK.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/recon/ReconTestSupport.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "Quorvane/sdk_server/ChangeExposureVisitor.h"
#include "Quorvane/sdk_server/ChangeLaserStateVisitor.h"
#include "Quorvane/sdk_server/ExtTriggerControlVisitor.h"
#include "Quorvane/sdk_server/FramePeriodToggleVisitor.h"
#include "Quorvane/sdk_server/IOLevelSignalTriggerVisitor.h"
#include "Quorvane/sdk_server/JobSwitchVisitor.h"
#include "Quorvane/sdk_server/PlayTriggerVisitor.h"
#include "Quorvane/sdk_server/PointCloudLengthVisitor.h"
#include "Quorvane/sdk_server/SDKServerManager.h"
#include "Quorvane/sdk_server/ScanFpsControlVisitor.h"
#include "Quorvane/sdk_server/ScanModelControlVisitor.h"
#include "Quorvane/sdk_server/SdkRebootVekVisitor.h"
#include "Quorvane/sdk_server/SdkTestSupport.h"
#include "Quorvane/sdk_server/SoftTriggerVisitor.h"
#include "Quorvane/sdk_server/TriggerSourceControlVisitor.h"
#include "common/runtime/DevicePlatform.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace Quorvane {
namespace {

// What the visitor posted, instead of sending it to a hub.
template <class Visitor>
class Captured : public Visitor {
public:
    using Visitor::Visitor;
    // Mask and notification in posting order; the shared pointers keep the notifications alive for
    // the helpers that look into them.
    std::vector<std::pair<std::uint32_t, std::shared_ptr<IStateNotify>>> posted;

protected:
    void Post(std::uint32_t mask, const std::shared_ptr<IStateNotify>& notify) override {
        posted.emplace_back(mask, notify);
    }
};

// Walks the visitor through its modules as the hub and the workers do; the
// modules it visited, in order.
std::vector<EModuleTyp> Walk(IModuleVisitor& visitor) {
    std::vector<EModuleTyp> visited;
    // The bound of 8 stops a visitor whose route runs in a circle. GetNexVekModule is asked after
    // the last module too, which is where a route that ends without an answer is refused.
    for (EModuleTyp module = visitor.GetInitVekModule(); module != EModuleTyp_None && visited.size() < 8;
         module = visitor.GetNexVekModule()) {
        visited.push_back(module);
        // Comes first because PreUpdate hands the current module to the visitor's step.
        visitor.EntranceModule(module);
        visitor.PreUpdate();
        visitor.FixedUpdate();
        visitor.PostUpdate();
    }
    return visited;
}

// The code of the one finish notification the visitor posted; other
// notifications (frame rates for the modules) are passed over.
template <class Visitor>
std::uint16_t OnlyCode(const Captured<Visitor>& visitor) {
    // Borrowed pointers, valid as long as the visitor and its list are.
    std::vector<const SdkVisitorFinishNotify*> finishes;
    for (const auto& [mask, notify] : visitor.posted) {
        if (const auto* finish = dynamic_cast<const SdkVisitorFinishNotify*>(notify.get())) {
            finishes.push_back(finish);
        }
    }
    // An EXPECT, as gtest's ASSERT macros need a function returning void; the 999 below, neither
    // of the two codes, then makes the caller's comparison fail too.
    EXPECT_EQ(finishes.size(), 1u);
    if (finishes.empty())
        return 999;
    EXPECT_EQ(finishes.front()->GetNotifyName(), visitor.NotifyName());
    return finishes.front()->result_code_;
}

// The frame rates the visitor sent to the modules, with their masks.
template <class Visitor>
std::vector<std::pair<std::uint32_t, std::uint32_t>> SentFrameRates(const Captured<Visitor>& visitor) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rates;
    for (const auto& [mask, notify] : visitor.posted) {
        if (const auto* rate = dynamic_cast<const FrameRateNotify*>(notify.get())) {
            rates.emplace_back(mask, rate->frame_rate);
        }
    }
    return rates;
}

// The answer of a visitor walked without any module running, and how many
// modules it visited.
template <class Visitor, class SetUp>
std::pair<std::uint16_t, std::size_t> WalkAlone(SetUp setUp) {
    // Needs a visitor that can be made without arguments; setUp then fills in the request. It gets
    // the Captured type, which is why the callers pass lambdas taking auto&.
    Captured<Visitor> visitor;
    setUp(visitor);
    const std::size_t visited = Walk(visitor).size();
    return {OnlyCode(visitor), visited};
}

TEST(SdkVisitors, OutOfRangeRequestsAreRefusedWithOneAnswerBeforeAnythingIsTouched) {
    // No module runs here: a visitor that went on to touch one would throw
    // and still answer 1, so it must also stop in its first module.
    struct Case {
        const char* name;
        // Hides the differing visitor types, so one table can hold them; the walk runs when the
        // loop calls it.
        std::function<std::pair<std::uint16_t, std::size_t>()> walk;
    };
    // Values just outside the accepted ones on both sides, 3 and -1 for the scan mode, 4 and -1
    // for the trigger source, and a NaN, for which range comparisons are false.
    const std::vector<Case> cases{
        {"frame rate NaN",
         [] {
             return WalkAlone<ScanFpsControlVisitor>(
                 [](auto& v) { v.frame_rate_ = std::numeric_limits<float>::quiet_NaN(); });
         }},
        {"scan mode 3",
         [] { return WalkAlone<ScanModelControlVisitor>([](auto& v) { v.scan_model_ = 3; }); }},
        {"scan mode -1",
         [] { return WalkAlone<ScanModelControlVisitor>([](auto& v) { v.scan_model_ = -1; }); }},
        {"trigger source 4",
         [] { return WalkAlone<TriggerSourceControlVisitor>([](auto& v) { v.trigger_source_ = 4; }); }},
        {"trigger source -1",
         [] { return WalkAlone<TriggerSourceControlVisitor>([](auto& v) { v.trigger_source_ = -1; }); }},
    };
    for (const Case& c : cases) {
        const auto [code, visited] = c.walk();
        EXPECT_EQ(code, SdkVisitor::kRefused) << c.name;
        EXPECT_EQ(visited, 1u) << c.name;
    }
}

TEST(SdkVisitors, AVisitorThatThrowsStillAnswersOnce) {
    Captured<SoftTriggerVisitor> visitor;  // no camera manager is running
    // The exception is caught in PreUpdate, which finishes the visitor with kRefused;
    // GetNexVekModule then returns None, so the first module is also the last.
    EXPECT_EQ(Walk(visitor), std::vector<EModuleTyp>{EModuleTyp_ReConstruction});
    EXPECT_EQ(OnlyCode(visitor), SdkVisitor::kRefused);
}

TEST(SdkVisitors, AVisitorDroppedOnItsWayAnswersOnce) {
    Captured<ExtTriggerControlVisitor> visitor;
    // No module has been entered yet. The first drop finishes the visitor, the second finds it
    // finished and posts nothing.
    visitor.OnDropped();
    visitor.OnDropped();
    EXPECT_EQ(OnlyCode(visitor), SdkVisitor::kRefused);
    EXPECT_EQ(visitor.GetNexVekModule(), EModuleTyp_None);
}

TEST(SdkVisitors, AFramePeriodCannotBeToggledWithoutPointCloudGeneration) {
    Captured<FramePeriodToggleVisitor> visitor;
    // The route does not depend on the module running: the visitor still enters its one module and
    // is refused there.
    EXPECT_EQ(Walk(visitor), std::vector<EModuleTyp>{EModuleTyp_PointCloudGen});
    EXPECT_EQ(OnlyCode(visitor), SdkVisitor::kRefused);
}

// A camera that answers like the no-camera one and writes down what reaches it.
class RecordingCameraSDK : public NonCameraSDK {
public:
    // The overrides below log a short text and leave the base class out; tests compare these texts
    // word for word, so a changed wording must be changed there as well.
    void OpenLaser() override { calls.push_back("OpenLaser"); }
    void CloseLaser() override { calls.push_back("CloseLaser"); }
    void SetLaserMode(std::uint32_t mode) override {
        calls.push_back("SetLaserMode " + std::to_string(mode));
    }
    void WRFifo(std::uint32_t channel) override { calls.push_back("WRFifo " + std::to_string(channel)); }
    void SetOutputSWTrigger(std::uint32_t channel) override {
        calls.push_back("OutputSWTrigger " + std::to_string(channel));
    }
    void VekSoftTrigger() override {
        calls.push_back("VekSoftTrigger");
        // Read at the moment of the trigger, since a look after the walk could not tell whether
        // the flag was set before or after the call.
        single_frame_at_trigger = ReConstructionLightLineModule::Instance().IsSingleFrame();
    }
    void SetDoorControlEn(bool enable) override {
        calls.push_back(enable ? "SetDoorControlEn on" : "SetDoorControlEn off");
    }
    void SetTriSource(ETriggerSource source) override {
        calls.push_back("SetTriSource " + std::to_string(static_cast<int>(source)));
    }
    // The argument is left out of the log; the tests count these calls and do not look at the
    // value.
    void SetTriggerSpace(std::uint64_t) override { calls.push_back("SetTriggerSpace"); }
    bool single_frame_at_trigger = false;
    void SetGlobalControl(bool run) override {
        calls.push_back(run ? "SetGlobalControl on" : "SetGlobalControl off");
        // Kept so that GetGlobalControlState answers with the state last asked for; it starts as
        // stopped.
        running = run;
    }
    std::int32_t GetGlobalControlState() override { return running ? 1 : 0; }
    bool running = false;
    void SetExposureNum(std::uint32_t count) override {
        calls.push_back("SetExposureNum " + std::to_string(count));
    }
    void SetExposureTime(std::uint32_t index, std::uint32_t time) override {
        calls.push_back("SetExposureTime " + std::to_string(index) + " " + std::to_string(time));
    }
    std::vector<std::string> calls;
};

class SdkVisitorsWithModules : public ::testing::Test {
protected:
    // camera_ and folder_ are built before the body runs, so the camera modules exist when the
    // recording camera is put in and the further modules start.
    SdkVisitorsWithModules()
        : camera_("Q2205-tx48-arm_rebuild"), folder_(testing::DefaultHeadGeometry().ExparamText()) {
        sdk_ = std::make_shared<RecordingCameraSDK>();
        camera_.Camera().UseCamera(sdk_);
        // It may be running already; it is started only if not, and the destructor tests again
        // before stopping it.
        if (!event::EventManager::IsStartedUp())
            event::EventManager::StartUp();
        ReConstructionLightLineModule::StartUp(
            SensorLayoutInfoType{true, "S1", {"S1", 0, 0, 0}, {}, {false, false}});
        ReConstructionLightLineModule::Instance().BeginMainLoop();
        PointCloudGenModule::StartUp(SensorLayoutInfoType{true, "S1", {"S1", 0, 0, 0}, {}, {false, false}});
        // Drops whatever the start-up sent to the camera, so a test sees the calls of its own
        // visitor.
        sdk_->calls.clear();
    }
    ~SdkVisitorsWithModules() override {
        // The reverse of the start: point-cloud generation goes first, and the main loop ends
        // before its module shuts down. camera_ and folder_ are destroyed after this body, so the
        // modules still have them here.
        PointCloudGenModule::ShutDown();
        ReConstructionLightLineModule::Instance().EndMainLoop();
        ReConstructionLightLineModule::ShutDown();
        if (event::EventManager::IsStartedUp())
            event::EventManager::ShutDown();
    }
    setting::CoreSettingManager& Settings() { return setting::CoreSettingManager::Instance(); }

    testing::CameraModules camera_;
    testing::ExparamFolder folder_;
    std::shared_ptr<RecordingCameraSDK> sdk_;
};

TEST_F(SdkVisitorsWithModules, LaserStatesReachTheCamera) {
    // Opening comes before the mode, and the comparison keeps that order. State 3 is not refused:
    // it causes no camera call and still answers kDone.
    const std::vector<std::pair<std::uint32_t, std::vector<std::string>>> cases{
        {0, {"OpenLaser", "SetLaserMode 1"}},
        {1, {"OpenLaser", "SetLaserMode 0"}},
        {2, {"CloseLaser"}},
        {3, {}}};
    for (const auto& [state, calls] : cases) {
        sdk_->calls.clear();
        Captured<ChangeLaserStateVisitor> visitor;
        visitor.laser_state_ = state;
        Walk(visitor);
        EXPECT_EQ(OnlyCode(visitor), SdkVisitor::kDone) << state;
        EXPECT_EQ(sdk_->calls, calls) << state;
    }
}

// Exposure and output level go to the camera as asked, which keeps its own
// limits; the answer is 0.
TEST_F(SdkVisitorsWithModules, OneExposureAndOneOutputLevelHandedOnUnchecked) {
    for (std::uint32_t time : {1000u, 0u, 400000u}) {
        sdk_->calls.clear();
        Captured<ChangeExposureVisitor> exposure;
        exposure.exposure_time_ = time;
        Walk(exposure);
        EXPECT_EQ(OnlyCode(exposure), SdkVisitor::kDone) << time;
        // Searched for and not compared as a whole list, so further calls around the exposure do
        // not matter; the output level below is compared exactly, with WRFifo before the trigger.
        EXPECT_NE(std::find(sdk_->calls.begin(), sdk_->calls.end(), "SetExposureNum 1"), sdk_->calls.end());
        EXPECT_NE(
            std::find(sdk_->calls.begin(), sdk_->calls.end(), "SetExposureTime 1 " + std::to_string(time)),
            sdk_->calls.end())
            << time;
    }
    for (std::uint8_t level : {1, 2}) {
        sdk_->calls.clear();
        Captured<IOLevelSignalTriggerVisitor> output;
        output.io_level_ = level;
        Walk(output);
        // int{level} prints a number; a std::uint8_t would go to the stream as a character.
        EXPECT_EQ(OnlyCode(output), SdkVisitor::kDone) << int{level};
        const std::string channel = std::to_string(level);
        EXPECT_EQ(sdk_->calls, (std::vector<std::string>{"WRFifo " + channel, "OutputSWTrigger " + channel}));
    }
}

TEST_F(SdkVisitorsWithModules, SoftTriggerOnlyWhileTheSourceIsSoftware) {
    // IsSingleFrame returns a reference, so this clears the flag; without it the check after the
    // refused trigger could fail on a value left from before.
    ReConstructionLightLineModule::Instance().IsSingleFrame() = false;
    camera_.Camera().tri_source_ = CameraSDK::EncoderTrigger;
    Captured<SoftTriggerVisitor> refused;
    Walk(refused);
    EXPECT_EQ(OnlyCode(refused), SdkVisitor::kRefused);
    // The refusal has to come before both the camera call and the single-frame flag.
    EXPECT_TRUE(sdk_->calls.empty());
    EXPECT_FALSE(ReConstructionLightLineModule::Instance().IsSingleFrame());

    camera_.Camera().tri_source_ = CameraSDK::SoftwareTrigger;
    Captured<SoftTriggerVisitor> fired;
    Walk(fired);
    EXPECT_EQ(OnlyCode(fired), SdkVisitor::kDone);
    EXPECT_EQ(sdk_->calls, std::vector<std::string>{"VekSoftTrigger"});
    // Set before the trigger, so the one frame it takes is reconstructed alone.
    EXPECT_TRUE(sdk_->single_frame_at_trigger);
}

TEST_F(SdkVisitorsWithModules, TheGateRequestIsWrittenIntoTheGateOfTheCurrentSourceOnly) {
    struct Case {
        std::int32_t source;
        bool time_gate;
        bool encoder_gate;
        bool software_gate;
    };
    // The external input (2) has no gate of its own.
    const Case cases[] = {
        {0, true, false, false}, {1, false, true, false}, {2, false, false, false}, {3, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        {
            // The block gives the lock back before the walk, in which the visitor writes these
            // same settings.
            const auto lock = Settings().Lock();
            auto& trigger = Settings().TriggerSource;
            trigger.source.triggerSource = c.source;
            // With the three gates cleared each time, a gate found set afterwards can only come
            // from this visitor.
            trigger.time.gate = trigger.encoder.gate = trigger.software.gate = false;
        }
        sdk_->calls.clear();
        Captured<ExtTriggerControlVisitor> visitor;
        visitor.gate_enable_ = true;
        EXPECT_EQ(Walk(visitor), (std::vector<EModuleTyp>{EModuleTyp_Core, EModuleTyp_ReConstruction}));
        EXPECT_EQ(OnlyCode(visitor), SdkVisitor::kDone);
        const auto& trigger = Settings().TriggerSource;
        EXPECT_EQ(trigger.time.gate, c.time_gate);
        EXPECT_EQ(trigger.encoder.gate, c.encoder_gate);
        EXPECT_EQ(trigger.software.gate, c.software_gate);
        EXPECT_EQ(trigger.source.triggerSource, c.source);
        // The camera takes the request whatever the source.
        EXPECT_NE(std::find(sdk_->calls.begin(), sdk_->calls.end(), "SetDoorControlEn on"),
                  sdk_->calls.end());
    }
}

TEST_F(SdkVisitorsWithModules, ANewTriggerSourceReachesTheModulesWithItsFrameRateAndThePointCloudGenerator) {
    // The exposure and image-size tables below are filled under this same key, S1.
    setting::CoreSettingManager::Instance().OwnSensorId = "S1";
    {
        const auto lock = Settings().Lock();
        // An exposure of 2000 us leaves room for at most 1,000,000 / 2000 = 500 frames a second,
        // well above the 123.4 set below.
        Settings().ExposureSettingTable["S1"].single = {2000, 0, 0};
        Settings().CurrentImageSizeTable["S1"] = {640, 100};
        Settings().ScanModel = 1;
        Settings().TriggerSource.source.triggerSource = 1;
        Settings().TriggerSource.time.frameRate.value = 123.4f;
        Settings().TriggerSource.encoder.spacing.value = 0.25f;
    }
    PointCloudGenModule::Instance().SwitchGeneration(true, 100);
    struct Case {
        std::int32_t source;
    };
    // Source 2, the external input, is not among these. The settings carry over between the
    // rounds, so a round starts from the source the one before it left.
    for (const Case c : {Case{0}, Case{1}, Case{3}}) {
        SCOPED_TRACE(c.source);
        sdk_->calls.clear();
        Captured<TriggerSourceControlVisitor> visitor;
        visitor.trigger_source_ = c.source;
        EXPECT_EQ(Walk(visitor), (std::vector<EModuleTyp>{EModuleTyp_Core, EModuleTyp_ReConstruction,
                                                          EModuleTyp_PointCloudGen}));
        EXPECT_EQ(OnlyCode(visitor), SdkVisitor::kDone);
        EXPECT_EQ(Settings().TriggerSource.source.triggerSource, c.source);
        // The time source runs at the configured rate, so the expected number is spelled out for
        // it alone.
        if (c.source == 0) {
            // Below what a 2000 us exposure allows: the rate stays as set.
            EXPECT_NEAR(visitor.frame_rate_in_use_, 123.4, 1e-4);
        }
        // Every paced module gets one limit; at 123.4 frames a second it is
        // 124 + 2.
        const auto sent = SentFrameRates(visitor);
        // ASSERT, because the lines below read sent[0].
        ASSERT_EQ(sent.size(), 1u);
        // 31 is the mask NotifyModulesFrameRate posts to: the bits of its five modules together.
        EXPECT_EQ(sent[0].first, 31u);
        if (c.source == 0) {
            EXPECT_EQ(sent[0].second, 126u);
        }
        EXPECT_NE(
            std::find(sdk_->calls.begin(), sdk_->calls.end(), "SetTriSource " + std::to_string(c.source)),
            sdk_->calls.end());
        const auto& generated = PointCloudGenModule::Instance().GetTriggerSrc();
        EXPECT_EQ(generated.source.triggerSource, c.source);
        // Compared with the copy the visitor holds, not with the 0.25 set above, so the two need
        // only agree with each other.
        EXPECT_FLOAT_EQ(generated.encoder.spacing.value, visitor.trigger_source_info_.encoder.spacing.value);
    }
    // The generator rebuilt its geometry for the new row spacing.
    EXPECT_GE(PointCloudGenModule::Instance().RebuildCount(), 1u);
}

TEST_F(SdkVisitorsWithModules, AFramePeriodIsStartedAndEndedOnlyInVariableLengthUnderSoftwareControl) {
    auto& generation = PointCloudGenModule::Instance();
    struct Case {
        const char* what;
        std::int32_t mode;
        std::int32_t start_stop_control;
        bool software_start_before;
        bool requested;
        std::uint16_t code;
        // Equals requested in the rows that are carried out and software_start_before in the
        // refused ones. The request differs from the starting value in each row, so an unwanted
        // change would show: "end, fixed length" begins true, asks for false and must stay true.
        bool software_start_after;
    };
    const Case cases[] = {
        {"start, variable length by software", 2, 0, false, true, SdkVisitor::kDone, true},
        {"end, variable length by software", 2, 0, true, false, SdkVisitor::kDone, false},
        {"start, fixed length", 1, 0, false, true, SdkVisitor::kRefused, false},
        {"end, fixed length", 1, 0, true, false, SdkVisitor::kRefused, true},
        {"start, variable length by the external input", 2, 1, false, true, SdkVisitor::kRefused, false},
        {"start, continuous", 0, 0, false, true, SdkVisitor::kRefused, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setting::SurfaceGenSetting surface;
        surface.mode = c.mode;
        surface.startStopControl = c.start_stop_control;
        surface.softwareStartStop = c.software_start_before;
        // Given straight to the generator, since this visitor visits no other module.
        generation.SetSurfaceGenType(surface);
        Captured<FramePeriodToggleVisitor> visitor;
        visitor.frame_period_state_ = c.requested;
        EXPECT_EQ(Walk(visitor), std::vector<EModuleTyp>{EModuleTyp_PointCloudGen});
        EXPECT_EQ(OnlyCode(visitor), c.code);
        EXPECT_EQ(generation.GetSurfaceGenType().softwareStartStop, c.software_start_after);
        EXPECT_EQ(generation.GetSurfaceGenType().mode, c.mode);
    }
}

TEST_F(SdkVisitorsWithModules, ALengthChangesFixedOrVariableGenerationOnly) {
    setting::CoreSettingManager::Instance().OwnSensorId = "S1";
    {
        const auto lock = Settings().Lock();
        Settings().ExposureSettingTable["S1"].single = {2000, 0, 0};
        Settings().CurrentImageSizeTable["S1"] = {640, 100};
        Settings().ScanModel = 2;
        Settings().TriggerSource.source.triggerSource = 2;
        // With rows 0.5 apart, a length of 150 is 150 / 0.5 = 300 rows and one of 40 is 80, the
        // figures in the table; 40000 would be 80000 rows.
        Settings().TriggerSource.external.ySpacing.value = 0.5f;
    }
    auto& generation = PointCloudGenModule::Instance();
    generation.SwitchGeneration(true, 100);
    struct Case {
        const char* what;
        std::int32_t mode;
        double length;
        std::uint16_t code;
        double fixed_after;
        double maximum_after;
        // -1 means the row count from before the walk must still hold.
        std::int32_t rows_after;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 10.0 and 20.0 are what a freshly made SurfaceGenSetting holds for the fixed and the maximum
    // length. A fixed request replaces the first, a variable one the second, and a refused one
    // neither.
    const Case cases[] = {
        {"fixed length", 1, 150.0, SdkVisitor::kDone, 150.0, 20.0, 300},
        {"variable length", 2, 40.0, SdkVisitor::kDone, 10.0, 40.0, 80},
        {"continuous", 0, 150.0, SdkVisitor::kRefused, 10.0, 20.0, -1},
        {"rotational", 3, 150.0, SdkVisitor::kRefused, 10.0, 20.0, -1},
        {"no number", 1, nan, SdkVisitor::kRefused, 10.0, 20.0, -1},
        {"negative", 1, -5.0, SdkVisitor::kRefused, 10.0, 20.0, -1},
        {"more rows than a cloud holds", 1, 40000.0, SdkVisitor::kRefused, 10.0, 20.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setting::SurfaceGenSetting surface;
        surface.mode = c.mode;
        {
            const auto lock = Settings().Lock();
            // The core settings and the generator start each case from the same values, because
            // the checks afterwards expect them to agree in both places.
            Settings().SurfaceGen = surface;
        }
        generation.SetSurfaceGenType(surface);
        generation.SetTriggerSrc(CameraUtility::GetTriSourceSettingInfo());
        // Brings the generator up to date with the new mode and source first, so that rowsBefore
        // is counted with them.
        generation.DirtyUpdate();
        const std::int32_t rowsBefore = generation.TotalRows();
        Captured<PointCloudLengthVisitor> visitor;
        visitor.length_ = c.length;
        Walk(visitor);
        EXPECT_EQ(OnlyCode(visitor), c.code);
        EXPECT_DOUBLE_EQ(Settings().SurfaceGen.fixedLength, c.fixed_after);
        EXPECT_DOUBLE_EQ(Settings().SurfaceGen.maximumLength, c.maximum_after);
        EXPECT_DOUBLE_EQ(generation.GetSurfaceGenType().fixedLength, c.fixed_after);
        EXPECT_DOUBLE_EQ(generation.GetSurfaceGenType().maximumLength, c.maximum_after);
        EXPECT_EQ(generation.TotalRows(), c.rows_after < 0 ? rowsBefore : c.rows_after);
    }

    // A multi-sensor trigger master spaces the whole layout's triggers: the
    // reconstruction keeps its trigger space then.
    {
        const auto lock = Settings().Lock();
        Settings().SurfaceGen.mode = 1;
        Settings().SubSamplingTable["S1"].enabled = false;  // a master reads every sensor's
    }
    // Both rounds ask for 50.0, so the second also shows that an unchanged length is accepted.
    for (const bool master : {false, true}) {
        SCOPED_TRACE(master ? "multi-sensor trigger master" : "own trigger");
        {
            const auto lock = Settings().Lock();
            Settings().MultiSensorMaster = master;
        }
        sdk_->calls.clear();
        Captured<PointCloudLengthVisitor> visitor;
        visitor.length_ = 50.0;
        Walk(visitor);
        EXPECT_EQ(OnlyCode(visitor), SdkVisitor::kDone);
        EXPECT_DOUBLE_EQ(Settings().SurfaceGen.fixedLength, 50.0);
        // One call for a sensor with its own trigger, none for a master, although the request is
        // answered with kDone in both cases.
        EXPECT_EQ(std::count(sdk_->calls.begin(), sdk_->calls.end(), "SetTriggerSpace"), master ? 0 : 1);
    }
    // The lock lasts to the end of the test body and is released before the fixture's destructor
    // runs.
    const auto lock = Settings().Lock();
    Settings().MultiSensorMaster = false;
}

// A visitor that only hands a frame rate in use to the modules.
class FrameRatePoster : public SdkVisitor {
public:
    // Exists to reach the protected NotifyModulesFrameRate through Send. It is not walked, so Step
    // and NextModule are there to make the class complete.
    FrameRatePoster() : SdkVisitor(EModuleTyp_Core, "rate") {}
    bool Send(double rate) { return NotifyModulesFrameRate(rate); }

protected:
    void Step(EModuleTyp) override {}
    EModuleTyp NextModule(EModuleTyp) const override { return EModuleTyp_None; }
};

TEST(SdkVisitorFrameRate, TheLimitIsTheRateRoundedUpPlusTwoAndAtLeast30) {
    struct Case {
        double rate;
        std::uint32_t limit;
    };
    // 0 + 2 is below 30; 27.2 rounds up to 28, + 2 is 30; 28.01 to 29, 31.
    for (const Case c :
         {Case{0.0, 30u}, Case{27.2, 30u}, Case{28.01, 31u}, Case{123.4, 126u}, Case{500.0, 502u}}) {
        Captured<FrameRatePoster> poster;
        EXPECT_TRUE(poster.Send(c.rate)) << c.rate;
        EXPECT_EQ(SentFrameRates(poster),
                  (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{31u, c.limit}}))
            << c.rate;
    }
    // A NaN fails the range test, -5.0 lies below it and 1e12 above the largest 32-bit number,
    // 4294967295.
    for (const double none : {std::numeric_limits<double>::quiet_NaN(), -5.0, 1e12}) {
        Captured<FrameRatePoster> poster;
        EXPECT_FALSE(poster.Send(none)) << none;
        EXPECT_TRUE(poster.posted.empty()) << none;
    }
}

TEST_F(SdkVisitorsWithModules, FrameRateIsWrittenClampedAndTheTriggerSourceChanged) {
    setting::CoreSettingManager::Instance().OwnSensorId = "S1";
    {
        const auto lock = Settings().Lock();
        Settings().ExposureSettingTable["S1"].single = {2000, 0, 0};
        Settings().CurrentImageSizeTable["S1"] = {640, 100};
        Settings().ScanModel = 1;
        Settings().TriggerSource.source.triggerSource = 0;
    }
    Captured<ScanFpsControlVisitor> fps;
    // Far above the 500 frames a second that a 2000 us exposure leaves room for, so the stored
    // rate has to come out lower.
    fps.frame_rate_ = 1e6f;
    EXPECT_EQ(Walk(fps), (std::vector<EModuleTyp>{EModuleTyp_Core, EModuleTyp_ReConstruction}));
    EXPECT_EQ(OnlyCode(fps), SdkVisitor::kDone);
    // Clamped to what a 2000 us exposure allows in profile mode.
    EXPECT_LE(Settings().TriggerSource.time.frameRate.value, 500.0f);
    EXPECT_GT(Settings().TriggerSource.time.frameRate.value, 0.0f);
    // The visitor reports the rate that was stored, not the one asked for.
    EXPECT_FLOAT_EQ(fps.frame_rate_in_use_, Settings().TriggerSource.time.frameRate.value);

    // A rate of 0 is accepted and clamped up to the time source's least.
    Captured<ScanFpsControlVisitor> still;
    still.frame_rate_ = 0.0f;
    Walk(still);
    EXPECT_EQ(OnlyCode(still), SdkVisitor::kDone);
    EXPECT_GT(Settings().TriggerSource.time.frameRate.value, 0.0f);
    EXPECT_FLOAT_EQ(Settings().TriggerSource.time.frameRate.value,
                    Settings().TriggerSource.time.frameRate.min);

    Captured<TriggerSourceControlVisitor> source;
    source.trigger_source_ = 1;
    Walk(source);
    EXPECT_EQ(OnlyCode(source), SdkVisitor::kDone);
    EXPECT_EQ(Settings().TriggerSource.source.triggerSource, 1);
    EXPECT_EQ(source.trigger_source_info_.source.triggerSource, 1);
}

TEST_F(SdkVisitorsWithModules, RefusedScanModeLeavesTheSettingsAlone) {
    // A valid mode other than the one asked for, so a write by the refused visitor would show.
    Settings().ScanModel = 1;
    Captured<ScanModelControlVisitor> visitor;
    visitor.scan_model_ = 7;
    Walk(visitor);
    EXPECT_EQ(OnlyCode(visitor), SdkVisitor::kRefused);
    EXPECT_EQ(Settings().ScanModel, 1);
}

TEST_F(SdkVisitorsWithModules, PlayStartsAndStopsTheCameraAndARepeatChangesNothing) {
    struct Case {
        std::uint32_t state;
        bool touches;  // the camera's global control is switched at all
    };
    // The order matters: the camera starts stopped, 1 starts it, the second 1 finds it running, 0
    // stops it and the second 0 finds it stopped.
    for (const Case c : {Case{1, true}, Case{1, false}, Case{0, true}, Case{0, false}}) {
        sdk_->calls.clear();
        Captured<PlayTriggerVisitor> visitor(c.state);
        // Point-cloud generation restarts after every play request.
        EXPECT_EQ(Walk(visitor), (std::vector<EModuleTyp>{EModuleTyp_Core, EModuleTyp_ReConstruction,
                                                          EModuleTyp_PointCloudGen}));
        EXPECT_EQ(OnlyCode(visitor), SdkVisitor::kDone) << c.state;
        EXPECT_EQ(sdk_->running, c.state == 1);
        const bool touched = std::any_of(sdk_->calls.begin(), sdk_->calls.end(), [](const std::string& call) {
            // rfind with position 0 tests for the beginning, so both "SetGlobalControl on" and
            // "SetGlobalControl off" match.
            return call.rfind("SetGlobalControl", 0) == 0;
        });
        EXPECT_EQ(touched, c.touches) << c.state;
    }
}

// A setting a visitor refreshed differs from the saved project until it is
// saved again.
TEST(SdkVisitorSettingsRefresh, ARefreshedSettingMarksTheProjectUnsaved) {
    job::testing::ProjectScope scope;
    auto& project = project::AppProject::Instance();
    // RefreshSettings marks the project even without a job, so this makes sure that the path
    // through the current job is the one tested.
    ASSERT_NE(job::JobManager::Instance().GetDefaultJob(), nullptr);

    // Set to true first; otherwise the check could pass on a project already unsaved.
    project.is_save_job = true;
    sdk_visitor::RefreshSettings(scan::ScanCommonGuid::ScanModeGuid_);
    EXPECT_FALSE(project.is_save_job);

    // The gate request's core step, which refreshes the trigger model.
    project.is_save_job = true;
    Captured<ExtTriggerControlVisitor> gate;
    gate.gate_enable_ = true;
    // The core step alone is run by hand. The reconstruction step is still to come, so the visitor
    // must not be finished yet, though the settings are already written and the project marked.
    gate.EntranceModule(EModuleTyp_Core);
    gate.PreUpdate();
    EXPECT_FALSE(gate.Finished());
    EXPECT_TRUE(setting::CoreSettingManager::Instance().TriggerSource.time.gate);
    EXPECT_FALSE(project.is_save_job);
}

TEST(SdkVisitors, ARebootClosesTheSdkServersAndGoesThroughThePlatformHook) {
    testing::SdkModules modules;
    auto& settings = APPSettingManager::Instance();
    settings.sdk_control_server_port_ = 0;  // the manager runs without opening a port
    SDKServerManager::StartUp(ServerOptions{});
    // The manager is started once, ahead of the loop: the first reboot closes it, and the second
    // has to work with none running.
    for (const int status : {0, 1}) {
        std::vector<std::string> commands;
        // The handler takes the place of the system command, so nothing is rebooted. It refers to
        // locals of this round and is therefore reset before they go.
        platform::DevicePlatform::SetSystemCommandHandler(
            [&](const std::string& command, const std::string&) {
                commands.push_back(command);
                return status;
            });
        Captured<SdkRebootVekVisitor> visitor;
        // The default of 4000 ms would hold up each of the two rounds.
        visitor.settle_milliseconds_ = 0;
        Walk(visitor);
        platform::DevicePlatform::ResetSystemCommandHandler();
        EXPECT_EQ(commands, std::vector<std::string>{"reboot"});
        EXPECT_EQ(OnlyCode(visitor), status == 0 ? SdkVisitor::kDone : SdkVisitor::kRefused);
        EXPECT_TRUE(SDKServerManager::IsDestroyed());
    }
}

TEST(SdkVisitors, ASwitchToAJobNoIndexCarriesIsRefused) {
    Captured<JobSwitchVisitor> withoutJobs(3);
    // Without a job manager the visitor stops in its first module.
    EXPECT_EQ(Walk(withoutJobs).size(), 1u);
    EXPECT_EQ(OnlyCode(withoutJobs), SdkVisitor::kRefused);
    job::JobManager::StartUp();
    Captured<JobSwitchVisitor> visitor(3);
    Walk(visitor);
    EXPECT_EQ(OnlyCode(visitor), SdkVisitor::kRefused);
    EXPECT_EQ(job::JobManager::Instance().GetDefaultJobIndex(), 0u);
    // Stopped again so that a later test does not find it running.
    job::JobManager::ShutDown();
}

}  // namespace
}  // namespace Quorvane
