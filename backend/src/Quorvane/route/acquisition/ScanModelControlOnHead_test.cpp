// The scan mode on the simulated head: the visitor's walk switches the
// camera and the reconstruction, and with them what comes out of the frame
// memory (images in video mode, profiles in profile mode). Runs in a process
// of its own (the camera library stays loaded for the life of a process).

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/modules/CoreHeadRigTestSupport.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/route/acquisition/ScanIntensityCollectControl.h"
#include "Quorvane/route/acquisition/ScanModelControl.h"
#include "Quorvane/route/acquisition/ScanUniformSourceControl.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/testing/OwnProcessTest.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Quorvane::route {
namespace {

constexpr const char* kHeadSceneJson = R"({"speed_mm_per_s": 200, "noise_px": 0, "parts": [
    {"type": "plate", "x": -35, "width": 70, "y": 0, "length": 400, "height": 10}]})";

constexpr std::uint32_t kHeadWalkModules = EModuleTyp_Core | EModuleTyp_ReConstruction |
                                           EModuleTyp_MultiSensorSync | EModuleTyp_PointCloudGen |
                                           EModuleTyp_BatchCmd;

constexpr std::uint32_t kHeadSwitchModules =
    EModuleTyp_Logic | EModuleTyp_Core | EModuleTyp_ReConstruction | EModuleTyp_PointCloudGen;

// The scan-mode model's text holding the mode, as the desktop program sends it.
std::string HeadScanModeText(std::int32_t mode) {
    auto& settings = setting::CoreSettingManager::Instance();
    const auto job = job::JobManager::Instance().GetDefaultJob();
    auto model = scan::ScanParameterManager::Instance().GetParameterModelByGuid(
        job->GetGuid(), scan::ScanCommonGuid::ScanModeGuid_, "");
    std::int32_t kept = 0;
    {
        auto lock = settings.Lock();
        kept = settings.ScanModel;
        settings.ScanModel = mode;
    }
    model->UpdateSettingToParameter();
    Json::Value json;
    model->ConvertParameterToJson(json);
    {
        auto lock = settings.Lock();
        settings.ScanModel = kept;
    }
    model->UpdateSettingToParameter();
    return utility::JsonToStdString(json);
}

// What the head delivered while it ran until enough was seen or the limit
// passed: images the reconstruction put on the image queue (with the light
// points of their frame), line-centre buffers, and profiles the
// reconstruction made of them.
struct HeadOutput {
    std::size_t images = 0;
    std::size_t images_with_points = 0;
    std::uint64_t line_buffers = 0;
    std::size_t profiles = 0;
};

HeadOutput RunHead(ReConstructionLightLineModule& recon, std::size_t wanted) {
    FrameMemoryManager& memory = FrameMemoryManager::Instance();
    const std::uint64_t buffersBefore = TrackStatisManager::Instance().profile_call_back_trigger.load();
    HeadOutput seen;
    // Generous: the head's clock runs slowly on a busy host.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && seen.images + seen.profiles < wanted) {
        recon.FixedUpdate();
        std::shared_ptr<ImageFrame> image;
        while (memory.image_queue_->try_dequeue(image)) {
            ++seen.images;
            const auto& points = std::get<2>(*image);
            if (std::get<1>(*image) && points && !points->empty()) {
                ++seen.images_with_points;
            }
        }
        std::shared_ptr<MatchedProfileType> frame;
        while (memory.sync_frame_queue_->try_dequeue(frame)) {
            ++seen.profiles;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    seen.line_buffers = TrackStatisManager::Instance().profile_call_back_trigger.load() - buffersBefore;
    return seen;
}

// What the head delivered before the switch.
void DrainHead() {
    std::uint64_t frameNumber = 0;
    std::shared_ptr<cv::Mat> image;
    while (CamearManager::Instance().PopImage(frameNumber, image)) {
    }
    std::shared_ptr<ImageFrame> imageFrame;
    while (FrameMemoryManager::Instance().image_queue_->try_dequeue(imageFrame)) {
    }
    std::shared_ptr<MatchedProfileType> frame;
    while (FrameMemoryManager::Instance().sync_frame_queue_->try_dequeue(frame)) {
    }
}

// The walk as the control runs it: inside the camera batch that the control's
// preparation opens and its restoring step closes.
std::shared_ptr<ScanModelVekNotify> WalkOnHead(testing::RouteTestHub& hub,
                                               ReConstructionLightLineModule& recon, std::int32_t mode) {
    recon.BeginCameraBatchSetting();
    ScanModelGlobalVekVisitor visitor(std::make_shared<std::string>(HeadScanModeText(mode)), "HEAD");
    testing::WalkVisitor(visitor, kHeadWalkModules);
    recon.EndCameraBatchSetting(true);
    auto message = hub.Next(testing::HubMessage::Notify, [](const testing::HubMessage& m) {
        return m.notify && m.notify->GetNotifyName() == ScanModelControl::scan_model_notify_name_;
    });
    return message ? std::dynamic_pointer_cast<ScanModelVekNotify>(message->notify) : nullptr;
}

TEST(ScanModelOnHead, VideoAndProfileModeSwitchWhatFlows) {
    if (Quorvane::testing::RanInItsOwnProcess()) {
        return;
    }
    testing::RouteTestHub hub;
    Quorvane::testing::CoreHeadRig::Options options;
    options.scene_json = kHeadSceneJson;
    options.sdk_server = false;
    Quorvane::testing::CoreHeadRig rig(options);
    ReConstructionLightLineModule& recon = rig.Recon();
    {
        // As the job synchronisation leaves them: the trigger limits read the
        // own sensor's image size.
        // The core settings' lock comes first, as everywhere.
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        auto& camera = setting::CoreSettingManager::Instance();
        auto cameraLock = camera.Lock();
        camera.OwnSensorId = "S1";
        settings.CurrentImageSizeTable.emplace("S1", recon.GetCameraImageSize());
    }
    rig.Start();

    const auto video = WalkOnHead(hub, recon, 0);
    ASSERT_TRUE(video);
    ASSERT_TRUE(video->failure.empty()) << video->failure;
    EXPECT_EQ(video->scan_model, 0);
    EXPECT_EQ(recon.GetScanMode(), 0);
    EXPECT_TRUE(recon.GetImageMode());
    EXPECT_TRUE(CamearManager::Instance().image_collect_.load());
    DrainHead();
    // Buffers of the old mode may still be on their way right after the switch.
    RunHead(recon, 3);
    // Each image reaches the image queue with its frame's line points, which
    // the head sends along in video mode; no profile is made of them.
    const HeadOutput inVideo = RunHead(recon, 10);
    EXPECT_GE(inVideo.images, 10u) << "no video frame reached the image queue";
    EXPECT_EQ(inVideo.images_with_points, inVideo.images);
    EXPECT_GT(inVideo.line_buffers, 0u);
    EXPECT_EQ(inVideo.profiles, 0u);

    const auto profile = WalkOnHead(hub, recon, 1);
    ASSERT_TRUE(profile);
    ASSERT_TRUE(profile->failure.empty()) << profile->failure;
    EXPECT_EQ(recon.GetScanMode(), 1);
    EXPECT_FALSE(recon.GetImageMode());
    EXPECT_FALSE(CamearManager::Instance().image_collect_.load());
    DrainHead();
    RunHead(recon, 5);
    const HeadOutput inProfile = RunHead(recon, 50);
    EXPECT_GE(inProfile.profiles, 50u) << "no profiles came in profile mode";
    EXPECT_GT(inProfile.line_buffers, 0u);

    // Uniform spacing off and intensity collection on reach the
    // reconstruction, and the profiles keep coming.
    auto& manager = scan::ReConstructionLightLineManager::Instance();
    const bool intensityScreened = ScanCollectIntensityVekVisitor::SeriesRefusesIntensity();
    recon.BeginCameraBatchSetting();
    ScanUniformVekVisitor uniform(false, "HEAD-U");
    testing::WalkVisitor(uniform, kHeadSwitchModules);
    ScanCollectIntensityVekVisitor intensity(true, "HEAD-I");
    testing::WalkVisitor(intensity, kHeadSwitchModules);
    recon.EndCameraBatchSetting(true);
    for (const char* id : {"HEAD-U", "HEAD-I"}) {
        auto report = hub.Next(testing::HubMessage::Notify, [id](const testing::HubMessage& m) {
            const auto* step = dynamic_cast<const ScanSwitchVekNotify*>(m.notify.get());
            return step != nullptr && step->control_id == id;
        });
        ASSERT_TRUE(report) << id;
        const auto* step = dynamic_cast<const ScanSwitchVekNotify*>(report->notify.get());
        EXPECT_TRUE(step->failure.empty()) << id << ": " << step->failure;
    }
    EXPECT_EQ(manager.GetSampleMethod(), 0);
    EXPECT_EQ(manager.GetIsCollectIntensity(), !intensityScreened);
    DrainHead();
    RunHead(recon, 5);
    EXPECT_GE(RunHead(recon, 20).profiles, 20u) << "no profiles came after the switches";
    rig.Stop();
}

}  // namespace
}  // namespace Quorvane::route
