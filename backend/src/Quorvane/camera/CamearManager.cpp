/*
 * Connects the camera library's capture callbacks to the queues and consumers of this process and
 * passes settings on to the bound camera. Each callback first offers its data to an accelerator
 * channel; if none takes it, images go to a ring buffer and profile buffers go either to a second
 * ring or directly to the line-parse thread. Vek and the Pop methods read those rings and use the
 * session time stamp to reject data from before the last reset. Settings that need a stopped head
 * run in a bracket that halts acquisition, clears the buffers, applies the change and restores the
 * earlier running state. A camera must be bound before InitGeneralSetting registers the callbacks.
 */
#include "Quorvane/camera/CamearManager.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/LocalCameraSDK.h"
#include "Quorvane/camera/NonCameraSDK.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "common/runtime/Logger.h"
#include "common/runtime/StringUtility.h"

#include <spdlog/spdlog.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <limits>
#include <numeric>
#include <thread>

template class Quorvane::utility::Module<Quorvane::CamearManager>;

namespace Quorvane {
namespace {

// Three 64-bit values of 8 bytes each; PushImage reads them at offsets 0, 8 and 16 behind the last
// pixel.
constexpr std::size_t kImageTrailerBytes = 24;  // frame number, time stamp, encoder value

// Guards LibraryFolder(). Being a function-local static, it is constructed on first use, so
// callers running during static initialisation still find it ready.
std::mutex& LibraryFolderMutex() {
    static std::mutex mutex;
    return mutex;
}
// Hands out a reference to the shared string, so the caller must hold LibraryFolderMutex() for as
// long as it uses it.
std::string& LibraryFolder() {
    static std::string folder = DefaultCameraLibraryFolder();
    return folder;
}
AcceleratorCameraLink& AcceleratorLink() {
    static AcceleratorCameraLink link;
    return link;
}

// The line-parse thread's intake. A callback counts itself in before it
// looks at the consumer, so a disconnect can wait for every callback that
// may still be inside the consumer.
std::atomic<CamearManager::LineBufferConsumer> g_line_buffer_consumer{nullptr};
std::atomic<int> g_line_buffer_deliveries{0};

// The count goes up before the consumer is loaded. Once a disconnect has stored null and then read
// a count of zero, a later delivery can only load null. Loading first would leave a gap in which
// the consumer is called after the disconnect has returned. Returns false when no consumer is
// connected or when the consumer refuses the buffer.
bool DeliverToLineParser(const RawLineBufferPtr& buffer) {
    g_line_buffer_deliveries.fetch_add(1);
    const CamearManager::LineBufferConsumer consumer = g_line_buffer_consumer.load();
    const bool taken = consumer != nullptr && consumer(buffer);
    g_line_buffer_deliveries.fetch_sub(1);
    return taken;
}

// Builds the value from the highest byte down, so the result does not depend on the host's byte
// order or on alignment. Bytes 01 02 followed by six zeros give 0 until i = 1, then 2, then 2 *
// 256 + 1 = 513.
std::uint64_t LoadLittleEndian64(const unsigned char* bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// The started manager, or null while it is not started or already gone.
CamearManager* RunningManager() {
    if (!CamearManager::IsStartedUp() || CamearManager::IsDestroyed()) {
        return nullptr;
    }
    return &CamearManager::Instance();
}

TrackStatisManager* Statistics() {
    if (!TrackStatisManager::IsStartedUp() || TrackStatisManager::IsDestroyed()) {
        return nullptr;
    }
    return &TrackStatisManager::Instance();
}

// Takes the counter as a member pointer, so one null check covers every caller. Without running
// statistics the amount is dropped silently, which keeps callbacks usable during start-up and
// shutdown.
void AddToCounter(std::atomic<std::uint64_t> TrackStatisManager::*counter, std::uint64_t amount) {
    if (TrackStatisManager* statistics = Statistics()) {
        (statistics->*counter).fetch_add(amount);
    }
}

// Runs one callback body; nothing may escape into the camera library's thread.
template <class Body>
void Guarded(Body body) {
    try {
        // With no running manager the delivery is ignored.
        if (CamearManager* manager = RunningManager()) {
            body(*manager);
        }
    } catch (...) {
    }
}

}  // namespace

// Capture callbacks.

void VideoCapturecallback(std::uint32_t width, std::uint32_t height, void* data) {
    Guarded([&](CamearManager& manager) {
        if (manager.PushCameraImageToAcc(width, height, data)) {
            return;
        }
        // Checked before PushImage because that call clones the whole picture; with no space the
        // image is dropped without the cost of a copy.
        if (manager.IsEnoughImageSpace()) {
            manager.PushImage(width, height, data);
        }
    });
}

// Counts are in records, not callbacks: one call with recordCount 10 adds 10. Data taken by the
// accelerator channel is not counted here at all. A buffer that PushProfile refuses as malformed
// also lands in the two drop counters below, in addition to its own malformed counter.
void ProfileCaptureCallback(std::uint32_t recordCount, std::uint32_t length, void* data) {
    Guarded([&](CamearManager& manager) {
        if (manager.PushCameraProfileToAcc(recordCount, length, data)) {
            return;
        }
        AddToCounter(&TrackStatisManager::profile_call_back_trigger, recordCount);
        if (manager.IsEnoughProfileSpace() && manager.PushProfile(recordCount, length, data)) {
            return;
        }
        // The stage's own count after the total, so that a reader taking the
        // stage's first never finds it above the total.
        AddToCounter(&TrackStatisManager::profile_reconstruction_trigger_drop, recordCount);
        AddToCounter(&TrackStatisManager::parse_handoff_drop, recordCount);
    });
}

// Runs the registered trigger callbacks on the thread that delivers the signal, so a slow callback
// holds that thread up. Any nonzero level counts as high.
void PulseSignalCallback(std::uint32_t level) {
    Guarded([&](CamearManager& manager) {
        if (manager.PushCameraPulseToAcc(level)) {
            return;
        }
        manager.ExecuteExtTriggerStateCallback(level != 0);
    });
}

void DAArrivedCallback() {
    Guarded([&](CamearManager& manager) {
        if (manager.PushCameraDaToAcc()) {
            return;
        }
        AddToCounter(&TrackStatisManager::analog_output_ready, 1);
    });
}

// Process-wide plugs.

void CamearManager::SetCameraLibraryFolder(std::string folder) {
    std::lock_guard<std::mutex> lock(LibraryFolderMutex());
    LibraryFolder() = std::move(folder);
}

// Returns a copy, so the result stays valid after the lock is released and another thread sets a
// new folder.
std::string CamearManager::GetCameraLibraryFolder() {
    std::lock_guard<std::mutex> lock(LibraryFolderMutex());
    return LibraryFolder();
}

// InitCamearManager and SetAcceleratorJoined read the link when they run, so it must be set before
// them; a later change does not affect a channel that already exists.
void CamearManager::SetAcceleratorCameraLink(const AcceleratorCameraLink& link) {
    AcceleratorLink() = link;
}

void CamearManager::ConnectLineBufferConsumer(LineBufferConsumer consumer) {
    g_line_buffer_consumer.store(consumer);
}

// When this returns, no delivery is still inside the old consumer, so what the consumer uses may
// be torn down. It must not be called from within the consumer: that delivery keeps the count
// above zero and the loop would never end.
void CamearManager::DisconnectLineBufferConsumer() {
    // Null is stored before the wait, otherwise new deliveries could keep entering the consumer
    // and the count might not settle.
    g_line_buffer_consumer.store(nullptr);
    while (g_line_buffer_deliveries.load() != 0) {
        std::this_thread::yield();
    }
}

// Start-up.

bool CamearManager::InitCamearManager() {
    std::uint8_t deviceKind = 0;
    {
        APPSettingManager& settings = APPSettingManager::Instance();
        // The lock covers just this block, so the settings are copied as one consistent set and
        // are not held during the slower camera set-up below.
        auto lock = settings.Lock();
        is_accelerator_ = settings.is_accelerator_;
        accelerator_joined_ = settings.sensor_layout_.accelerator_joined;
        deviceKind = settings.device_type_;
        if (accelerator_joined_) {
            accelerator_address_ = settings.sensor_layout_.accelerator_ip;
            main_sensor_address_ = settings.sensor_layout_.sensor_ip;
            accelerator_ports_ = settings.sensor_layout_.accelerator_data_ports;
            // A different count is only logged; the list is still handed to create_data_channel as
            // it is.
            if (accelerator_ports_.size() != 4) {
                spdlog::error("accelerator port list error!!!");
            }
        }
    }
    const AcceleratorCameraLink link = AcceleratorLink();
    std::shared_ptr<CameraSDK> camera;
    std::shared_ptr<ICameraDataChannel> channel;
    switch (deviceKind) {
        case APPSettingManager::kSensor: {
            // Bound before it is kept, so no one ever reaches an unbound camera.
            auto local = std::make_shared<LocalCameraSDK>(GetCameraLibraryFolder());
            local->InitCameraSDK();
            camera = local;
            // This hook is optional, unlike create_data_channel, whose absence makes start-up fail
            // when an accelerator is joined.
            if (link.add_camera_rpc_handle != nullptr) {
                link.add_camera_rpc_handle(camera);
            }
            if (accelerator_joined_) {
                if (link.create_data_channel == nullptr) {
                    spdlog::error("CamearManager: no accelerator link to hand the camera data to");
                    return false;
                }
                // The sensor side passes false as the last argument, while the accelerator side
                // below passes true for the same kind of channel.
                channel = link.create_data_channel(accelerator_address_, accelerator_ports_, false);
            }
            break;
        }
        case APPSettingManager::kAccelerator:
            // Both factories are checked first, so no remote camera is created when its data
            // channel could not be.
            if (link.create_remote_camera == nullptr || link.create_data_channel == nullptr) {
                spdlog::error("CamearManager: no accelerator link for a remote camera");
                return false;
            }
            camera = link.create_remote_camera();
            if (!camera || !camera->InitCameraSDK()) {
                return false;
            }
            channel = link.create_data_channel(accelerator_address_, accelerator_ports_, true);
            break;
        case APPSettingManager::kEmulator:
            camera = std::make_shared<NonCameraSDK>();
            camera->InitCameraSDK();
            break;
        default:
            spdlog::error("CamearManager: unknown device kind {}", deviceKind);
            return false;
    }
    // Every failure path has returned by now. Camera and channel are therefore replaced only on
    // success, and a failed start leaves the previous binding, or the camera-less fallback, in
    // place.
    camera_sdk_ = std::move(camera);
    ReplaceChannel(std::move(channel));
    return true;
}

// Binds a ready-made camera and channel without reading the settings. It does not call
// InitCameraSDK or register callbacks; InitGeneralSetting does the latter.
void CamearManager::UseCamera(std::shared_ptr<CameraSDK> camera,
                              std::shared_ptr<ICameraDataChannel> channel) {
    camera_sdk_ = std::move(camera);
    ReplaceChannel(std::move(channel));
}

// Brings a bound camera into a known idle state: callbacks registered, default thresholds set,
// profile collection chosen, global control off and laser closed. Acquisition does not start here;
// EnableGlobalControl does that. The master flag and group id are stored even when the call then
// fails.
bool CamearManager::InitGeneralSetting(const char* serialNumber, const float&, const bool& master,
                                       const int& masterGroupId) {
    is_master_ = master;
    master_group_id_ = masterGroupId;
    if (serialNumber == nullptr) {
        std::cout << "device_ser_num is nullptr" << std::endl;
        return false;
    }
    if (!camera_sdk_) {
        spdlog::error("CamearManager::InitGeneralSetting without a camera");
        return false;
    }
    lib_version_ = Camera().GetLibVersion(serialNumber);
    // On an accelerator the hardware step is skipped and counts as successful. Elsewhere a failure
    // ends the call before a callback is registered, with hardware_init_result_ at -1.
    if (!is_accelerator_ && !Camera().RegisterHardwareInit()) {
        hardware_init_result_ = -1;
        utility::LogWarning("RegisterHardwareInit failed");
        return false;
    }
    hardware_init_result_ = 0;
    // The cast to void* removes the function types, so the compiler cannot notice a mismatch.
    // Changing a callback's parameters means checking by hand that they still fit what the camera
    // delivers for that event.
    Camera().RegisterEventHandler(CameraSDK::Strip, reinterpret_cast<void*>(&ProfileCaptureCallback));
    Camera().RegisterEventHandler(CameraSDK::Image, reinterpret_cast<void*>(&VideoCapturecallback));
    Camera().RegisterEventHandler(CameraSDK::PulseSignal, reinterpret_cast<void*>(&PulseSignalCallback));
    Camera().RegisterEventHandler(CameraSDK::DAArrived, reinterpret_cast<void*>(&DAArrivedCallback));

    const std::shared_ptr<SeriesStrategy> strategy = SeriesStrategyManager::Instance().GetSeriesStrategy();
    Camera().SetReverseMode(strategy->GetImageReverseMode());
    Camera().SetRisThresholdValue(strategy->GetDefaultLightSpotSetting().rising_threshold);
    Camera().SetStripWidthMin(strategy->GetDefaultLightSpotSetting().width_min);
    Camera().SetStripWidthMax(strategy->GetDefaultLightSpotSetting().width_max);

    Camera().ChangeCollectModel(CameraSDK::ProfileCollect);
    Camera().ResetFrameID();
    Camera().SetMasterState(master);
    // -1 stands for no group. A master with id 2 sends 2; a master with -1, or a head that is not
    // a master, sends nothing.
    if (masterGroupId != -1 && master) {
        Camera().SetMasterGroupId(static_cast<std::uint32_t>(masterGroupId));
    }
    Camera().SetGlobalControl(false);
    Camera().SetLaserMode(1);
    Camera().CloseLaser();
    return true;
}

// Switches forwarding on or off while the process runs. The address and ports are read afresh from
// the settings, not from the members filled at start-up. Without a factory the old channel is
// removed even though joined was requested.
void CamearManager::SetAcceleratorJoined(bool joined) {
    accelerator_joined_ = joined;
    if (!joined) {
        ReplaceChannel(nullptr);
        return;
    }
    const AcceleratorCameraLink link = AcceleratorLink();
    if (link.create_data_channel == nullptr) {
        spdlog::error("CamearManager: no accelerator link to hand the camera data to");
        ReplaceChannel(nullptr);
        return;
    }
    std::string address;
    std::vector<std::string> ports;
    {
        APPSettingManager& settings = APPSettingManager::Instance();
        auto lock = settings.Lock();
        address = settings.sensor_layout_.accelerator_ip;
        ports = settings.sensor_layout_.accelerator_data_ports;
    }
    // Camera threads may be forwarding right now: they keep the old channel
    // alive until their enqueue returns.
    ReplaceChannel(link.create_data_channel(address, ports, false));
}

void CamearManager::OnShutDown() {
    // Stop the library's deliveries before the manager goes away.
    if (camera_sdk_) {
        // Only a bound camera needs this, since InitGeneralSetting refuses to register handlers
        // without one.
        for (auto type : {CameraSDK::Strip, CameraSDK::Image, CameraSDK::PulseSignal, CameraSDK::DAArrived}) {
            Camera().RegisterEventHandler(type, nullptr);
        }
    }
}

// Brackets.

void CamearManager::StopAcquisition() {
    // Leaves laser_mode_ and laser_enabled_ untouched, although it sets mode 1 and closes the
    // laser on the camera; OnGlobalControl later restores the user's choice from those two
    // members.
    Camera().SetGlobalControl(false);
    Camera().SetLaserMode(1);
    Camera().CloseLaser();
    if (led_state_) {
        Camera().UpdateLedState(false);
        led_state_ = false;
    }
    // Done after the camera has been told to stop, so that data queued by the ending run does not
    // mix with the next one.
    ClearCacheBuffer();
}

// Starts a new frame numbering. With takeStamp the current sensor time becomes the limit below
// which PopImage and PopProfile treat data as old; a master keeps its previous stamp.
void CamearManager::ResetSession(bool takeStamp) {
    if (takeStamp && !is_master_) {
        session_time_stamp_ = Camera().GetSensorTimeStamp();
    }
    Camera().ResetFrameID();
    utility::Sleep(1);
    last_frame_id_ = 0;
}

// Must be paired with EndSetting and not nested, because there is a single
// running_before_setting_: a second call would find the head already stopped and overwrite the
// remembered state.
void CamearManager::BeginSetting() {
    // Read before StopAcquisition, which switches global control off.
    running_before_setting_ = Camera().GetGlobalControlState() == 1;
    StopAcquisition();
}

// Laser mode and laser are restored before global control comes back, so the first frames are
// taken with the intended light. If the head was idle before, it stays idle with the laser closed.
void CamearManager::EndSetting(bool resetSession) {
    ResetSession(resetSession);
    OnGlobalControl(running_before_setting_);
    Camera().SetGlobalControl(running_before_setting_);
}

// Groups several settings into one stop and restart. While the flag is set, the bracket of each
// single setter does nothing, so three setters in a batch interrupt acquisition once instead of
// three times.
void CamearManager::BeginBatchSetting() {
    batch_setting_ = true;
    BeginSetting();
}

void CamearManager::EndBatchSetting(bool resetSession) {
    batch_setting_ = false;
    EndSetting(resetSession);
}

// Skipping the bracket inside a batch is needed for correctness, not just speed: the head is
// already stopped, so another BeginSetting would remember "not running" and the batch would end
// without resuming acquisition.
void CamearManager::BeginNotBatchSetting() {
    if (!batch_setting_) {
        BeginSetting();
    }
}

void CamearManager::EndNotBatchSetting() {
    if (!batch_setting_) {
        // Takes a new session stamp after each single setting, so data captured under the old
        // value is recognised as old.
        EndSetting(true);
    }
}

// Created up front so that Camera() can return a valid reference before InitCamearManager has run.
CamearManager::CamearManager() : unbound_camera_(std::make_unique<NonCameraSDK>()) {}

CameraSDK& CamearManager::Camera() {
    if (camera_sdk_) {
        return *camera_sdk_;
    }
    // Settings and status calls may come before a camera is bound (or after
    // binding failed): they reach a camera-less head instead of nothing.
    return *unbound_camera_;
}

// Runs the setter once, synchronously, between stopping and restoring acquisition, so lambdas may
// capture the caller's locals by reference. Since the stop also clears the buffers, each bracketed
// setting outside a batch discards queued images and profiles.
template <class Setter>
void CamearManager::Bracketed(Setter setter) {
    BeginNotBatchSetting();
    setter(Camera());
    EndNotBatchSetting();
}

// Adjusts just the laser to match the given state; switching global control itself is left to the
// caller.
void CamearManager::OnGlobalControl(bool on) {
    if (on) {
        Camera().SetLaserMode(laser_mode_);
        if (laser_enabled_) {
            Camera().OpenLaser();
        }
    } else {
        Camera().SetLaserMode(1);
        Camera().CloseLaser();
    }
}

void CamearManager::DisableGlobalControl() {
    StopAcquisition();
}

// Also works as a restart: a running head is stopped, its buffers are emptied and a new session
// begins before the laser and then global control are switched on.
void CamearManager::EnableGlobalControl() {
    StopAcquisition();
    ResetSession(true);
    Camera().SetLaserMode(laser_mode_);
    if (laser_enabled_) {
        Camera().OpenLaser();
    }
    Camera().SetGlobalControl(true);
}

void CamearManager::UpdateSessionTimeStatmp(bool takeStamp) {
    ResetSession(takeStamp);
}

// Skips the camera call when nothing changes. StopAcquisition also switches the LED off and
// updates led_state_, so the LED has to be requested again after a stop.
void CamearManager::UpdateLedState(bool on) {
    if (on == led_state_) {
        return;
    }
    Camera().UpdateLedState(on);
    led_state_ = on;
}

// Takes one software-triggered frame and blocks the caller meanwhile, for at least 320 + 801 =
// 1121 ms. The frame is not returned; it arrives through the normal callbacks and must be fetched
// with Vek.
void CamearManager::SingleFrameVek() {
    // Goes directly to the camera and leaves tri_source_ alone, because that member still holds
    // the source to restore at the end.
    if (tri_source_ != CameraSDK::SoftwareTrigger) {
        Camera().SetTriSource(CameraSDK::SoftwareTrigger);
    }
    ResetSession(true);
    const bool wasRunning = Camera().GetGlobalControlState() != 0;
    if (!wasRunning) {
        Camera().SetLaserMode(laser_mode_);
        if (laser_enabled_) {
            Camera().OpenLaser();
        }
        Camera().SetGlobalControl(true);
    }
    utility::Sleep(320);
    Camera().VekSoftTrigger();
    // The sum starts from a 64-bit zero so that it is formed in 64 bits. Exposures of 500 and 1500
    // microseconds add up to 2000, which gives a wait of 801 + 2 = 803 ms.
    const std::uint64_t exposureMicroseconds =
        std::accumulate(exposure_times_.begin(), exposure_times_.end(), std::uint64_t{0});
    const std::uint64_t waitMilliseconds = 801 + exposureMicroseconds / 1000;
    // Sleep takes a signed 32-bit value; without the limit a very large sum could turn into a
    // negative wait.
    utility::Sleep(static_cast<std::int32_t>(
        std::min<std::uint64_t>(waitMilliseconds, std::numeric_limits<std::int32_t>::max())));
    // Returns to the earlier state: a head that was idle is switched off again and its laser
    // closed, while a running one carries on.
    Camera().SetGlobalControl(wasRunning);
    OnGlobalControl(wasRunning);
    if (tri_source_ != CameraSDK::SoftwareTrigger) {
        utility::Sleep(5);
        Camera().SetTriSource(tri_source_);
    }
}

// External-trigger state.

void CamearManager::RegisterExtTriggerStateCallback(const std::string& name,
                                                    ExtTriggerStateCallback callback) {
    if (!callback) {
        return;
    }
    std::lock_guard<std::mutex> lock(ext_trigger_callbacks_mutex_);
    // One callback per name: registering the same name again replaces the earlier one.
    ext_trigger_state_callbacks_[name] = std::move(callback);
}

void CamearManager::UnregisterExtTriggerStateCallback(const std::string& name) {
    std::lock_guard<std::mutex> lock(ext_trigger_callbacks_mutex_);
    ext_trigger_state_callbacks_.erase(name);
}

// Works on a copy of the list, so a callback unregistered by another thread during a round may
// still be called once more in that round. Its owner must keep whatever it uses alive until then.
void CamearManager::ExecuteExtTriggerStateCallback(const bool& level) {
    // Called outside the lock: a callback may register or unregister one.
    std::vector<ExtTriggerStateCallback> callbacks;
    {
        std::lock_guard<std::mutex> lock(ext_trigger_callbacks_mutex_);
        callbacks.reserve(ext_trigger_state_callbacks_.size());
        for (const auto& [name, callback] : ext_trigger_state_callbacks_) {
            callbacks.push_back(callback);
        }
    }
    for (const auto& callback : callbacks) {
        if (callback) {
            callback(level);
        }
    }
}

// PulseSignalCallback does not fill this queue itself; a registered callback has to push the
// levels if they are to be buffered.
bool CamearManager::PushExtTriggerState(const bool& level) {
    return ext_trigger_state_buffer_.pushOne(level);
}

bool CamearManager::PopExtTriggerState(bool& level) {
    return ext_trigger_state_buffer_.popOne(level);
}

bool CamearManager::IsEnoughExtTriggerStateSpace() {
    return !ext_trigger_state_buffer_.isFull();
}

// Needed as a separate call, since ClearCacheBuffer does not reset this queue.
void CamearManager::ClearExtTriggerStateQueue() {
    ext_trigger_state_buffer_.resetAll();
}

// Frame intake.

void CamearManager::CountMalformed(std::uint64_t records) {
    AddToCounter(&TrackStatisManager::camera_buffer_malformed_drop, records);
}

bool CamearManager::PushImage(std::uint32_t width, std::uint32_t height, const void* data) {
    // A raw pointer carries no size, so the caller must guarantee width * height + 24 readable
    // bytes. The overload for network packets checks this before it calls here.
    if (width == 0 || height == 0 || data == nullptr) {
        return false;
    }
    // The library hands width x height pixels followed by the 24-byte key.
    const std::size_t pixels = std::size_t{width} * height;
    // The matrix only wraps the library's memory; the clone gives the queue its own pixels, which
    // stay valid after the callback returns. The const_cast is there because the constructor takes
    // a plain void*, and the data is only read.
    cv::Mat wrapped(static_cast<int>(height), static_cast<int>(width), CV_8UC1, const_cast<void*>(data));
    auto image = std::make_shared<cv::Mat>(wrapped.clone());
    // For a 640 x 480 image the key starts at byte 307200, the time stamp at 307208 and the
    // encoder value at 307216.
    const auto* key = static_cast<const unsigned char*>(data) + pixels;
    return image_buffer_.pushOne(ImageElement{LoadLittleEndian64(key), LoadLittleEndian64(key + 8),
                                              LoadLittleEndian64(key + 16), std::move(image)});
}

bool CamearManager::PushImage(const std::shared_ptr<ICameraDataChannel::ImagePacket>& image) {
    if (!image) {
        return false;
    }
    const auto& [width, height, bytes] = *image;
    // Missing and empty images are refused without being counted, unlike packets whose size does
    // not fit.
    if (width == 0 || height == 0) {
        return false;
    }
    // Bytes from the network: the size must be exactly the image and its key.
    if (bytes.size() != std::uint64_t{width} * height + kImageTrailerBytes ||
        width > static_cast<std::uint32_t>(std::numeric_limits<int>::max()) ||
        height > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
        CountMalformed(1);
        return false;
    }
    return PushImage(width, height, bytes.data());
}

// Copies the bytes, since the library's memory is not kept beyond the call. A null pointer with
// length 0 is accepted and gives an empty buffer; with any other length its records are counted as
// malformed.
bool CamearManager::PushProfile(std::uint32_t recordCount, std::uint32_t length, const void* data) {
    if (data == nullptr && length != 0) {
        CountMalformed(recordCount);
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    // The three parts are the records still to be read, the read position, starting at 0, and the
    // bytes. PopProfile updates the first two in place.
    auto buffer = std::make_shared<RawLineBuffer>(recordCount, 0u, std::vector<char>(bytes, bytes + length));
    return PushProfile(buffer);
}

bool CamearManager::PushProfile(const RawLineBufferPtr& buffer) {
    if (!buffer) {
        return false;
    }
    // While images are collected, profiles wait in the ring so that Vek can match them to an image
    // by frame number. Otherwise they skip the ring and go to the line parser, and PopProfile gets
    // nothing new.
    if (image_collect_.load()) {
        return profile_buffer_.pushOne(buffer);
    }
    return DeliverToLineParser(buffer);
}

// False means either an empty queue or an image from before the current session. In the second
// case the image has been removed and both outputs are written, so callers must go by the return
// value.
bool CamearManager::PopImage(std::uint64_t& frameNumber, std::shared_ptr<cv::Mat>& image) {
    ImageElement* oldest = image_buffer_.front();
    if (oldest == nullptr) {
        return false;
    }
    // Moving out releases the slot's image reference at once.
    ImageElement element = std::move(*oldest);
    ImageElement removed;
    // The slot's content has already been moved out; this just advances the queue, and the popped
    // element is thrown away.
    image_buffer_.popOne(removed);
    frameNumber = std::get<0>(element);
    image = std::move(std::get<3>(element));
    // Strictly later: with a session stamp of 1000, an image stamped 1000 is rejected and one
    // stamped 1001 is accepted.
    return std::get<1>(element) > session_time_stamp_;
}

// Reads one record from the oldest buffer, which stays at the front until its records are used up.
// True means that a record was decoded into out, not that it was consumed or belongs to the
// current session; a caller with a filter must look at the frame number itself.
bool CamearManager::PopProfile(scan::ImgLinePointPacket& out,
                               const std::function<bool(std::uint64_t)>& filter) {
    RawLineBufferPtr* oldest = profile_buffer_.front();
    if (oldest == nullptr) {
        return false;
    }
    // Holding a reference keeps the buffer alive while it is parsed and after it is popped, which
    // matters because the names bound below refer into it.
    const RawLineBufferPtr held = *oldest;
    RawLineBufferPtr removed;
    RawLineBuffer* buffer = held.get();
    if (buffer == nullptr || std::get<0>(*buffer) == 0) {
        profile_buffer_.popOne(removed);
        return false;
    }
    auto& [remaining, position, bytes] = *buffer;
    // Remembered so that a record the filter declines can be put back.
    const std::uint32_t startedAt = position;
    if (!CameraUtility::ParseProfileBuffer(position, bytes, out)) {
        // The rest of the buffer cannot be walked any more.
        CountMalformed(remaining);
        profile_buffer_.popOne(removed);
        return false;
    }
    // Records from before the session are consumed without asking the filter; otherwise a declined
    // old record would stay at the front and block the queue.
    const bool consumed = std::get<1>(out) <= session_time_stamp_ || !filter || filter(std::get<0>(out));
    if (consumed) {
        // A buffer of three records counts down 3, 2, 1 over the calls and is popped with the
        // third one.
        if (--remaining == 0) {
            profile_buffer_.popOne(removed);
        }
    } else {
        // Rewinds to the start of the record and leaves the count unchanged, so the next call
        // decodes the same record again.
        position = startedAt;
    }
    return true;
}

// An image of another exposure is removed from the queue and lost, and frameNumber is overwritten
// even though the result is false. A caller looking for a certain index therefore has to call
// again.
bool CamearManager::Vek(std::uint64_t& frameNumber, std::shared_ptr<cv::Mat>& image, bool byExposure,
                        std::int32_t index) {
    std::shared_ptr<cv::Mat> popped;
    if (!PopImage(frameNumber, popped)) {
        return false;
    }
    // At least 1, so that the modulo below cannot divide by zero when no exposure has been set.
    const std::uint64_t cycle = static_cast<std::uint64_t>(std::max(exposure_count_, 1));
    // Frame numbers count from 1 and index from 0. With three exposures, frame 5 gives (5 - 1) % 3
    // = 1 and so matches index 1.
    if (byExposure && (frameNumber - 1) % cycle != static_cast<std::uint64_t>(index)) {
        return false;
    }
    image = std::move(popped);
    return true;
}

// Pairs an image with the profile record of the same frame. The image is taken first, then records
// are read until the frame numbers meet. If no matching record turns up the image is already gone,
// and the image and points arguments stay unchanged.
bool CamearManager::Vek(std::uint64_t& frameNumber, std::shared_ptr<cv::Mat>& image,
                        scan::ImgLightPointList& points, bool byExposure, std::int32_t index) {
    std::shared_ptr<cv::Mat> popped;
    const std::uint64_t cycle = static_cast<std::uint64_t>(std::max(exposure_count_, 1));
    // Unlike the image-only overload, this keeps discarding images of other exposures until one
    // fits or PopImage fails.
    do {
        if (!PopImage(frameNumber, popped)) {
            return false;
        }
    } while (byExposure && (frameNumber - 1) % cycle != static_cast<std::uint64_t>(index));

    const std::uint64_t imageFrame = frameNumber;
    int failures = 0;
    while (true) {
        scan::ImgLinePointPacket record;
        // The filter consumes records up to the image's frame and leaves later ones in the ring
        // for the next image.
        if (!PopProfile(record,
                        [imageFrame](std::uint64_t recordFrame) { return recordFrame <= imageFrame; })) {
            // The count covers the whole call and is not reset by a success. Four failures are
            // each followed by 200 ms, so the waits add up to at most 800 ms; the fifth gives up.
            // An empty ring and an unreadable buffer both count.
            if (++failures > 4) {
                return false;
            }
            utility::Sleep(200);
            continue;
        }
        const std::uint64_t recordFrame = std::get<0>(record);
        // Records are expected in frame order, so a later one means this image has none. Earlier
        // records have been consumed and simply lead to another round.
        if (recordFrame > imageFrame) {
            return false;
        }
        if (recordFrame == imageFrame) {
            points = std::move(std::get<3>(record));
            image = std::move(popped);
            return true;
        }
    }
}

void CamearManager::ClearCacheBuffer() {
    profile_buffer_.discardAll();
    image_buffer_.discardAll();
    // Loaded atomically because another thread may exchange the channel; the local copy keeps it
    // alive until the queues are cleared.
    if (auto channel = std::atomic_load(&camera_data_channel_)) {
        channel->ClearAllQueue();
    }
    FrameMemoryManager::Instance().ClearCacheBuffer();
}

// Forwarding to an accelerator.

bool CamearManager::PushCameraImageToAcc(std::uint32_t width, std::uint32_t height, const void* data) {
    // True means the channel has taken over the image and the callback must not queue it locally
    // as well. It says nothing about whether the image was delivered.
    const auto channel = ForwardingChannel();
    if (!channel) {
        return false;
    }
    // Pixels plus key, exactly the size that the packet overload of PushImage demands. Null data
    // becomes an empty packet, which that overload rejects as malformed.
    const std::size_t size = std::size_t{width} * height + kImageTrailerBytes;
    const char* bytes = static_cast<const char*>(data);
    auto packet = std::make_shared<ICameraDataChannel::ImagePacket>(
        width, height, data != nullptr ? std::vector<char>(bytes, bytes + size) : std::vector<char>());
    channel->EnqueueCameraImage(std::move(packet));
    return true;
}

bool CamearManager::PushCameraProfileToAcc(std::uint32_t recordCount, std::uint32_t length,
                                           const void* data) {
    const auto channel = ForwardingChannel();
    if (!channel) {
        return false;
    }
    // The record count travels behind the data, because the message is a plain byte vector without
    // a field for it. The 8 extra bytes hold the count, lowest byte first, and four zeros. With
    // length 100 and 258 records the message has 108 bytes, where byte 100 is 2, byte 101 is 1 and
    // the rest of the tail is 0.
    auto message = std::make_shared<std::vector<char>>(std::size_t{length} + 8, '\0');
    if (data != nullptr && length != 0) {
        std::memcpy(message->data(), data, length);
    }
    for (int i = 0; i < 4; ++i) {
        (*message)[std::size_t{length} + i] = static_cast<char>((recordCount >> (8 * i)) & 0xFFu);
    }
    channel->EnqueueCameraProfile(std::move(message));
    return true;
}

bool CamearManager::PushCameraDaToAcc() {
    const auto channel = ForwardingChannel();
    if (!channel) {
        return false;
    }
    // The event has no value of its own, so a zero byte serves as the message.
    channel->EnqueueCameraDa(std::make_shared<std::uint8_t>(0));
    return true;
}

bool CamearManager::PushCameraPulseToAcc(std::uint32_t level) {
    const auto channel = ForwardingChannel();
    if (!channel) {
        return false;
    }
    channel->EnqueueCameraPulse(std::make_shared<bool>(level != 0));
    return true;
}

// Forwarders.

std::int32_t CamearManager::GetImageWidth() {
    return Camera().GetImageWidth();
}
std::int32_t CamearManager::GetImageHeight() {
    return Camera().GetImageHeight();
}
std::pair<std::int32_t, std::int32_t> CamearManager::GetImageSize() {
    return {Camera().GetImageWidth(), Camera().GetImageHeight()};
}
std::pair<std::int32_t, std::int32_t> CamearManager::GetCmosMaxImageSize() {
    return Camera().GetCmosMaxImageSize();
}
CameraSDK::EImageMode CamearManager::GetDriveMode() {
    return Camera().GetDriveMode();
}
std::uint32_t CamearManager::GetEncoderHz() {
    return Camera().GetEncoderHz();
}
std::uint32_t CamearManager::TransferMaxFrameValue() {
    return Camera().TransferMaxFrameValue();
}
void CamearManager::VekSoftTrigger() {
    Camera().VekSoftTrigger();
}
std::int32_t CamearManager::GetGlobalControlState() {
    return Camera().GetGlobalControlState();
}
std::uint64_t CamearManager::GetSensorTimeStamp() {
    return Camera().GetSensorTimeStamp();
}
std::uint64_t CamearManager::GetSensorEncoderStamp() {
    return Camera().GetSensorEncoderStamp();
}
std::uint64_t CamearManager::GetTriggerDrop() {
    return Camera().GetTriggerDrop();
}
std::uint64_t CamearManager::GetProfileCallbackDrop() {
    return Camera().GetProfileCallbackDrop();
}
std::int32_t CamearManager::GetSensorTemperature() {
    return Camera().GetSensorTemperature();
}
std::uint64_t CamearManager::GetStripReleaseNum() {
    return Camera().GetStripReleaseNum();
}
std::uint32_t CamearManager::GetSensorDebugTemperature() {
    return Camera().GetSensorDebugTemperature();
}
float CamearManager::GetCpuTemperature() {
    return Camera().GetCpuTemperature();
}
std::uint32_t CamearManager::GetDigitalPOTResolution() {
    return Camera().GetDigitalPOTResolution();
}
// Remembers the wish as well as acting on it, so that the laser comes back on when a bracket or
// EnableGlobalControl restarts acquisition.
void CamearManager::OpenLaser() {
    laser_enabled_ = true;
    Camera().OpenLaser();
}
void CamearManager::CloseLaser() {
    laser_enabled_ = false;
    Camera().CloseLaser();
}
// Stored because stopping acquisition puts the camera into mode 1; the saved value is what gets
// restored afterwards.
void CamearManager::SetLaserMode(std::uint32_t mode) {
    laser_mode_ = mode;
    Camera().SetLaserMode(mode);
}
// Passed on directly, without the bracket, so acquisition is not interrupted and the queues keep
// their content.
void CamearManager::SetLaserPower(float power) {
    Camera().SetLaserPower(power);
}
void CamearManager::SetOutEvent(std::uint32_t channel, std::uint32_t value) {
    Camera().SetOutEvent(channel, value);
}
void CamearManager::SetOutWidth(std::uint32_t channel, std::uint32_t value) {
    Camera().SetOutWidth(channel, value);
}
void CamearManager::SetOutDelayEn(std::uint32_t channel, std::uint32_t value) {
    Camera().SetOutDelayEn(channel, value);
}
void CamearManager::SetOutDelay(std::uint32_t channel, std::uint64_t delay) {
    Camera().SetOutDelay(channel, delay);
}
void CamearManager::SetOutMode(std::uint32_t channel, std::uint32_t value) {
    Camera().SetOutMode(channel, value);
}
void CamearManager::SetOutPolarity(std::uint32_t channel, std::uint32_t value) {
    Camera().SetOutPolarity(channel, value);
}
void CamearManager::WRFifo(std::uint32_t channel) {
    Camera().WRFifo(channel);
}
void CamearManager::SetExtTriDelayStandard(std::uint32_t channel, std::uint32_t value) {
    Camera().SetExtTriDelayStandard(channel, value);
}
void CamearManager::SetDigitalOutputEnState(std::uint32_t channel, std::uint32_t value) {
    Camera().SetDigitalOutputEnState(channel, value);
}
void CamearManager::SetDADelayEnState(std::uint32_t state) {
    Camera().SetDADelayEnState(state);
}
void CamearManager::SetDAOutputDelay(std::uint32_t delay) {
    Camera().SetDAOutputDelay(delay);
}
void CamearManager::DAWrite(std::int32_t value) {
    Camera().DAWrite(value);
}
void CamearManager::SetGain(std::uint32_t gain) {
    Camera().SetGain(gain);
}
void CamearManager::SetSensingMode(CameraSDK::ESensingMode mode) {
    Camera().SetSensingMode(mode);
}
void CamearManager::SetHDRParam(CameraSDK::EKPosition position, std::uint16_t value) {
    Camera().SetHDRParam(position, value);
}
void CamearManager::SetHDRParam24(double ratio1, double ratio2, double ratio3) {
    Camera().SetHDRParam24(ratio1, ratio2, ratio3);
}
void CamearManager::SetExternSignalFilter(std::uint32_t width) {
    Camera().SetExternSignalFilter(width);
}
void CamearManager::SetBrFlag(bool on) {
    Camera().SetBrFlag(on);
}
void CamearManager::SetContinuousFlag(bool on) {
    Camera().SetContinuousFlag(on);
}
void CamearManager::SetFpgaContinuous(CameraSDK::EFpgaContinuousMode mode) {
    Camera().SetFpgaContinuous(mode);
}
void CamearManager::OutputSWTrigger(std::uint32_t channel) {
    Camera().SetOutputSWTrigger(channel);
}

// The answer is the camera's own. Acquisition is restored in either case, even when the camera
// refuses the mode.
bool CamearManager::SetDriveMode(CameraSDK::EImageMode mode) {
    bool answer = false;
    Bracketed([&](CameraSDK& camera) { answer = camera.SetDriveMode(mode); });
    return answer;
}
bool CamearManager::SetROIValues(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    bool answer = false;
    Bracketed([&](CameraSDK& camera) { answer = camera.SetROIValues(x, y, width, height); });
    return answer;
}
// The source is stored so that SingleFrameVek can return to it after its software trigger.
void CamearManager::SetTriSource(CameraSDK::ETriggerSource source) {
    Bracketed([&](CameraSDK& camera) { camera.SetTriSource(source); });
    tri_source_ = source;
}
void CamearManager::SetDoorControlEn(bool enable) {
    Bracketed([&](CameraSDK& camera) { camera.SetDoorControlEn(enable); });
}
void CamearManager::SetTraceMode(CameraSDK::ETraceMode mode) {
    Bracketed([&](CameraSDK& camera) { camera.SetTraceMode(mode); });
}
void CamearManager::SetTraceReverseDistance(std::uint64_t distance) {
    Bracketed([&](CameraSDK& camera) { camera.SetTraceReverseDistance(distance); });
}
void CamearManager::SetTriDelayStandard(CameraSDK::ETriDelayStandard standard) {
    Bracketed([&](CameraSDK& camera) { camera.SetTriDelayStandard(standard); });
}
void CamearManager::SetTriDelay(std::uint64_t delay) {
    Bracketed([&](CameraSDK& camera) { camera.SetTriDelay(delay); });
}
void CamearManager::SetTriggerSpace(std::uint64_t space) {
    Bracketed([&](CameraSDK& camera) { camera.SetTriggerSpace(space); });
}
void CamearManager::SetExtTriggerState(std::uint32_t state) {
    Bracketed([&](CameraSDK& camera) { camera.SetExtTriggerState(state); });
}
void CamearManager::SetMasterGroupId(std::uint32_t groupId) {
    Bracketed([&](CameraSDK& camera) { camera.SetMasterGroupId(groupId); });
}
void CamearManager::SetScanStrategy(std::int32_t strategy) {
    Bracketed([&](CameraSDK& camera) { camera.SetScanStrategy(strategy); });
}
void CamearManager::SetStripRebuildValue(std::int32_t* values) {
    Bracketed([&](CameraSDK& camera) { camera.SetStripRebuildValue(values); });
}
void CamearManager::SetMeasuringRange(const std::uint32_t& lower, const std::uint32_t& upper,
                                      const double& unused1, const double& unused2) {
    Bracketed([&](CameraSDK& camera) { camera.SetMeasuringRange(lower, upper, unused1, unused2); });
}
void CamearManager::SetRoiOffset(const std::uint32_t& x, const std::uint32_t& y) {
    Bracketed([&](CameraSDK& camera) { camera.SetRoiOffset(x, y); });
}
// Resetting a counter is bracketed too, so outside a batch it briefly stops acquisition and
// empties the queues.
void CamearManager::ResetTriggerDrop() {
    Bracketed([&](CameraSDK& camera) { camera.ResetTriggerDrop(); });
}
void CamearManager::ResetStripReleaseNum() {
    Bracketed([&](CameraSDK& camera) { camera.ResetStripReleaseNum(); });
}
void CamearManager::ResetProfileCallbackDrop() {
    Bracketed([&](CameraSDK& camera) { camera.ResetProfileCallbackDrop(); });
}
void CamearManager::SetFpgaSampleStrategy(CameraSDK::EFpgaSampleStrategy strategy) {
    Bracketed([&](CameraSDK& camera) { camera.SetFpgaSampleStrategy(strategy); });
}
void CamearManager::SetFpgaSampleParam(std::int32_t startX, std::int32_t stepX, std::int32_t countX,
                                       std::int32_t step2, std::int32_t count2) {
    Bracketed([&](CameraSDK& camera) { camera.SetFpgaSampleParam(startX, stepX, countX, step2, count2); });
}
// Reports true regardless of what the camera does, since its answer is not passed on.
bool CamearManager::ChangeCollectModel(CameraSDK::ECollectType type) {
    Bracketed([&](CameraSDK& camera) { camera.ChangeCollectModel(type); });
    return true;
}
// The list and its count are changed while acquisition is stopped, because Vek uses the count to
// assign frames to exposures and SingleFrameVek derives its wait from the list.
void CamearManager::SetExposureTime(const std::vector<std::uint64_t>& exposureTimes) {
    Bracketed([&](CameraSDK& camera) {
        exposure_times_ = exposureTimes;
        exposure_count_ = static_cast<std::int32_t>(exposureTimes.size());
        camera.SetExposureNum(static_cast<std::uint32_t>(exposureTimes.size()));
        for (std::size_t i = 0; i < exposureTimes.size(); ++i) {
            // The camera numbers exposures from 1: the list {100, 200} becomes exposure 1 with 100
            // and exposure 2 with 200.
            camera.SetExposureTime(static_cast<std::uint32_t>(i + 1),
                                   static_cast<std::uint32_t>(exposureTimes[i] & 0xFFFFFFFFu));
        }
    });
}
// The maximum width comes before the minimum; both are plain integers, so swapped arguments would
// compile unnoticed. The result is true in every case.
bool CamearManager::SetLightSpotSetting(std::int32_t risingThreshold, std::int32_t maximumWidth,
                                        std::int32_t minimumWidth) {
    Bracketed([&](CameraSDK& camera) {
        camera.SetRisThresholdValue(static_cast<std::uint32_t>(risingThreshold));
        camera.SetStripWidthMax(static_cast<std::uint32_t>(maximumWidth));
        camera.SetStripWidthMin(static_cast<std::uint32_t>(minimumWidth));
    });
    return true;
}

}  // namespace Quorvane
