#pragma once

// The frame road of a main sensor in one process, without the actors: the
// simulated head's camera library, the reconstruction module and the core
// module with its managers, set up as the logic worker and the job's scan
// settings would. The camera library stays loaded for the life of the
// process, so a rig is made once per process. Needs STRIPCAM_LIBRARY_DIR,
// STRIPCAM_WRITE_EXPARAM and QUORVANE_DEFAULT_DATA_DIR.

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/DataRecordManager.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/FrameVekStateNotify.h"
#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/modules/CoreModuleTestSupport.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/AssistantProject.h"
#include "Quorvane/recon/InteractiveStateManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/scan/generation/GenerationTestSupport.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/runtime/FileSystem.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/series/SeriesModelTable.h"
#include "common/testing/TestFolder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace Quorvane::testing {

class CoreHeadRig {
public:
    struct Options {
        std::string scene_json;
        std::int32_t trigger_space_us = 4000;
        std::int32_t exposure_us = 100;
        // SDK data server with the scan data stream; false leaves it off.
        bool sdk_server = true;
        // Point-cloud scan: the reconstruction hands its profiles to the
        // point-cloud generation module (see StartPointClouds).
        bool point_clouds = false;
    };

    explicit CoreHeadRig(const Options& options) {
        const std::string serial(series::kDefaultSimulatedModel);
        std::filesystem::copy(QUORVANE_DEFAULT_DATA_DIR, folder_.Path(),
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(folder_ / "data/logs");
        // A new project: the rig chooses the servers itself.
        std::filesystem::remove(folder_ / "Data/Vek/Project.json");
        const std::string scenePath = folder_ / "scene.json";
        std::ofstream(scenePath) << options.scene_json;
        ::setenv("STRIPCAM_SCENE", scenePath.c_str(), 1);
        const std::string write = std::string(STRIPCAM_WRITE_EXPARAM) + " --model " + serial + " --scene " +
                                  scenePath + " " + (folder_ / "Data/Vek/exparam.txt") + " > /dev/null";
        if (std::system(write.c_str()) != 0) {
            throw std::runtime_error("the simulated head's exparam.txt was not written");
        }
        utility::filesystem::SetWorkingDirectory(folder_.Path());

        // What the logic worker starts.
        APPSettingManager::StartUp();
        APPSettingManager::Instance().device_ser_num_ = serial;
        APPSettingManager::Instance().device_type_ = APPSettingManager::kSensor;
        TrackStatisManager::StartUp();
        InteractiveStateManager::StartUp();
        SeriesStrategyManager::StartUp();
        FrameMemoryManager::StartUp();
        event::EventManager::StartUp();

        // The core module first: it brings up the core settings and the project.
        const SensorLayoutInfoType& layout = layout_;
        trigger_space_us_ = options.trigger_space_us;
        CoreModule::StartUp(layout);
        Core().SetHubSink([](std::uint32_t, std::shared_ptr<IStateNotify>) {});
        Core().BeginMainLoop();
        RecordPlayBackStateManager::ShutDown();
        RecordPlayBackStateManager::StartUp(
            std::shared_ptr<PlayBackEnvironment>(std::make_shared<QuietPlayBackEnvironment>()));
        EnableMainMeasurementArea();
        if (options.sdk_server) {
            Core().SetSDKServerState(true, true, false);
        }

        // The camera and the reconstruction, set up as the job's scan settings would.
        CameraUtility::InitCameraUtilityImpl();
        CamearManager::StartUp();
        CamearManager::SetCameraLibraryFolder(STRIPCAM_LIBRARY_DIR);
        CamearManager& camera = CamearManager::Instance();
        if (!camera.InitCamearManager() || !camera.InitGeneralSetting(serial.c_str(), 50.0f, true, -1)) {
            throw std::runtime_error("the simulated camera did not start");
        }
        CameraUtility::InitCameraSpecialParameter(static_cast<std::int32_t>(camera.TransferMaxFrameValue()));
        ReConstructionLightLineModule::StartUp(layout);
        ReConstructionLightLineModule& recon = Recon();
        recon.BeginMainLoop();
        if (!recon.IsReconstructionReady()) {
            throw std::runtime_error("the reconstruction is not ready");
        }
        recon.SetScanMode(options.point_clouds ? 2 : 1);
        recon.ImgLightLineParseThreadControlLogic();
        recon.BeginCameraBatchSetting();
        recon.SetExposureTime({static_cast<std::uint64_t>(options.exposure_us)});
        recon.SetTriSource(CameraSDK::TimeTrigger);
        recon.SetTriggerSpace(options.trigger_space_us);
        recon.ChangeCameraCaptureModel();
        recon.EndCameraBatchSetting(true);
        if (options.point_clouds) {
            auto& settings = setting::CoreSettingManager::Instance();
            {
                const auto lock = settings.Lock();
                settings.ScanModel = 2;
            }
            settings.UpdateSettings(scan::ScanCommonGuid::ScanModeGuid_);
            PointCloudGenModule::StartUp(layout);
        }
    }

    ~CoreHeadRig() {
        Stop();
        if (PointCloudGenModule::IsStartedUp()) {
            if (generating_) {
                PointCloudGenModule::Instance().EndMainLoop();
            }
            PointCloudGenModule::ShutDown();
        }
        Recon().EndMainLoop();
        ReConstructionLightLineModule::ShutDown();
        Core().EndMainLoop();
        CoreModule::ShutDown();
        // The loop leaves it up for the life of the process; the next rig is a new start.
        if (AssistantProject::IsStartedUp()) {
            AssistantProject::ShutDown();
        }
        CamearManager::ShutDown();
        CameraUtility::SetCameraUtilityImpl(nullptr);
        FrameMemoryManager::ShutDown();
        SeriesStrategyManager::ShutDown();
        InteractiveStateManager::ShutDown();
        TrackStatisManager::ShutDown();
        APPSettingManager::ShutDown();
        utility::filesystem::SetWorkingDirectory("");
        ::unsetenv("STRIPCAM_SCENE");
    }
    CoreHeadRig(const CoreHeadRig&) = delete;
    CoreHeadRig& operator=(const CoreHeadRig&) = delete;

    // Live acquisition in the reconstruction and the capture loop, as a play request starts it.
    void Start() {
        Recon().SetRequestedPlayState(true, false, false, 0);
        Recon().EnableCameraGlobalControl();
        RecordPlayBackStateManager::Instance().SetAndProcessEvent(RecordPlayBackStateManager::Event{6});
        running_ = true;
    }
    void Stop() {
        if (running_) {
            Recon().DisableCameraGlobalControl();
            running_ = false;
        }
    }

    // In point-cloud scan, after Start: the generation module takes the
    // geometry of the first live profile and builds clouds of `length`
    // millimetres in time trigger, a row per frame at the belt's speed, and
    // its resample thread runs. False when no profile came in time or the
    // module cannot hold the head's clouds.
    bool StartPointClouds(double beltSpeed, double length) {
        auto& memory = FrameMemoryManager::Instance();
        std::shared_ptr<MatchedProfileType> frame;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ProfileOf(frame) && std::chrono::steady_clock::now() < deadline) {
            Recon().FixedUpdate();
            if (!memory.point_cloud_frame_queue_->try_dequeue(frame)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        const scan::ProfileData* first = ProfileOf(frame);
        if (first == nullptr) {
            return false;
        }
        PointCloudGenModule& generation = PointCloudGenModule::Instance();
        generation.BeginMainLoop();
        generating_ = true;
        const auto& area = setting::CoreSettingManager::Instance().MainMeasurementArea.second;
        TakeProfileGeometry(generation, std::get<1>(layout_), *first, area[1], area[5]);
        setting::TriggerSourceSetting trigger;
        trigger.source.triggerSource = 0;
        trigger.time.frameRate.value = static_cast<float>(1e6 / trigger_space_us_);
        generation.motion_speed_ = beltSpeed;
        generation.SetTriggerSrc(trigger);
        setting::SurfaceGenSetting surface;
        surface.mode = 1;
        surface.fixedLength = length;
        generation.SetSurfaceGenType(surface);
        generation.SwitchGeneration(true, static_cast<std::uint32_t>(trigger.time.frameRate.value));
        generation.DirtyUpdate();
        return generation.PoolCount() > 0;
    }

    static CoreModule& Core() { return CoreModule::Instance(); }
    static ReConstructionLightLineModule& Recon() { return ReConstructionLightLineModule::Instance(); }
    const TestFolder& Folder() const { return folder_; }

private:
    static const scan::ProfileData* ProfileOf(const std::shared_ptr<MatchedProfileType>& frame) {
        if (!frame || frame->second.size() != 1) {
            return nullptr;
        }
        const auto& profile = std::get<2>(frame->second.begin()->second);
        return profile && profile->uniform_sampling && !profile->profile_data_z.empty() ? profile.get()
                                                                                        : nullptr;
    }

    TestFolder folder_;
    const SensorLayoutInfoType layout_{true, "S1", {"S1", 0, 0, 0}, {}, {false, false}};
    std::int32_t trigger_space_us_ = 4000;
    bool running_ = false;
    bool generating_ = false;
};

}  // namespace Quorvane::testing
