#include "Quorvane/route/assist/AcquisitionAssistControls.h"

#include "Quorvane/camera/FrameRateNotify.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/route/acquisition/SubSamplingControl.h"
#include "Quorvane/route/assist/AcquisitionAssistVisitors.h"
#include "Quorvane/route/geometry/ScanTransformControl.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;
using testing::HubMessage;
using Names = AcquisitionAssistNotifyNames;

// Notes every setting call in order; throws at the call named throw_at.
class AcquisitionCallRecorder final : public AcquisitionAssistTarget {
public:
    bool enabled = true;
    std::pair<std::int32_t, std::int32_t> image_size{1280, 512};
    std::string throw_at;
    std::vector<std::string> calls;

    bool SensorEnabled() override { return enabled; }
    void DisableDataCapture() override { Note("DisableDataCapture"); }
    void EnableDataCapture() override { Note("EnableDataCapture"); }
    void BeginCameraBatchSetting() override { Note("BeginCameraBatchSetting"); }
    void EndCameraBatchSetting(bool reset) override { Note("EndCameraBatchSetting", reset); }
    void ClearCacheBuffer() override { Note("ClearCacheBuffer"); }
    void SetTriggerMode(std::uint32_t mode) override { Note("SetTriggerMode", mode); }
    void SetPointSpacing(float spacing) override { Note("SetPointSpacing", spacing); }
    void SetTriggerType(std::int32_t type) override { Note("SetTriggerType", type); }
    void SetEncoderResolution(double resolution) override { Note("SetEncoderResolution", resolution); }
    void SetScanModel(std::int32_t model, bool image) override { Note("SetScanModel", model, image); }
    void SetCameraScanModelZero(bool zero) override { Note("SetCameraScanModelZero", zero); }
    void ImgLightLineParseThreadControlLogic() override { Note("ImgLightLineParseThreadControlLogic"); }
    void ChangeCameraCaptureModel() override { Note("ChangeCameraCaptureModel"); }
    void SetScanAdvanceMaterial(const AdvanceMaterial& m) override {
        Note("SetScanAdvanceMaterial", std::get<0>(m), std::get<1>(m), std::get<2>(m), std::get<3>(m),
             std::get<8>(m));
    }
    void SetSampleMethod(std::int32_t method) override { Note("SetSampleMethod", method); }
    void SetCollectIntensity(bool collect) override { Note("SetCollectIntensity", collect); }
    void SetScanSolution(double step) override { Note("SetScanSolution", step); }
    void SetMultiExposureActiveIndex(bool on, std::int32_t index) override {
        Note("SetMultiExposureActiveIndex", on, index);
    }
    void SetLaserMode(std::uint32_t mode) override { Note("SetLaserMode", mode); }
    void SetLaserPower(float power) override { Note("SetLaserPower", power); }
    void NotifyFrameRate(bool all, std::uint32_t fps) override { Note("NotifyFrameRate", all, fps); }
    void SetBatchScanModel(std::uint32_t model) override { Note("SetBatchScanModel", model); }
    void SetBatchActiveDevice(const std::string& id) override { Note("SetBatchActiveDevice", id); }
    void BatchDirtyUpdate() override { Note("BatchDirtyUpdate"); }
    Rectangle FullRangeWindow() override {
        Note("FullRangeWindow");
        return {-40.0, 10.0, 80.0, 60.0};
    }
    bool SetCameraImageMode(ImageMode mode, const Rectangle& w) override {
        Note("SetCameraImageMode", static_cast<int>(mode), std::get<0>(w), std::get<1>(w), std::get<2>(w),
             std::get<3>(w));
        return accept_image_mode;
    }
    void SetFpgaParam() override { Note("SetFpgaParam"); }
    std::array<double, 8> CurrentMeasure() override {
        Note("CurrentMeasure");
        return {-40.0, 10.0, 40.0, 10.0, 40.0, 70.0, -40.0, 70.0};
    }
    double SensorsYOffset() override {
        Note("SensorsYOffset");
        return 2.5;
    }
    std::pair<std::int32_t, std::int32_t> CameraImageSize() override {
        Note("CameraImageSize");
        return image_size;
    }
    bool SetAlignmentParams(const std::array<double, 6>& p) override {
        Note("SetAlignmentParams", p[0], p[1], p[2], p[3], p[4], p[5]);
        return accept_transform;
    }
    void SingleFrames(int tries) override { Note("SingleFrames", tries); }
    bool accept_image_mode = true;
    bool accept_transform = true;

private:
    template <class... Args>
    void Note(const char* call, const Args&... args) {
        std::ostringstream text;
        text << call;
        ((text << ' ' << args), ...);
        calls.push_back(text.str());
        if (throw_at == call) {
            throw std::runtime_error(std::string(call) + " failed");
        }
    }
};

constexpr std::uint32_t kReconAndBatch = EModuleTyp_ReConstruction | EModuleTyp_BatchCmd;

std::vector<std::string> Calls(std::initializer_list<const char*> calls) {
    return {calls.begin(), calls.end()};
}

// The finish notices the hub received, with their failure texts.
std::vector<std::pair<std::string, std::string>> FinishNotices(testing::RouteTestHub& hub) {
    std::vector<std::pair<std::string, std::string>> notices;
    // The hub takes messages on its own thread: the first one may come late.
    auto wait = std::chrono::seconds(60);
    while (auto message = hub.Next(HubMessage::Notify, {}, wait)) {
        wait = std::chrono::seconds(0);
        if (const auto* step = dynamic_cast<const AssistStepNotify*>(message->notify.get())) {
            notices.emplace_back(step->GetNotifyName(), step->failure);
        }
    }
    return notices;
}

class AcquisitionAssistVisitorTest : public ::testing::Test {
protected:
    testing::RouteTestHub hub_;
};

TEST_F(AcquisitionAssistVisitorTest, EachVisitorAppliesItsStepsInOrderAndReportsOnceFromItsLastModule) {
    AssistScanModelValues video;
    video.scan_model = 0;
    video.trigger_mode = 1;
    video.point_space = 0.25f;
    video.fps = 30;
    video.material = {2, 40, 64, 1, 0, 0.0, 0, 0, 3};
    AssistScanModelValues profile = video;
    profile.scan_model = 1;
    using Make = std::function<std::shared_ptr<AcquisitionAssistVisitor>()>;
    struct Case {
        const char* what;
        Make make;
        bool enabled;
        std::vector<EModuleTyp> route;
        std::vector<std::string> calls;
        const std::string& notice;
    };
    const std::vector<EModuleTyp> recon{EModuleTyp_ReConstruction};
    const std::vector<EModuleTyp> reconThenBatch{EModuleTyp_ReConstruction, EModuleTyp_BatchCmd};
    const Case cases[] = {
        {"trigger source",
         [] { return std::make_shared<ScanTriggerSourceAssistVekVisitor>(3u, 0.25f, 30u, "C"); }, true, recon,
         Calls({"SetPointSpacing 0.25", "SetTriggerMode 3", "NotifyFrameRate 1 30"}), Names::trigger_source_},
        {"trigger source, sensor off",
         [] { return std::make_shared<ScanTriggerSourceAssistVekVisitor>(3u, 0.25f, 30u, "C"); }, false,
         recon, Calls({"NotifyFrameRate 1 30"}), Names::trigger_source_},
        {"scan model video", [&] { return std::make_shared<ScanModelAssistVekVisitor>(video, "C"); }, true,
         reconThenBatch,
         Calls({"DisableDataCapture", "SetScanModel 0 1", "SetCameraScanModelZero 1",
                "ImgLightLineParseThreadControlLogic", "BeginCameraBatchSetting", "ChangeCameraCaptureModel",
                "SetTriggerMode 1", "SetPointSpacing 0.25", "SetScanAdvanceMaterial 2 40 64 1 3",
                "NotifyFrameRate 1 30", "EndCameraBatchSetting 1", "ClearCacheBuffer", "EnableDataCapture",
                "SetBatchScanModel 0", "BatchDirtyUpdate"}),
         Names::scan_model_},
        {"scan model profile, sensor off",
         [&] { return std::make_shared<ScanModelAssistVekVisitor>(profile, "C"); }, false, reconThenBatch,
         Calls({"DisableDataCapture", "SetScanModel 1 0", "SetCameraScanModelZero 0",
                "ImgLightLineParseThreadControlLogic", "BeginCameraBatchSetting", "ChangeCameraCaptureModel",
                "SetTriggerMode 1", "SetPointSpacing 0.25", "SetScanAdvanceMaterial 2 40 64 1 3",
                "NotifyFrameRate 1 30", "EndCameraBatchSetting 1", "ClearCacheBuffer", "EnableDataCapture",
                "SetBatchScanModel 1", "BatchDirtyUpdate"}),
         Names::scan_model_},
        {"switch device",
         [] { return std::make_shared<SwitchDeviceSourceAssistVekVisitor>("S2", "C"); },
         true,
         {EModuleTyp_BatchCmd},
         Calls({"SetBatchActiveDevice S2", "BatchDirtyUpdate"}),
         Names::switch_device_},
        {"uniform", [] { return std::make_shared<ScanUniformAssistVekVisitor>(true, 30u, "C"); }, true, recon,
         Calls({"SetSampleMethod 1", "NotifyFrameRate 1 30"}), Names::uniform_},
        {"not uniform", [] { return std::make_shared<ScanUniformAssistVekVisitor>(false, 30u, "C"); }, true,
         recon, Calls({"SetSampleMethod 0", "NotifyFrameRate 1 30"}), Names::uniform_},
        {"uniform, sensor off", [] { return std::make_shared<ScanUniformAssistVekVisitor>(true, 30u, "C"); },
         false, recon, Calls({"NotifyFrameRate 1 30"}), Names::uniform_},
        {"intensity", [] { return std::make_shared<ScanCollectIntensityAssistVekVisitor>(true, 30u, "C"); },
         true, recon, Calls({"SetCollectIntensity 1", "NotifyFrameRate 1 30"}), Names::intensity_},
        {"intensity, sensor off",
         [] { return std::make_shared<ScanCollectIntensityAssistVekVisitor>(true, 30u, "C"); }, false, recon,
         Calls({"NotifyFrameRate 1 30"}), Names::intensity_},
        {"advance",
         [] {
             return std::make_shared<ScanAdvanceAssistVekVisitor>(
                 AcquisitionAssistTarget::AdvanceMaterial{1, 20, 90, 2, 0, 0.0, 0, 0, 4}, "C");
         },
         false, recon, Calls({"SetScanAdvanceMaterial 1 20 90 2 4"}), Names::advance_},
        {"solution", [] { return std::make_shared<ScanSolutionAssistVekVisitor>(0.5f, "C"); }, true, recon,
         Calls({"SetScanSolution 0.5"}), Names::solution_},
        {"solution, sensor off", [] { return std::make_shared<ScanSolutionAssistVekVisitor>(0.5f, "C"); },
         false, recon, Calls({}), Names::solution_},
        {"exposure slot",
         [] { return std::make_shared<MultiExposureActiveIndexAssistVekVisitor>(true, 2, "C"); }, false,
         recon,
         Calls({"DisableDataCapture", "BeginCameraBatchSetting", "SetMultiExposureActiveIndex 1 2",
                "EndCameraBatchSetting 1", "EnableDataCapture"}),
         Names::multi_exposure_},
        {"laser", [] { return std::make_shared<LaserSettingAssistVekVisitor>(55.5f, 2u, "C"); }, false, recon,
         Calls({"SetLaserMode 2", "SetLaserPower 55.5"}), Names::laser_},
        {"motion calibration, sensor off",
         [] { return std::make_shared<MotionCalibrationVekInAssistVisitor>(0, 0.5f, 0.01, 100u, "C"); },
         false, recon,
         Calls({"DisableDataCapture", "SetTriggerType 0", "SetPointSpacing 0.5", "SetEncoderResolution 0.01",
                "ClearCacheBuffer", "EnableDataCapture", "NotifyFrameRate 1 100"}),
         Names::motion_calibration_},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        auto recorder = std::make_shared<AcquisitionCallRecorder>();
        recorder->enabled = test.enabled;
        auto visitor = test.make();
        visitor->UseTarget(recorder);
        EXPECT_EQ(testing::WalkVisitor(*visitor, kReconAndBatch), test.route);
        EXPECT_EQ(recorder->calls, test.calls);
        const auto notices = FinishNotices(hub_);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].first, test.notice);
        EXPECT_EQ(notices[0].second, "");
    }
}

TEST_F(AcquisitionAssistVisitorTest, AStepThatThrowsStillClosesTheBatchRestartsCaptureAndReportsTheFailure) {
    AssistScanModelValues values;
    values.scan_model = 1;
    values.point_space = 0.1f;
    struct Case {
        const char* throw_at;
        std::function<std::shared_ptr<AcquisitionAssistVisitor>()> make;
        std::vector<std::string> tail;
    };
    const Case cases[] = {
        // Before the batch was opened: capture comes back, no batch to close.
        {"ImgLightLineParseThreadControlLogic",
         [&] { return std::make_shared<ScanModelAssistVekVisitor>(values, "C"); },
         Calls({"ImgLightLineParseThreadControlLogic", "EnableDataCapture"})},
        {"ChangeCameraCaptureModel", [&] { return std::make_shared<ScanModelAssistVekVisitor>(values, "C"); },
         Calls({"ChangeCameraCaptureModel", "EndCameraBatchSetting 1", "EnableDataCapture"})},
        {"SetMultiExposureActiveIndex",
         [] { return std::make_shared<MultiExposureActiveIndexAssistVekVisitor>(true, 1, "C"); },
         Calls({"SetMultiExposureActiveIndex 1 1", "EndCameraBatchSetting 1", "EnableDataCapture"})},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.throw_at);
        auto recorder = std::make_shared<AcquisitionCallRecorder>();
        recorder->throw_at = test.throw_at;
        auto visitor = test.make();
        visitor->UseTarget(recorder);
        // The route ends where the step failed: the batch module is not visited.
        EXPECT_EQ(testing::WalkVisitor(*visitor, kReconAndBatch),
                  std::vector<EModuleTyp>{EModuleTyp_ReConstruction});
        ASSERT_GE(recorder->calls.size(), test.tail.size());
        EXPECT_EQ(
            std::vector<std::string>(recorder->calls.end() - static_cast<std::ptrdiff_t>(test.tail.size()),
                                     recorder->calls.end()),
            test.tail);
        const auto notices = FinishNotices(hub_);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].second.find(test.throw_at), std::string::npos);
    }
}

TEST_F(AcquisitionAssistVisitorTest, AVisitorDroppedOnItsWayReportsAFailureOnce) {
    auto recorder = std::make_shared<AcquisitionCallRecorder>();
    ScanModelAssistVekVisitor visitor(AssistScanModelValues{}, "C");
    visitor.UseTarget(recorder);
    // The batch module has no worker: the walk drops the visitor there.
    testing::WalkVisitor(visitor, EModuleTyp_ReConstruction);
    visitor.OnDropped();
    const auto notices = FinishNotices(hub_);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, Names::scan_model_);
    EXPECT_FALSE(notices[0].second.empty());
}

// Assist sensor "A" of main sensor "MAIN"; the visitors work on a recorder.
class AcquisitionAssistControlTest : public ::testing::Test {
protected:
    AcquisitionAssistControlTest() : layout_(testing::SensorLayout(false, "A", {})) {
        std::get<0>(std::get<2>(layout_)) = "MAIN";
        event::EventManager::StartUp();
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        RegisterRunTimeControls();
    }
    ~AcquisitionAssistControlTest() override {
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        event::EventManager::ShutDown();
    }

    template <class... VisitorTs>
    void WalkOnRecorder(ControlDriver& driver) {
        (driver.Handle<VisitorTs>([this](VisitorTs& visitor) {
            visitor.UseTarget(recorder_);
            testing::WalkVisitor(visitor, kReconAndBatch);
        }),
         ...);
    }
    void WalkAll(ControlDriver& driver) {
        WalkOnRecorder<ScanTriggerSourceAssistVekVisitor, ScanModelAssistVekVisitor,
                       SwitchDeviceSourceAssistVekVisitor, ScanUniformAssistVekVisitor,
                       ScanCollectIntensityAssistVekVisitor, ScanAdvanceAssistVekVisitor,
                       ScanSolutionAssistVekVisitor, MultiExposureActiveIndexAssistVekVisitor,
                       LaserSettingAssistVekVisitor, MotionCalibrationVekInAssistVisitor>(driver);
    }
    // A forwarded command as the main sensor writes it: its class's own
    // name, description and group.
    static Json::Value Forwarded(const char* guid, const std::string& runTimeGuid) {
        Json::Value cmd;
        const auto made = command::CommandFactory::Instance().CreateCommandByGuid(guid);
        EXPECT_TRUE(made && made->ConvertToJsonValue(cmd)) << guid;
        cmd["run_time_guid"] = runTimeGuid;
        return cmd;
    }
    // One answer to the main sensor, read after the exchange settled.
    Json::Value AnswerTo(const Json::Value& cmd) {
        ControlDriver driver(hub_, layout_, peers_);
        WalkAll(driver);
        driver.Deliver(testing::PublishedOf(utility::JsonToStdString(cmd)));
        EXPECT_TRUE(driver.RunUntil([&] { return !driver.MainAnswers().empty(); }));
        driver.Settle();
        EXPECT_EQ(driver.MainAnswers().size(), 1u);
        EXPECT_EQ(driver.State().CurrentControl(), nullptr);
        return driver.MainAnswers().empty() ? Json::Value() : driver.MainAnswers()[0];
    }
    // The answers the main sensor got once the control is gone.
    std::size_t AnswerCountOnceDropped(const Json::Value& cmd) {
        ControlDriver driver(hub_, layout_, peers_);
        WalkAll(driver);
        driver.Deliver(testing::PublishedOf(utility::JsonToStdString(cmd)));
        EXPECT_TRUE(driver.RunUntil([&] { return driver.State().CurrentControl() == nullptr; }));
        driver.Settle();
        return driver.MainAnswers().size();
    }
    // The frame rates told to the modules from the hub.
    std::vector<std::uint32_t> FrameRatesTold() {
        std::vector<std::uint32_t> rates;
        while (auto told = hub_.Next(HubMessage::WorkerNotify, {}, std::chrono::seconds(0))) {
            if (const auto* rate = dynamic_cast<const FrameRateNotify*>(told->notify.get())) {
                rates.push_back(rate->frame_rate);
            }
        }
        return rates;
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    FakePeers peers_;
    std::shared_ptr<AcquisitionCallRecorder> recorder_ = std::make_shared<AcquisitionCallRecorder>();
};

struct ForwardedCase {
    const char* what;
    const char* guid;
    std::function<void(Json::Value&)> fill;
    std::vector<std::string> calls;
};

const ForwardedCase kForwardedSettings[] = {
    {"trigger source", "068303BD-08DE-4F8E-AC7C-20637922A1C8",
     [](Json::Value& c) {
         c["triggerMode"] = 2u;
         c["pointSpace"] = 0.375;
         c["module_fps"] = 29.2;
     },
     Calls({"SetPointSpacing 0.375", "SetTriggerMode 2", "NotifyFrameRate 1 30"})},
    {"scan model", "8E26FC98-56A5-4DF7-9544-55F5BF53D484",
     [](Json::Value& c) {
         c["scan_model"] = 2;
         c["triggerMode"] = 1u;
         c["pointSpace"] = 0.5;
         c["module_fps"] = 29.2;
         Json::Value& m = c["advance_material"];
         m["material_type"] = 3;
         m["spot_threshold"] = 30;
         m["spot_width_max"] = 60;
         m["spot_width_min"] = 2;
         m["spot_selection"] = 1;
     },
     Calls({"DisableDataCapture", "SetScanModel 2 0", "SetCameraScanModelZero 0",
            "ImgLightLineParseThreadControlLogic", "BeginCameraBatchSetting", "ChangeCameraCaptureModel",
            "SetTriggerMode 1", "SetPointSpacing 0.5", "SetScanAdvanceMaterial 3 30 60 1 2",
            "NotifyFrameRate 1 30", "EndCameraBatchSetting 1", "ClearCacheBuffer", "EnableDataCapture",
            "SetBatchScanModel 2", "BatchDirtyUpdate"})},
    {"switch device", "276E8D6B-E1B3-46A6-BA7D-0E47F0C5F4B3", [](Json::Value& c) { c["device_id"] = "S7"; },
     Calls({"SetBatchActiveDevice S7", "BatchDirtyUpdate"})},
    {"uniform", "E64926C7-6974-493D-B5BC-4657573A5C86",
     [](Json::Value& c) {
         c["uniform"] = true;
         c["module_fps"] = 29.2;
     },
     Calls({"SetSampleMethod 1", "NotifyFrameRate 1 30"})},
    {"intensity", "0A4896F0-BCDE-4E1E-9A17-B822CD0E4A52",
     [](Json::Value& c) {
         c["collect_intensity"] = true;
         c["module_fps"] = 29.2;
     },
     Calls({"SetCollectIntensity 1", "NotifyFrameRate 1 30"})},
    {"advance, diffuse material", "92580108-1BA5-42D1-8E2A-96C51F2A862D",
     [](Json::Value& c) {
         c["device_id"] = "A";
         c["material_type"] = 0;
         c["spot_threshold"] = 33;
         c["spot_width_max"] = 44;
         c["spot_width_min"] = 5;
         c["spot_selection"] = 2;
     },
     Calls({"SetScanAdvanceMaterial 0 10 128 2 1"})},
    {"solution", "27698CA1-5D37-47F1-9419-C1587B529624", [](Json::Value& c) { c["solution"] = 0.125; },
     Calls({"SetScanSolution 0.125"})},
    {"exposure slot", "8D463461-0BEE-47C2-8621-987F148E69A2",
     [](Json::Value& c) {
         c["device_id"] = "A";
         c["active_index_enable"] = true;
         c["active_index_value"] = 1;
     },
     Calls({"DisableDataCapture", "BeginCameraBatchSetting", "SetMultiExposureActiveIndex 1 1",
            "EndCameraBatchSetting 1", "EnableDataCapture"})},
    {"laser", "0F4D2DBE-0552-48DD-AE07-0B9232B08E01",
     [](Json::Value& c) {
         c["laser_mode"] = 3u;
         c["laser_power"] = 62.5;
     },
     Calls({"SetLaserMode 3", "SetLaserPower 62.5"})},
    // Taken also when the sensor is disabled.
    {"motion calibration", "FBD4BB57-7CBD-4729-B09E-078E90E68C1A",
     [](Json::Value& c) {
         c["module_fps"] = 99.2;
         c["trigger_type"] = 1;
         c["encoder_point_space"] = 0.25;
         c["encoder_resolution"] = 0.002;
     },
     Calls({"DisableDataCapture", "SetTriggerType 1", "SetPointSpacing 0.25", "SetEncoderResolution 0.002",
            "ClearCacheBuffer", "EnableDataCapture", "NotifyFrameRate 1 100"})},
    // No visitor: only the frame rate, truncated, from the hub.
    {"point-cloud generation", "A9BA7D1F-0907-4FA8-A427-684EECCA5D0E",
     [](Json::Value& c) { c["module_fps"] = 29.2; }, Calls({})},
    {"part detection", "7821BE58-A0FB-44AC-911C-55D3EC53F895", [](Json::Value& c) { c["module_fps"] = 29.2; },
     Calls({})},
};

TEST_F(AcquisitionAssistControlTest, EveryForwardedSettingTakesEffectAndIsAnsweredOnceWithTheForwardedGuids) {
    for (const ForwardedCase& test : kForwardedSettings) {
        SCOPED_TRACE(test.what);
        recorder_->calls.clear();
        FrameRatesTold();
        Json::Value cmd = Forwarded(test.guid, std::string("RUN-") + test.what);
        test.fill(cmd);
        const Json::Value answer = AnswerTo(cmd);
        EXPECT_EQ(answer["guid"].asString(), "113E514A-2D14-4093-9941-A9DF9680CD4D");
        EXPECT_EQ(answer["device_id"].asString(), "A");
        EXPECT_EQ(answer["feed_back_cmd_guid"].asString(), test.guid);
        EXPECT_EQ(answer["feed_back_cmd_run_time_guid"].asString(), std::string("RUN-") + test.what);
        EXPECT_TRUE(answer["ext_str"].isString());
        EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
        EXPECT_EQ(recorder_->calls, test.calls);
        if (test.calls.empty()) {
            // 29 frames per second, and two more for the modules.
            EXPECT_EQ(FrameRatesTold(), std::vector<std::uint32_t>{31});
        }
    }
}

// The forwarded laser is every assist's: whatever device it names, this
// sensor's laser takes the values and the main sensor is answered.
TEST_F(AcquisitionAssistControlTest, EveryAssistTakesTheForwardedLaser) {
    for (const char* device : {"", "A", "B"}) {
        SCOPED_TRACE(device);
        recorder_->calls.clear();
        Json::Value cmd =
            Forwarded("0F4D2DBE-0552-48DD-AE07-0B9232B08E01", std::string("RUN-LASER-") + device);
        cmd["laser_mode"] = 2u;
        cmd["laser_power"] = 40.0;
        cmd["active_device_id"] = device;
        const Json::Value answer = AnswerTo(cmd);
        EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
        EXPECT_EQ(answer["feed_back_cmd_run_time_guid"].asString(), std::string("RUN-LASER-") + device);
        EXPECT_EQ(recorder_->calls, Calls({"SetLaserMode 2", "SetLaserPower 40"}));
    }
}

// Nothing is reported on a failure: the main sensor sees the answer missing.
TEST_F(AcquisitionAssistControlTest, AForwardedValueTheModulesCannotTakeChangesNothingAndIsNotAnswered) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::size_t setting;  // index into kForwardedSettings
        std::function<void(Json::Value&)> change;
    };
    const Case cases[] = {
        {"trigger source, rate not a number", 0, [nan](Json::Value& c) { c["module_fps"] = nan; }},
        {"trigger source, negative rate", 0, [](Json::Value& c) { c["module_fps"] = -1.0; }},
        {"trigger source, rate beyond 32 bits", 0, [](Json::Value& c) { c["module_fps"] = 5e9; }},
        {"trigger source, zero point spacing", 0, [](Json::Value& c) { c["pointSpace"] = 0.0; }},
        {"scan model, negative point spacing", 1, [](Json::Value& c) { c["pointSpace"] = -0.5; }},
        {"uniform, rate not a number", 3, [nan](Json::Value& c) { c["module_fps"] = nan; }},
        {"intensity, negative rate", 4, [](Json::Value& c) { c["module_fps"] = -3.0; }},
        {"zero solution", 6, [](Json::Value& c) { c["solution"] = 0.0; }},
        {"motion calibration, zero resolution", 9, [](Json::Value& c) { c["encoder_resolution"] = 0.0; }},
        {"motion calibration, spacing not a number", 9,
         [nan](Json::Value& c) { c["encoder_point_space"] = nan; }},
        {"motion calibration, rate not a number", 9, [nan](Json::Value& c) { c["module_fps"] = nan; }},
        {"point cloud, negative rate", 10, [](Json::Value& c) { c["module_fps"] = -2.0; }},
        {"part detection, rate beyond 32 bits", 11, [](Json::Value& c) { c["module_fps"] = 1e12; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        recorder_->calls.clear();
        FrameRatesTold();
        const ForwardedCase& setting = kForwardedSettings[test.setting];
        Json::Value cmd = Forwarded(setting.guid, "RUN-REFUSED");
        setting.fill(cmd);
        test.change(cmd);
        EXPECT_EQ(AnswerCountOnceDropped(cmd), 0u);
        EXPECT_TRUE(recorder_->calls.empty());
        EXPECT_TRUE(FrameRatesTold().empty());
    }
}

TEST_F(AcquisitionAssistControlTest, ValuesThatAreNoRateSpacingOrResolutionAreTakenAsTheyCome) {
    struct Case {
        const char* what;
        std::size_t setting;  // index into kForwardedSettings
        std::function<void(Json::Value&)> change;
        const char* call;  // a call the modules are given
    };
    const Case cases[] = {
        {"a trigger mode beyond 31 bits", 0, [](Json::Value& c) { c["triggerMode"] = 3000000000u; },
         "SetTriggerMode 3000000000"},
        {"a negative scan model", 1, [](Json::Value& c) { c["scan_model"] = -1; },
         "SetBatchScanModel 4294967295"},
        {"a negative laser power", 8, [](Json::Value& c) { c["laser_power"] = -5.0; }, "SetLaserPower -5"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        recorder_->calls.clear();
        const ForwardedCase& setting = kForwardedSettings[test.setting];
        Json::Value cmd = Forwarded(setting.guid, "RUN-AS-IT-COMES");
        setting.fill(cmd);
        test.change(cmd);
        const Json::Value answer = AnswerTo(cmd);
        EXPECT_EQ(answer["feed_back_cmd_run_time_guid"].asString(), "RUN-AS-IT-COMES");
        EXPECT_NE(std::find(recorder_->calls.begin(), recorder_->calls.end(), test.call),
                  recorder_->calls.end())
            << ::testing::PrintToString(recorder_->calls);
    }
}

// The main sensor forwards the material and the exposure slot to all its
// assists but waits only for the device they name: any other sensor drops
// the command at once, applies nothing and does not answer.
TEST_F(AcquisitionAssistControlTest, AMaterialOrExposureSlotForAnotherSensorIsDroppedWithoutAnAnswer) {
    for (const std::size_t setting : {std::size_t{5}, std::size_t{7}}) {
        const ForwardedCase& forwarded = kForwardedSettings[setting];
        SCOPED_TRACE(forwarded.what);
        recorder_->calls.clear();
        ControlDriver driver(hub_, layout_, peers_);
        WalkAll(driver);
        Json::Value cmd = Forwarded(forwarded.guid, "RUN-OTHER");
        forwarded.fill(cmd);
        cmd["device_id"] = "B";
        driver.Deliver(testing::PublishedOf(utility::JsonToStdString(cmd)));
        ASSERT_TRUE(driver.RunUntil([&] { return driver.State().CurrentControl() == nullptr; }));
        driver.Settle();
        EXPECT_TRUE(driver.MainAnswers().empty());
        EXPECT_TRUE(recorder_->calls.empty());
    }
}

TEST_F(AcquisitionAssistControlTest, AFailedStepIsNotAnsweredAndCaptureRestarts) {
    recorder_->throw_at = "ChangeCameraCaptureModel";
    const ForwardedCase& scanModel = kForwardedSettings[1];
    Json::Value cmd = Forwarded(scanModel.guid, "RUN-THROW");
    scanModel.fill(cmd);
    EXPECT_EQ(AnswerCountOnceDropped(cmd), 0u);
    ASSERT_FALSE(recorder_->calls.empty());
    EXPECT_EQ(recorder_->calls.back(), "EnableDataCapture");
}

const std::vector<std::string> kSubSamplingSteps(int imageMode) {
    return {"DisableDataCapture",
            "BeginCameraBatchSetting",
            "SetScanSolution 0.08",
            "FullRangeWindow",
            "SetCameraImageMode " + std::to_string(imageMode) + " -40 10 80 60",
            "SetFpgaParam",
            "CurrentMeasure",
            "SensorsYOffset",
            "CameraImageSize",
            "EndCameraBatchSetting 1",
            "ClearCacheBuffer",
            "EnableDataCapture"};
}

Json::Value SubSamplingCommand(bool state, double spacing, const std::string& runTimeGuid) {
    Json::Value cmd;
    const auto made =
        command::CommandFactory::Instance().CreateCommandByGuid("EE179B8D-07B9-4B09-8F04-DBA2FCCAA7AC");
    EXPECT_TRUE(made && made->ConvertToJsonValue(cmd));
    cmd["run_time_guid"] = runTimeGuid;
    cmd["sub_sampling_state"] = state;
    cmd["cur_spacing"] = spacing;
    cmd["sensors_alignment"] = Json::Value(Json::objectValue);
    return cmd;
}

TEST_F(AcquisitionAssistControlTest, SubSamplingPutsTheCameraToItsWholeRangeAndTheMainSensorReadsTheAnswer) {
    struct Case {
        bool state;
        bool enabled;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {true, true, kSubSamplingSteps(2)},
        {false, true, kSubSamplingSteps(1)},
        {true, false, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.state) + (test.enabled ? " enabled" : " disabled"));
        recorder_->calls.clear();
        recorder_->enabled = test.enabled;
        ControlDriver driver(hub_, layout_, peers_);
        WalkOnRecorder<SubSamplingAssistVekVisitor>(driver);
        driver.Deliver(
            testing::PublishedOf(utility::JsonToStdString(SubSamplingCommand(test.state, 0.08, "RUN-S"))));
        ASSERT_TRUE(driver.RunUntil([&] { return !driver.MainAnswers().empty(); }));
        driver.Settle();
        ASSERT_EQ(driver.MainAnswers().size(), 1u);
        const Json::Value& answer = driver.MainAnswers()[0];
        EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
        EXPECT_EQ(answer["feed_back_cmd_guid"].asString(), "EE179B8D-07B9-4B09-8F04-DBA2FCCAA7AC");
        EXPECT_EQ(answer["feed_back_cmd_run_time_guid"].asString(), "RUN-S");
        EXPECT_EQ(recorder_->calls, test.calls);

        Json::Value result;
        ASSERT_TRUE(utility::ParseJsonText(answer["ext_str"].asString(), result)) << answer;
        EXPECT_EQ(result["sensor_cur_measure"]["sensor_id"].asString(), "A");
        EXPECT_EQ(result["sensor_cur_img_size"]["sensor_id"].asString(), "A");
        SubSamplingDeviceTables tables;
        std::string failure;
        // Nothing measured: the zeros are marked as such and the main sensor does not take them.
        ASSERT_TRUE(result["vek_result"].isBool()) << result;
        EXPECT_EQ(result["vek_result"].asBool(), test.enabled);
        EXPECT_EQ(ReadSubSamplingAssistResult("A", result, tables, failure), test.enabled) << failure;
        if (test.enabled) {
            EXPECT_EQ(tables.image_sizes["A"], std::make_pair(1280, 512));
            EXPECT_EQ(tables.measurement_areas["A"][5], 70.0);
            EXPECT_EQ(tables.y_offsets["A"], 2.5);
        }
    }
    recorder_->enabled = true;
}

TEST_F(AcquisitionAssistControlTest, SubSamplingWithAnUnusableSpacingOrImageModeIsNotAnswered) {
    struct Case {
        const char* what;
        double spacing;
        bool camera_accepts;
    };
    const Case cases[] = {
        {"zero spacing", 0.0, true},
        {"negative spacing", -0.1, true},
        {"spacing not a number", std::numeric_limits<double>::quiet_NaN(), true},
        {"image mode refused", 0.08, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        recorder_->calls.clear();
        recorder_->accept_image_mode = test.camera_accepts;
        ControlDriver driver(hub_, layout_, peers_);
        WalkOnRecorder<SubSamplingAssistVekVisitor>(driver);
        driver.Deliver(
            testing::PublishedOf(utility::JsonToStdString(SubSamplingCommand(true, test.spacing, "RUN-R"))));
        ASSERT_TRUE(driver.RunUntil([&] { return driver.State().CurrentControl() == nullptr; }));
        driver.Settle();
        EXPECT_TRUE(driver.MainAnswers().empty());
        if (test.camera_accepts) {
            EXPECT_TRUE(recorder_->calls.empty());
        } else {
            // The batch is closed and capture restarts; nothing is read back.
            ASSERT_GE(recorder_->calls.size(), 2u);
            EXPECT_EQ(recorder_->calls[recorder_->calls.size() - 2], "EndCameraBatchSetting 1");
            EXPECT_EQ(recorder_->calls.back(), "EnableDataCapture");
        }
    }
}

// A camera that reports no image size (below 0) fails the step: no wrapped
// size reaches the main sensor, and capture restarts.
TEST_F(AcquisitionAssistControlTest, SubSamplingOnACameraWithoutAnImageSizeIsNotAnswered) {
    recorder_->image_size = {1280, -1};
    ControlDriver driver(hub_, layout_, peers_);
    WalkOnRecorder<SubSamplingAssistVekVisitor>(driver);
    driver.Deliver(testing::PublishedOf(utility::JsonToStdString(SubSamplingCommand(true, 0.08, "RUN-N"))));
    ASSERT_TRUE(driver.RunUntil([&] { return driver.State().CurrentControl() == nullptr; }));
    driver.Settle();
    EXPECT_TRUE(driver.MainAnswers().empty());
    ASSERT_FALSE(recorder_->calls.empty());
    EXPECT_EQ(recorder_->calls.back(), "EnableDataCapture");
    recorder_->image_size = {1280, 512};
}

Json::Value TransformCommand(int action, const std::string& activeDevice) {
    Json::Value cmd;
    const auto made =
        command::CommandFactory::Instance().CreateCommandByGuid("EF5A26D9-A666-4A84-BE1C-AA6996C64AFE");
    EXPECT_TRUE(made && made->ConvertToJsonValue(cmd));
    cmd["run_time_guid"] = "RUN-T";
    cmd["action"] = action;
    cmd["active_device_id"] = activeDevice;
    cmd["transform"] = Json::Value(Json::arrayValue);
    for (double value : {1.0, 2.0, 3.0, 0.5, 0.25, 0.125}) {
        cmd["transform"].append(value);
    }
    return cmd;
}

TEST_F(AcquisitionAssistControlTest,
       ATransformIsAppliedOnlyOnTheEditedSensorAndTheMainSensorTakesOnlyItsRange) {
    const std::vector<std::string> flushAndMeasure{"EndCameraBatchSetting 1", "CurrentMeasure",
                                                   "SensorsYOffset", "EnableDataCapture"};
    struct Case {
        const char* what;
        int action;
        const char* active;
        bool enabled;
        std::vector<std::string> calls;
        bool ran;          // the answer's "vek_result"
        bool range_taken;  // the main sensor takes this answer's range for the edited sensor
    };
    std::vector<std::string> applied{"DisableDataCapture", "BeginCameraBatchSetting",
                                     "SetAlignmentParams 1 2 3 0.5 0.25 0.125", "SetFpgaParam",
                                     "ClearCacheBuffer"};
    applied.insert(applied.end(), flushAndMeasure.begin(), flushAndMeasure.end());
    std::vector<std::string> flushed{"DisableDataCapture", "BeginCameraBatchSetting", "ClearCacheBuffer"};
    flushed.insert(flushed.end(), flushAndMeasure.begin(), flushAndMeasure.end());
    const Case cases[] = {
        {"edited sensor", 1, "A", true, applied, true, true},
        {"another sensor edited", 1, "B", true, flushed, true, false},
        {"single frame", 2, "A", true, Calls({"SingleFrames 20", "EnableDataCapture"}), true, false},
        {"unknown action", 7, "A", true, Calls({}), false, false},
        {"sensor switched off", 1, "A", false, Calls({}), false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        recorder_->calls.clear();
        recorder_->enabled = test.enabled;
        ControlDriver driver(hub_, layout_, peers_);
        WalkOnRecorder<ScanTransformAssistVekVisitor>(driver);
        driver.Deliver(
            testing::PublishedOf(utility::JsonToStdString(TransformCommand(test.action, test.active))));
        ASSERT_TRUE(driver.RunUntil([&] { return !driver.MainAnswers().empty(); }));
        driver.Settle();
        ASSERT_EQ(driver.MainAnswers().size(), 1u);
        const Json::Value& answer = driver.MainAnswers()[0];
        EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
        EXPECT_EQ(recorder_->calls, test.calls);

        Json::Value result;
        ASSERT_TRUE(utility::ParseJsonText(answer["ext_str"].asString(), result)) << answer;
        EXPECT_EQ(result["action_type"].asInt(), test.action);
        EXPECT_EQ(result["cur_device_id"].asString(), "A");
        ASSERT_TRUE(result["vek_result"].isBool()) << result;
        EXPECT_EQ(result["vek_result"].asBool(), test.ran);
        const auto read = ScanTransformVekVisitor::ReadAssistAnswers(
            {{"A", {true, answer["ext_str"].asString()}}}, {{"A", AssistSensorEntry{true, 0, 1, 0}}},
            test.active);
        EXPECT_EQ(read.action, test.action);
        EXPECT_EQ(read.measurement_area.has_value(), test.range_taken);
        if (test.range_taken) {
            EXPECT_EQ((*read.measurement_area)[5], 70.0);
            EXPECT_EQ(read.y_offset, 2.5);
        }
        if (!test.enabled) {
            EXPECT_FALSE(read.failure.empty());  // the edited sensor's zeros are refused, not taken
        }
    }
    recorder_->enabled = true;
}

TEST_F(AcquisitionAssistControlTest, ATransformTheSensorRefusesIsNotAnsweredAndCaptureRestarts) {
    recorder_->accept_transform = false;
    ControlDriver driver(hub_, layout_, peers_);
    WalkOnRecorder<ScanTransformAssistVekVisitor>(driver);
    driver.Deliver(testing::PublishedOf(utility::JsonToStdString(TransformCommand(1, "A"))));
    ASSERT_TRUE(driver.RunUntil([&] { return driver.State().CurrentControl() == nullptr; }));
    driver.Settle();
    EXPECT_TRUE(driver.MainAnswers().empty());
    ASSERT_GE(recorder_->calls.size(), 2u);
    EXPECT_EQ(recorder_->calls[recorder_->calls.size() - 2], "EndCameraBatchSetting 1");
    EXPECT_EQ(recorder_->calls.back(), "EnableDataCapture");
}

}  // namespace
}  // namespace Quorvane::route
