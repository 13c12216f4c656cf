// How the camera captures and how the reconstruction reads it: the batch
// bracket, global control, exposure, image mode and ROI, FPGA sampling,
// light-spot setting, intensity and external triggers. All on the
// reconstruction thread; the parse threads see changes as atomic stores.

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/SeriesStrategy.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/recon/ImgLightLineParseThread.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/recon/SampledImgLightLineParseThread.h"
#include "Quorvane/records/ProfileData.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace Quorvane {
namespace {

using Manager = scan::ReConstructionLightLineManager;

// Each listener has its own key, and the same key must be used to register and to unregister it.
// The two keys differ so that the debug listener and the point-cloud listener can be registered at
// the same time and removed one by one.
const std::string kExternalSignalDebugCallback = "644B6A4C-7ECF-4B2E-97DF-0B9D16E424BB";
const std::string kPointCloudTriggerCallback = "3FCB7FD9-4F94-4671-B5C9-712C541CE6E9";

// Runs the action on the calling thread, once per parse worker that exists. A worker whose GetIns
// returns null is skipped, and the setting is not kept here for it, so a worker created later does
// not get it from this call.
template <class Action>
void ForBothParseThreads(Action action) {
    if (auto* image = ImgLightLineParseThread::GetIns()) {
        action(static_cast<LineParseWorkerBase&>(*image));
    }
    if (auto* sampled = SampledImgLightLineParseThread::GetIns()) {
        action(static_cast<LineParseWorkerBase&>(*sampled));
    }
}

// Truncates toward zero, so 12.9 gives 12 and -3.7 gives -3. NaN, infinities and magnitudes of
// 2147483647 or more give 0, because converting a double that does not fit the integer type is
// undefined behaviour.
std::int32_t Whole(double value) {
    return std::isfinite(value) && std::fabs(value) < 2147483647.0 ? static_cast<std::int32_t>(value) : 0;
}

}  // namespace

// Capture goes off before the batch opens, so the settings that follow are made with capture
// disabled. EndCameraBatchSetting is the counterpart that enables it again.
void ReConstructionLightLineModule::BeginCameraBatchSetting() {
    DisableDataCapture();
    CamearManager::Instance().BeginBatchSetting();
}

void ReConstructionLightLineModule::EndCameraBatchSetting(bool resetSession) {
    // The sampling setup is worked out again here because the settings made in the batch may have
    // changed its inputs. It also empties both workers' line queues, and it runs before capture
    // comes back on.
    UpdateFpgaAccProfileDataTemplate();
    EnableDataCapture();
    CamearManager& camera = CamearManager::Instance();
    camera.EndBatchSetting(resetSession);
    // The session stamp is read after EndBatchSetting, so the workers get its value as it stands
    // once the batch is closed. With assists present, no minimum time stamp is set here.
    if (!has_assists_) {
        SetParseThreadsMinTimeStamp(camera.session_time_stamp_);
    }
}

// Enables capture before the camera's global control. The result is a constant true and says
// nothing about the camera's state; GetCameraGlobalControlState asks for that.
bool ReConstructionLightLineModule::EnableCameraGlobalControl() {
    EnableDataCapture();
    CamearManager::Instance().EnableGlobalControl();
    return true;
}

void ReConstructionLightLineModule::DisableCameraGlobalControl() {
    DisableDataCapture();
    CamearManager::Instance().DisableGlobalControl();
}

// Takes a single frame with continuous capture disabled. With assists the camera is put under
// global control instead, and the function returns without a single-frame call or a new minimum
// time stamp.
void ReConstructionLightLineModule::SingleFrameVek() {
    UpdateFpgaAccProfileDataTemplate();
    DisableDataCapture();
    CamearManager& camera = CamearManager::Instance();
    if (has_assists_) {
        camera.EnableGlobalControl();
        return;
    }
    camera.SingleFrameVek();
    SetParseThreadsMinTimeStamp(camera.session_time_stamp_);
}

// Clears along the path of the data: first the camera's buffers, then the line queues of the parse
// workers, then the frame memory.
void ReConstructionLightLineModule::ClearCacheBuffer() {
    CamearManager::Instance().ClearCacheBuffer();
    ForBothParseThreads([](LineParseWorkerBase& worker) { worker.ClearImgLightLineBufferQueue(); });
    FrameMemoryManager::Instance().ClearCacheBuffer();
}

// Stores the list even when it is empty, in which case the count becomes 0 but RefreshExposureTime
// returns early, so the camera and the workers keep their earlier exposure settings.
void ReConstructionLightLineModule::SetExposureTime(const std::vector<std::uint64_t>& exposureTimes) {
    exposure_times_ = exposureTimes;
    exposure_count_ = static_cast<std::int32_t>(exposureTimes.size());
    RefreshExposureTime();
}

// Sends the stored exposure list again. SetCameraImageMode also calls it after a change of mode,
// so the stored list has to stay valid between calls.
void ReConstructionLightLineModule::RefreshExposureTime() {
    if (exposure_times_.empty()) {
        return;
    }
    CamearManager::Instance().SetExposureTime(exposure_times_);
    // Both run-time packets, where they exist, go back to the flag false and the number 1, so that
    // nothing gathered under the earlier exposure list carries on in these two fields.
    for (auto* packet : {&run_time_mat_.light_line_packet}) {
        if (*packet) {
            (*packet)->first = false;
            (*packet)->second.first = 1;
        }
    }
    if (run_time_mat_.fpga_light_line_packet) {
        run_time_mat_.fpga_light_line_packet->first = false;
        run_time_mat_.fpga_light_line_packet->second.first = 1;
    }
    // The group size is handed over as 8 bits, so it is capped first: 300 exposures give 255,
    // where a bare cast would wrap to 44. It cannot be 0, since an empty list has already
    // returned.
    const std::uint8_t group = static_cast<std::uint8_t>(std::min<std::size_t>(exposure_times_.size(), 255));
    ForBothParseThreads([group](LineParseWorkerBase& worker) { worker.exposure_group_size_ = group; });
}

// Just stores the two values; nothing goes to the camera or the workers from here.
void ReConstructionLightLineModule::SetMultiExposureActiveIndex(bool active, std::int32_t index) {
    multi_exposure_active_ = active;
    active_exposure_index_ = index;
}

// Asks the reconstruction manager for the region to read out, adjusted for image flipping. It
// works from the region the manager holds, so callers that bring a new one must call SetROI first.
// The bool in the result tells whether a region was derived.
std::pair<bool, ReConstructionLightLineModule::Rectangle> ReConstructionLightLineModule::DerivedCameraRegion() {
    const std::shared_ptr<SeriesStrategy> strategy = SeriesStrategyManager::Instance().GetSeriesStrategy();
    bool columnFlag = false, rowFlag = false;
    if (strategy && strategy->FlippingIsNeeded()) {
        // Bit 0 of the reverse mode sets the column flag and bit 1 the row flag: 1 flips columns,
        // 2 flips rows, 3 flips both. Without a strategy, or when no flipping is needed, both stay
        // false.
        const std::uint8_t reverse = strategy->GetImageReverseMode();
        columnFlag = (reverse & 1u) != 0;
        rowFlag = (reverse & 2u) != 0;
    }
    // The row flag comes first here, the reverse of the bit order above. Both are bool, so the
    // compiler would not notice a swap.
    return Manager::Instance().GetImageROIValues(rowFlag, columnFlag);
}

// Sets the drive mode only when it differs from the current one. A mode that already holds counts
// as success, so callers can go on to set their window.
bool ReConstructionLightLineModule::SwitchDriveMode(bool subSampled) {
    CamearManager& camera = CamearManager::Instance();
    const CameraSDK::EImageMode wanted = subSampled ? CameraSDK::SubSampled : CameraSDK::FullResolution;
    if (camera.GetDriveMode() == wanted) {
        return true;
    }
    return camera.SetDriveMode(wanted);
}

// Sets reconstruction and camera together for one image mode. It stops at the first step that
// fails and returns false, and the steps before it stay in force. A mode other than the two
// handled here changes neither region nor drive mode and goes straight to the refresh at the end.
bool ReConstructionLightLineModule::SetCameraImageMode(CameraImageMode mode, const Rectangle& roi) {
    Manager& manager = Manager::Instance();
    CamearManager& camera = CamearManager::Instance();
    if (mode == SubSampledImage) {
        if (!manager.SetROI(false, roi)) {
            return false;
        }
        manager.SetDownSample();
        if (!SwitchDriveMode(true)) {
            return false;
        }
    } else if (mode == RoiImage) {
        if (!manager.SetROI(true, roi)) {
            return false;
        }
        manager.ClearDownSample();
        // The region must be derived after SetROI, since it comes from what the manager now holds.
        // The flag beside it is ignored, so the region is sent to the camera whatever the flag
        // says.
        const auto [derived, region] = DerivedCameraRegion();
        (void)derived;
        if (!SwitchDriveMode(false)) {
            return false;
        }
        const auto [left, top, width, height] = region;
        if (!camera.SetROIValues(Whole(left), Whole(top), Whole(width), Whole(height))) {
            return false;
        }
    }
    // The size is read back from the camera once mode and window are set, instead of being worked
    // out from the request. Negative values are raised to 0 first, as -1 would become 4294967295
    // in the unsigned fields.
    const auto size = camera.GetImageSize();
    manager.current_image_width_ = static_cast<std::uint32_t>(std::max(0, size.first));
    manager.current_image_height_ = static_cast<std::uint32_t>(std::max(0, size.second));
    // Runs after the two sizes above are stored, so that the alignment can take the new image size
    // into account.
    manager.RefreshAlignmentParams();
    RefreshExposureTime();
    return true;
}

// Two flags give three outcomes. Without regionReadout the camera ends in sub-sampled mode. With
// it, the camera reads at full resolution, using the derived region if there is one and the full
// initial window otherwise. Unlike SetCameraImageMode, this does not refresh alignment or
// exposure.
bool ReConstructionLightLineModule::SetCameraROIValues(bool roiEnabled, bool regionReadout, const Rectangle& roi) {
    Manager& manager = Manager::Instance();
    CamearManager& camera = CamearManager::Instance();
    if (!manager.SetROI(roiEnabled, roi)) {
        return false;
    }
    const auto [derived, region] = DerivedCameraRegion();
    const auto [fullWidth, fullHeight] = manager.GetInitImageSize();
    // The sizes are captured under new names because C++17 does not let a lambda capture
    // structured bindings directly.
    const auto fullRegion = [&camera, width = fullWidth, height = fullHeight] {
        return camera.SetROIValues(0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    };
    // With the region off, the manager's current size returns to the initial size. This happens
    // before the camera calls, so it stays even if one of them fails.
    if (!roiEnabled) {
        manager.current_image_width_ = fullWidth;
        manager.current_image_height_ = fullHeight;
    }
    if (!regionReadout) {
        // A camera at full resolution gets its full window back before it changes to sub-sampling,
        // so a smaller window set earlier is not carried over. If it is already sub-sampled, the
        // window step is skipped.
        if (camera.GetDriveMode() == CameraSDK::FullResolution && !fullRegion()) {
            return false;
        }
        return camera.SetDriveMode(CameraSDK::SubSampled);
    }
    if (!SwitchDriveMode(false)) {
        return false;
    }
    if (derived) {
        const auto [left, top, width, height] = region;
        return camera.SetROIValues(Whole(left), Whole(top), Whole(width), Whole(height));
    }
    return fullRegion();
}

bool ReConstructionLightLineModule::SetCameraFullImageMode() {
    // The drive mode comes first on both paths below; the window is not touched if the camera
    // refuses it.
    if (!SwitchDriveMode(false)) {
        return false;
    }
    // A head without its calibration has no reconstruction manager; the
    // camera's own full window still shows the whole image.
    if (!Manager::IsStartedUp() || Manager::IsDestroyed()) {
        const auto full = CamearManager::Instance().GetCmosMaxImageSize();
        return CamearManager::Instance().SetROIValues(0, 0, full.first, full.second);
    }
    const auto [width, height] = Manager::Instance().GetInitImageSize();
    return CamearManager::Instance().SetROIValues(0, 0, static_cast<std::int32_t>(width),
                                                  static_cast<std::int32_t>(height));
}

// The flag true selects the sub-sampled drive mode, which shows the whole image at reduced
// resolution. False goes back to full resolution and the derived region.
bool ReConstructionLightLineModule::ResetCameraFullImageMode(bool full) {
    CamearManager& camera = CamearManager::Instance();
    if (full) {
        // False here means that nothing had to change, not that the camera refused.
        // SwitchDriveMode answers true in the same situation, so it cannot stand in for this
        // check.
        if (camera.GetDriveMode() == CameraSDK::SubSampled) {
            return false;
        }
        return camera.SetDriveMode(CameraSDK::SubSampled);
    }
    if (!SwitchDriveMode(false)) {
        return false;
    }
    const auto [derived, region] = DerivedCameraRegion();
    (void)derived;
    const auto [left, top, width, height] = region;
    return camera.SetROIValues(Whole(left), Whole(top), Whole(width), Whole(height));
}

// Sets the camera's drive mode and the reconstruction's down-sampling from the same flag. No
// window is sent, and the drive mode is sent even if it already holds.
void ReConstructionLightLineModule::SetSubSamplingState(bool on) {
    CamearManager::Instance().SetDriveMode(on ? CameraSDK::SubSampled : CameraSDK::FullResolution);
    if (on) {
        Manager::Instance().SetDownSample();
    } else {
        Manager::Instance().ClearDownSample();
    }
}

// Works from image_mode_, so that field must be set before the call.
bool ReConstructionLightLineModule::ChangeCameraCaptureModel() {
    return CamearManager::Instance().ChangeCollectModel(image_mode_ ? CameraSDK::ImageCollect
                                                                    : CameraSDK::ProfileCollect);
}

// Hands the reconstruction's parameters to the camera, then gives both workers the same two
// resolutions, so that camera and workers hold matching values.
void ReConstructionLightLineModule::SetFpgaParam() {
    const Manager::FpgaParam param = Manager::Instance().GetFpgaParam();
    CamearManager& camera = CamearManager::Instance();
    // The pointer passed on refers to this local copy, so it is good only until the function
    // returns.
    std::array<std::int32_t, 21> values = param.strip_rebuild_values;
    camera.SetStripRebuildValue(values.data());
    // The integers go to the camera as their 32-bit patterns, as the camera's fields take them.
    const std::uint32_t xScale = static_cast<std::uint32_t>(param.x_code_scale);
    const std::uint32_t zScale = static_cast<std::uint32_t>(param.z_code_scale);
    camera.SetMeasuringRange(xScale, zScale, param.x_resolution, param.z_resolution);
    // A negative offset keeps its bit pattern: -1 goes out as 0xFFFFFFFF.
    camera.SetRoiOffset(static_cast<std::uint32_t>(param.roi_left), static_cast<std::uint32_t>(param.roi_top));
    const double xResolution = param.x_resolution, zResolution = param.z_resolution;
    ForBothParseThreads([xResolution, zResolution](LineParseWorkerBase& worker) {
        worker.x_code_resolution_ = xResolution;
        worker.z_code_resolution_ = zResolution;
    });
}

// Decides whether the camera delivers sampled values or packed line points, and sets camera and
// workers to match. Every call empties both workers' line queues, even if the decision stays the
// same.
void ReConstructionLightLineModule::UpdateFpgaAccProfileDataTemplate() {
    const std::shared_ptr<SeriesStrategy> strategy = SeriesStrategyManager::Instance().GetSeriesStrategy();
    const bool supported = strategy && strategy->GetIsSupportFpgaSample();
    auto sampling = std::make_shared<scan::ProfileData>();
    bool ok = false;
    std::int32_t xBegin = 0, resolution = 0, pointCount = 0, zUp = 0, zDown = 0;
    // Without a running reconstruction manager, ok stays false, which turns sampling off below.
    if (Manager::IsStartedUp() && !Manager::IsDestroyed()) {
        Manager::Instance().CalFpgaAccParam(sampling.get(), &ok, &xBegin, &resolution, &pointCount, &zUp, &zDown);
    }
    CamearManager& camera = CamearManager::Instance();
    // Tests the selection as given, before SetScanAdvanceMaterial reduces it: 6 passes, while 1,
    // to which 6 is reduced, does not. Image mode turns sampling off whatever the selection.
    fpga_sampling_active_ = supported && spot_selection_ > 4 && !image_mode_ && ok;
    if (fpga_sampling_active_) {
        std::printf("sample_x_begin:%d, resolution_fpga:%d, point_count:%d, z_uplimit:%d, z_downlimit:%d \n", xBegin,
                    resolution, pointCount, zUp, zDown);
        camera.SetFpgaSampleParam(xBegin, resolution, pointCount, zUp, zDown);
    }
    // Sent in both cases, so that an earlier sampling strategy is taken back when sampling goes
    // off.
    camera.SetFpgaSampleStrategy(fpga_sampling_active_ ? CameraSDK::FpgaSampledValues : CameraSDK::PackedLinePoints);
    const bool active = fpga_sampling_active_;
    ForBothParseThreads([active](LineParseWorkerBase& worker) {
        worker.fpga_sampling_ = active;
        // Lines queued under the earlier format must not be read under the new flag.
        worker.ClearImgLightLineBufferQueue();
    });
    if (auto* sampled = SampledImgLightLineParseThread::GetIns()) {
        // The template is a new object on each call, so this replaces the worker's pointer and
        // leaves the earlier template's contents alone. With sampling off, the pointer becomes
        // null.
        sampled->sampling_template_ = active ? sampling : nullptr;
    }
    std::printf("fpga_suport_sample_: %d\n", active ? 1 : 0);
}

// Spreads one material setting over reconstruction, CameraUtility and camera. The full selection
// is kept for UpdateFpgaAccProfileDataTemplate, which has to run afterwards for a changed
// selection to affect sampling, as it does in EndCameraBatchSetting.
void ReConstructionLightLineModule::SetScanAdvanceMaterial(const AdvanceMaterial& material) {
    const auto [kind, spotThreshold, widthMax, selection, analog, digital, sensitivity, threshold, widthMin] = material;
    (void)analog, (void)digital, (void)sensitivity, (void)threshold;
    spot_selection_ = selection;
    // Selections 5 to 7 use the same strategies as 0 to 2, so 6 becomes 1. Others pass unchanged,
    // including 8 and 9.
    const std::int32_t reduced = selection >= 5 && selection <= 7 ? selection - 5 : selection;
    Manager::Instance().SetAdvanceMaterialSetting(kind, spotThreshold, widthMax, reduced);
    const bool continuity = reduced == 3 || reduced == 4 || reduced == 8;
    CameraUtility::SetCFlag(continuity);
    CamearManager& camera = CamearManager::Instance();
    camera.SetContinuousFlag(continuity);
    // A nonzero kind uses the caller's light-spot values. Kind 0 ignores them and takes the series
    // default, or fixed numbers when there is no strategy.
    if (kind != 0) {
        camera.SetLightSpotSetting(spotThreshold, widthMax, widthMin);
    } else {
        const std::shared_ptr<SeriesStrategy> strategy = SeriesStrategyManager::Instance().GetSeriesStrategy();
        const SeriesStrategy::LightSpotSetting spot =
            strategy ? strategy->GetDefaultLightSpotSetting() : SeriesStrategy::LightSpotSetting{3, 128, 10};
        camera.SetLightSpotSetting(static_cast<std::int32_t>(spot.rising_threshold),
                                   static_cast<std::int32_t>(spot.width_max), static_cast<std::int32_t>(spot.width_min));
    }
    const std::int32_t value = CameraUtility::ConvertScanStrategyToCameraValue(reduced);
    // The camera numbers 1 and 2 the other way round from the converted value. Selection 1
    // converts to 2 and so reaches the camera as 1; other values pass unchanged.
    camera.SetScanStrategy(value == 1 ? 2 : value == 2 ? 1 : value);
    camera.SetFpgaContinuous(reduced == 9 ? CameraSDK::ContinuousOn : CameraSDK::ContinuousOff);
}

// The same flag goes to all three holders, which must agree on whether intensity is present.
void ReConstructionLightLineModule::SetCollectIntensity(bool collect) {
    Manager::Instance().SetIsCollectIntensity(collect);
    CamearManager::Instance().SetBrFlag(collect);
    CameraUtility::SetBrFlag(collect);
}

void ReConstructionLightLineModule::SetPointCloudExternalTrigger(std::uint32_t level) {
    point_cloud_external_trigger_ = level != 0;
    CamearManager& camera = CamearManager::Instance();
    // Emptied before anything else, so that states queued under the earlier setting are not taken
    // for new triggers.
    camera.ClearExtTriggerStateQueue();
    // While signal debugging is on, it owns the camera's trigger state, and this function adds or
    // removes just its listener.
    if (!external_signal_debug_) {
        camera.SetExtTriggerState(level);
    }
    if (level != 0) {
        camera.RegisterExtTriggerStateCallback(kPointCloudTriggerCallback, [](const bool& state) {
            CamearManager& manager = CamearManager::Instance();
            // When the queue has no room the new state is dropped, so the callback does not wait
            // for a reader.
            if (manager.IsEnoughExtTriggerStateSpace()) {
                manager.PushExtTriggerState(state);
            }
        });
    } else {
        camera.UnregisterExtTriggerStateCallback(kPointCloudTriggerCallback);
    }
}

void ReConstructionLightLineModule::SetExternalSignalDebug(std::uint32_t level) {
    external_signal_debug_ = level != 0;
    CamearManager& camera = CamearManager::Instance();
    // The counterpart of the check in SetPointCloudExternalTrigger: with the point-cloud trigger
    // on, switching debugging on or off leaves the camera's trigger state as it is.
    if (!point_cloud_external_trigger_) {
        camera.SetExtTriggerState(level);
    }
    if (level != 0) {
        camera.RegisterExtTriggerStateCallback(kExternalSignalDebugCallback, [](const bool& state) {
            // A steady clock does not jump when the system time is changed, so differences between
            // pulses hold. The stamp is cut to whole microseconds: 1234567 ns gives 1234. It is
            // not a time of day.
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            const std::uint64_t micros =
                static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) / 1000;
            FrameMemoryManager::Instance().debug_external_signal_pulse_queue_->try_enqueue(
                std::make_shared<FrameMemoryManager::ExternalSignalPulse>(micros, state));
        });
    } else {
        camera.UnregisterExtTriggerStateCallback(kExternalSignalDebugCallback);
    }
}

void ReConstructionLightLineModule::DigitalAlignmentOutput(std::uint32_t channel, bool on) {
    CamearManager& camera = CamearManager::Instance();
    // Checked here, whichever camera the manager holds (not all refuse it).
    if (channel >= CamearManager::kDigitalOutputCount) {
        spdlog::error("alignment output: the head has no digital output channel {}", channel);
        return;
    }
    if (on) {
        // Event and mode are set before the FIFO write and the software trigger, so the output is
        // triggered under the new configuration. Switching off needs just the event and mode.
        camera.SetOutEvent(channel, 0);
        camera.SetOutMode(channel, 1);
        camera.WRFifo(channel);
        camera.OutputSWTrigger(channel);
    } else {
        camera.SetOutEvent(channel, 3);
        camera.SetOutMode(channel, 0);
    }
}

}  // namespace Quorvane
