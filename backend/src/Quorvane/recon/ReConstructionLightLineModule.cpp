/*
 * Turns what the camera delivers into profiles or images, one frame per VekCaptureLogic call, and
 * hands them to the queues of the next stage. FixedUpdate drives it: a call runs Acquire,
 * Reconstruct (skipped for images) and Publish, and gives up at the first step that yields
 * nothing. The steps pass their data through run_time_mat_, so their order is fixed. BeginMainLoop
 * has to fill that state, start the reconstruction manager and create the parse workers first;
 * EndMainLoop takes them down again, workers before manager.
 */
#include "Quorvane/recon/ReConstructionLightLineModule.h"

#include "Quorvane/camera/AssistSensorSerThread.h"
#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/RebuildSeriesStrategyImpl.h"
#include "Quorvane/camera/SensorFrameProfileData.h"
#include "Quorvane/camera/SeriesStrategy.h"
#include "Quorvane/camera/SeriesStrategy24.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/recon/ImgLightLineParseThread.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/recon/SampledImgLightLineParseThread.h"
#include "Quorvane/records/ProfileData.h"
#include "common/runtime/Logger.h"

#include <opencv2/core.hpp>
#include <spdlog/spdlog.h>

#include <cmath>
#include <thread>

// The header declares this instantiation extern, so this is the one place that emits the
// template's code for this module.
template class Quorvane::utility::Module<Quorvane::ReConstructionLightLineModule>;

namespace Quorvane {
namespace {

// Bounds one FixedUpdate pass. Without it the drain loop could hold the thread while packets
// arrive as fast as they are taken, or while they wait in a queue that VekCaptureLogic is not
// reading at the moment.
constexpr int kMaxPacketsPerFrame = 500;

// Works for both parsed packet types because each keeps its points in tuple element 3. One
// exposure with points is enough; a packet whose exposures are all empty gives false, which
// Acquire passes on to the LED state.
template <class Packet>
bool AnyPoints(const Packet& packet) {
    for (const auto& exposure : packet.second.second) {
        if (!std::get<3>(exposure).empty()) {
            return true;
        }
    }
    return false;
}

}  // namespace

ReConstructionLightLineModule::ReConstructionLightLineModule(SensorLayoutInfoType layout)
    : PersistentRunModule(EModuleTyp_ReConstruction), sensor_layout_(std::move(layout)) {
    // Reads the member, not the parameter, which has been moved from by now.
    SetSensorLayout();
    utility::LogInfo("ReConstructionLightLineModule::ReConstructionLightLineModule");
}

ReConstructionLightLineModule::~ReConstructionLightLineModule() = default;

void ReConstructionLightLineModule::OnStartUp() { utility::LogInfo("ReConstructionLightLineModule::OnStartUp"); }

void ReConstructionLightLineModule::UpdateSensorLayout(const SensorLayoutInfoType& layout) {
    sensor_layout_ = layout;
    SetSensorLayout();
}

// Unpacks the stored layout into the fields the frame path uses. Row and column go back to the
// layout's values here, so a place given through SetMatrixPlace lasts until the next call, and
// BeginMainLoop makes one.
void ReConstructionLightLineModule::SetSensorLayout() {
    main_sensor_ = std::get<0>(sensor_layout_);
    has_assists_ = !std::get<3>(sensor_layout_).empty();
    sensor_id_ = std::get<1>(sensor_layout_);
    row_index_ = std::get<1>(std::get<2>(sensor_layout_));
    column_index_ = std::get<2>(std::get<2>(sensor_layout_));
}

void ReConstructionLightLineModule::SetMatrixPlace(std::uint32_t row, std::uint32_t column,
                                                   bool editEnabled) {
    row_index_ = row;
    column_index_ = column;
    matrix_edit_enabled_ = editEnabled;
}

// Just records the wish. ProcessCheckPlayState copies it into the effective state at the start of
// a frame, so the state does not change halfway through one.
void ReConstructionLightLineModule::SetRequestedPlayState(bool live, bool companion, bool playback,
                                                          std::uint32_t recordIndex) {
    requested_live_ = live;
    requested_companion_ = companion;
    requested_playback_ = playback;
    requested_record_index_ = recordIndex;
}

// The profile may be a recycled one, so its contents are to be overwritten, not relied on.
std::shared_ptr<scan::ProfileData> ReConstructionLightLineModule::FreshProfile() { return profile_pool_.Acquire(); }

void ReConstructionLightLineModule::BeginMainLoop() {
    utility::LogInfo("ReConstructionLightLineModule::BeginMainLoop");
    SetFPSLimit(300);
    SetSensorLayout();
    // Starts out live because VekCaptureLogic refreshes the play state on the main sensor only; an
    // assist keeps running on these values.
    run_ = true, live_ = true, companion_ = false, playback_ = false, record_index_ = 0;

    CamearManager& camera = CamearManager::Instance();
    const bool hasCamera = camera.GetCameraSDK() != nullptr;
    run_time_mat_.image_light_points = std::make_shared<scan::ImgLightPointList>();
    run_time_mat_.image_frame_number = 1;
    run_time_mat_.profile = FreshProfile();
    run_time_mat_.light_line_packet.reset();
    run_time_mat_.fpga_light_line_packet.reset();
    run_time_mat_.sampled_packet.reset();
    std::int32_t width = hasCamera ? camera.GetImageWidth() : 0;
    std::int32_t height = hasCamera ? camera.GetImageHeight() : 0;
    // Both sides are replaced together: a reported 0 x 600 becomes 1024 x 768, not 1024 x 600.
    if (width <= 0 || height <= 0) {
        width = 1024, height = 768;
    }
    // cv::Mat takes rows before columns, hence height first.
    run_time_mat_.image = std::make_shared<cv::Mat>(height, width, CV_8UC1, cv::Scalar(0));

    // The event manager's flags are written just below, so an instance has to exist by then.
    if (!event::EventManager::IsStartedUp() || event::EventManager::IsDestroyed()) {
        event::EventManager::StartUp();
    }
    const std::shared_ptr<SeriesStrategy> strategy = SeriesStrategyManager::Instance().GetSeriesStrategy();
    event::EventManager& events = event::EventManager::Instance();
    events.external_bound = strategy && strategy->IsExtBound();
    events.series24_flag = std::dynamic_pointer_cast<SeriesStrategy24>(strategy) != nullptr;

    std::pair<std::int32_t, std::int32_t> cmos = hasCamera ? camera.GetCmosMaxImageSize() : std::make_pair(0, 0);
    // Falls back to the image size, which is positive by now, so the casts to unsigned below
    // cannot wrap.
    if (cmos.first <= 0 || cmos.second <= 0) {
        cmos = {width, height};
    }
    // Cleared before the attempt so that a failed restart does not keep the flag of an earlier
    // run. FixedUpdate takes no frame while it is false.
    reconstruction_ready_ = false;
    try {
        scan::ReConstructionLightLineManager::StartUp(static_cast<std::uint32_t>(cmos.first),
                                                      static_cast<std::uint32_t>(cmos.second),
                                                      strategy ? strategy->GetDistortionMethod() : 1);
        reconstruction_ready_ = true;
    } catch (const std::exception& error) {
        // No profile without calibration: the module stays up but idle.
        spdlog::error("the reconstruction does not start: {}", error.what());
        // StartUp can throw after the instance is already registered; shutting it down leaves no
        // half-built manager behind for a later start.
        if (scan::ReConstructionLightLineManager::IsStartedUp()) {
            scan::ReConstructionLightLineManager::ShutDown();
        }
    }
    if (reconstruction_ready_) {
        scan::ReConstructionLightLineManager& manager = scan::ReConstructionLightLineManager::Instance();
        manager.SetSampleMethod(1);
        // Same order as AdvanceMaterial: spot threshold 10, spot width from 1 to 128, digital
        // 1.024. The detour through float makes the stored double about 1.0240000486, the float's
        // value, not the double nearest to 1.024.
        SetScanAdvanceMaterial({0, 10, 128, 0, 1, static_cast<double>(1.024f), 1, 1, 1});
        // The initial size is the full sensor, the current size the image delivered now; they
        // differ when the camera reads out a smaller region.
        manager.SetInitImageSize(static_cast<std::uint32_t>(cmos.first), static_cast<std::uint32_t>(cmos.second));
        manager.current_image_width_ = static_cast<std::uint32_t>(width);
        manager.current_image_height_ = static_cast<std::uint32_t>(height);
    }
    // The workers are created even when the reconstruction did not start, so capture control finds
    // them in either case.
    ImgLightLineParseThread::CreateIns();
    SampledImgLightLineParseThread::CreateIns();
    if (!main_sensor_) {
        AssistSensorSerThread::CreateIns();
    }
}

void ReConstructionLightLineModule::EndMainLoop() {
    // Delivery stops with the workers, before their instances go.
    ImgLightLineParseThread::DestroyIns();
    SampledImgLightLineParseThread::DestroyIns();
    // It drains the frame memory, so it goes before the frame memory does.
    AssistSensorSerThread::DestroyIns();
    if (scan::ReConstructionLightLineManager::IsStartedUp()) {
        scan::ReConstructionLightLineManager::ShutDown();
    }
    // Set before the image and profile are released: with the flag down FixedUpdate returns early
    // and does not reach the null pointers.
    reconstruction_ready_ = false;
    run_time_mat_.image_frame_number = 1;
    run_time_mat_.image.reset();
    run_time_mat_.image_light_points.reset();
    run_time_mat_.profile.reset();
}

// Callbacks run before the base class's own update, in no defined order since they sit in an
// unordered map. A callback must not register or remove entries of this map: erasing the current
// entry or a rehash would invalidate the running iteration.
void ReConstructionLightLineModule::PreUpdate() {
    if (!interaction_flag) {
        for (auto& [name, callback] : pre_update_callbacks_) {
            callback();
        }
    }
    PersistentRunModule::PreUpdate();
}

// Same rules as in PreUpdate: the callbacks are skipped while interaction_flag is set and must
// leave their own map alone.
void ReConstructionLightLineModule::PostUpdate() {
    if (!interaction_flag) {
        for (auto& [name, callback] : post_update_callbacks_) {
            callback();
        }
    }
    PersistentRunModule::PostUpdate();
}

void ReConstructionLightLineModule::FixedUpdate() {
    PersistentRunModule::FixedUpdate();
    // Tested after the base update, so a change that update makes to these flags already holds for
    // this pass.
    if (interaction_flag || !run_time_mat_.data_capture_enabled || !publish_enabled_ || !reconstruction_ready_) {
        return;
    }
    // Images are fetched straight from the camera, so there is no queue to drain and one pass
    // takes at most one.
    if (image_mode_) {
        VekCaptureLogic();
        return;
    }
    FrameMemoryManager& memory = FrameMemoryManager::Instance();
    for (int i = 0; i < kMaxPacketsPerFrame && !interaction_flag; ++i) {
        // The sizes are estimates while other threads enqueue. A packet missed here is picked up
        // in the next pass.
        if (memory.parsed_light_line_queue_->size_approx() == 0 &&
            memory.recon_parsed_light_line_queue_->size_approx() == 0 &&
            memory.sampled_profile_queue_->size_approx() == 0) {
            break;
        }
        VekCaptureLogic();
    }
}

void ReConstructionLightLineModule::ProcessCheckPlayState() {
    // A single-frame request runs the module even when nothing plays: with live and playback both
    // false and the request set, run_ is true and live_ false, and VekCaptureLogic still goes on
    // to Acquire.
    run_ = requested_live_ || requested_playback_ || single_frame_request_;
    live_ = requested_live_;
    companion_ = requested_companion_;
    playback_ = requested_playback_;
    record_index_ = requested_record_index_;
}

// Early returns leave single_frame_request_ set, so a request survives frames that fail to arrive
// or to reconstruct and is served by the first one that gets through.
void ReConstructionLightLineModule::VekCaptureLogic() {
    if (main_sensor_) {
        ProcessCheckPlayState();
    }
    if (!run_) {
        run_time_mat_.idle = true;
        return;
    }
    run_time_mat_.idle = false;
    // Without a live stream or a single-frame request there is nothing new to
    // publish: a recorded frame is replayed by the core module, and an assist
    // that finished its single frame stays idle instead of re-sending it.
    if (!live_ && !single_frame_request_) {
        // Playback counts as busy although no frame is taken here.
        run_time_mat_.idle = !playback_;
        return;
    }
    if (!Acquire()) {
        return;
    }
    // Live and playback together: the packet has already been dequeued and is dropped here, which
    // keeps the queue moving while a recorded frame is shown.
    if (playback_ && !single_frame_request_) {
        return;
    }
    if (!image_mode_ && !Reconstruct()) {
        return;
    }
    // FixedUpdate checks this too, but this method is public and can be called without it.
    if (!publish_enabled_) {
        return;
    }
    Publish();
    // Cleared after Publish, which reads it to decide whether the profile has to be copied.
    single_frame_request_ = false;
}

// Fills run_time_mat_ with the next image or packet and returns false when there is nothing to
// process. A null packet or one without exposures is taken off its queue and skipped, so the later
// steps can use front() without a check.
bool ReConstructionLightLineModule::Acquire() {
    CamearManager& camera = CamearManager::Instance();
    FrameMemoryManager& memory = FrameMemoryManager::Instance();
    if (image_mode_) {
        run_time_mat_.image_light_points->clear();
        if (!camera.Vek(run_time_mat_.image_frame_number, run_time_mat_.image, *run_time_mat_.image_light_points,
                        multi_exposure_active_, active_exposure_index_)) {
            return false;
        }
        // Images carry no key of their own here; zeroing it keeps the last packet's key from
        // sticking to them.
        run_time_mat_.frame_number = 0, run_time_mat_.time_stamp = 0, run_time_mat_.encoder_value = 0;
        if (trigger_source_ == 1) {
            const std::uint32_t hz = camera.GetEncoderHz();
            if (hz != 0) {
                if (image_throttle_counter_ == 0) {
                    image_throttle_counter_ = 1;
                } else {
                    // Thins out the images under trigger source 1. With resolution 0.01, hz 1 and
                    // distance 0.1, n is 0.01 * 0.25 * 1000 / 0.1 * 0.2 = 5: one image passes and
                    // sets the counter to 1, the next four raise it to 5, a fifth resets it to 0,
                    // so one in six goes through. With n at 1 or below it is every second one.
                    const double n = std::round(encoder_resolution_ * 0.25 * (hz * 1000.0) / trigger_distance_ * 0.2);
                    if (image_throttle_counter_ < n) {
                        ++image_throttle_counter_;
                    } else {
                        image_throttle_counter_ = 0;
                    }
                    return false;
                }
            }
        }
        return true;
    }
    // The first exposure's key stands for the whole packet. The packet must hold at least one
    // exposure, which the branches below check before calling.
    const auto takeKey = [this](const auto& packet) {
        const auto& first = packet->second.second.front();
        run_time_mat_.frame_number = std::get<0>(first);
        run_time_mat_.time_stamp = std::get<1>(first);
        run_time_mat_.encoder_value = std::get<2>(first);
    };
    if (fpga_sampling_active_) {
        if (!memory.sampled_profile_queue_->try_dequeue(run_time_mat_.sampled_packet) || !run_time_mat_.sampled_packet ||
            run_time_mat_.sampled_packet->second.second.empty()) {
            return false;
        }
        takeKey(run_time_mat_.sampled_packet);
        return true;
    }
    const std::shared_ptr<SeriesStrategy> strategy = SeriesStrategyManager::Instance().GetSeriesStrategy();
    const bool fpgaRebuild =
        strategy && strategy->rebuild_series_strategy_impl_ && strategy->rebuild_series_strategy_impl_->IsFpgaRebuild();
    // Kept for Reconstruct, which must read the packet filled here. Asking the strategy again
    // there could give another answer and pick a stale or null packet.
    fpga_rebuild_road_ = fpgaRebuild;
    if (fpgaRebuild) {
        auto& packet = run_time_mat_.fpga_light_line_packet;
        if (!memory.recon_parsed_light_line_queue_->try_dequeue(packet) || !packet || packet->second.second.empty()) {
            return false;
        }
        takeKey(packet);
        camera.UpdateLedState(AnyPoints(*packet));
        return true;
    }
    auto& packet = run_time_mat_.light_line_packet;
    if (!memory.parsed_light_line_queue_->try_dequeue(packet) || !packet || packet->second.second.empty()) {
        return false;
    }
    takeKey(packet);
    camera.UpdateLedState(AnyPoints(*packet));
    return true;
}

// Writes into run_time_mat_.profile, from the packet the matching branch of Acquire has just
// filled. False drops the frame; the profile object stays and is reused for the next one.
bool ReConstructionLightLineModule::Reconstruct() {
    scan::ReConstructionLightLineManager& manager = scan::ReConstructionLightLineManager::Instance();
    if (!run_time_mat_.profile) {
        run_time_mat_.profile = FreshProfile();
    }
    scan::ProfileData& profile = *run_time_mat_.profile;
    if (fpga_sampling_active_) {
        const auto* sampled = SampledImgLightLineParseThread::GetIns();
        if (sampled == nullptr || !sampled->sampling_template_) {
            return false;
        }
        // The template supplies everything the sampled records do not carry, and its array lengths
        // are what the records are checked against.
        profile = *sampled->sampling_template_;
        bool first = true;
        for (const auto& record : run_time_mat_.sampled_packet->second.second) {
            const scan::SampledData& data = std::get<3>(record);
            // The lengths must match before the loop below indexes both arrays with one counter. A
            // mismatch ends the merge and keeps what has been merged so far.
            if (data.z_codes.size() != profile.profile_data_z.size() ||
                (profile.has_intensity && data.brightness.size() != profile.intensity.size())) {
                break;
            }
            if (first) {
                profile.profile_data_z = data.z_codes;
                if (profile.has_intensity) {
                    profile.intensity = data.brightness;
                }
                first = false;
                continue;
            }
            for (std::size_t i = 0; i < profile.profile_data_z.size(); ++i) {
                // Later exposures only fill gaps, so the earliest usable code wins. First record
                // {32000, 120} and second {450, 130} give {450, 120}; a code of 31999 neither
                // fills a gap nor is replaced.
                if (profile.profile_data_z[i] >= 32000 && data.z_codes[i] < 31999) {
                    profile.profile_data_z[i] = data.z_codes[i];
                }
            }
        }
    } else if (fpga_rebuild_road_) {
        const auto& exposures = run_time_mat_.fpga_light_line_packet->second.second;
        // A lone exposure goes to the manager as plain points, several as the whole list.
        const std::int32_t done = exposures.size() == 1 ? manager.Vek(std::get<3>(exposures.front()), run_time_mat_.profile)
                                                        : manager.Vek(exposures, run_time_mat_.profile);
        if (done == 0) {
            return false;
        }
    } else {
        const auto& exposures = run_time_mat_.light_line_packet->second.second;
        // The profile comes with its codes.
        if (manager.Vek(std::get<3>(exposures.front()), run_time_mat_.profile) == 0) {
            return false;
        }
    }
    // Reached by successful frames only, so the counter leaves out dropped ones.
    TrackStatisManager::Instance().profile_reconstruction_trigger.fetch_add(1);
    return true;
}

void ReConstructionLightLineModule::PublishToMainSensorQueue(bool ownFrame) {
    FrameMemoryManager& memory = FrameMemoryManager::Instance();
    auto record = std::make_shared<SensorFrameProfileData>();
    record->sensor_id = sensor_id_;
    record->frame_number = run_time_mat_.frame_number;
    record->time_stamp = run_time_mat_.time_stamp;
    record->encoder_value = run_time_mat_.encoder_value;
    record->row_index = row_index_;
    record->column_index = column_index_;
    // A deep copy, because the next Reconstruct writes into the same working profile while the
    // receiver may still be reading this record.
    record->profile = run_time_mat_.profile ? std::make_shared<scan::ProfileData>(*run_time_mat_.profile)
                                            : std::make_shared<scan::ProfileData>();
    auto& queue = ownFrame ? memory.own_frame_queue_ : memory.sensor_frame_queue_;
    // Does not wait for room: if the queue refuses the record, the frame is lost and the capture
    // loop carries on.
    queue->try_enqueue(record);
}

// Picks one route per frame, and the order of the tests matters: an assist always hands its record
// to the sensor queue, then images leave, then a main sensor with assists queues its own frame,
// and a sensor working alone builds the finished frame itself.
void ReConstructionLightLineModule::Publish() {
    FrameMemoryManager& memory = FrameMemoryManager::Instance();
    if (!main_sensor_) {
        PublishToMainSensorQueue(false);
        return;
    }
    if (image_mode_) {
        // Pixels and points are copied because the next Acquire clears and refills both buffers.
        auto frame = std::make_shared<ImageFrame>(
            run_time_mat_.image_frame_number, std::make_shared<cv::Mat>(run_time_mat_.image->clone()),
            std::make_shared<scan::ImgLightPointList>(*run_time_mat_.image_light_points));
        memory.image_queue_->try_enqueue(frame);
        return;
    }
    if (has_assists_) {
        PublishToMainSensorQueue(true);
        return;
    }
    // The profile itself goes out; a single frame keeps its own.
    std::shared_ptr<scan::ProfileData> outgoing = run_time_mat_.profile;
    // For a single frame the copy goes out, so GetRunTimeMat still shows the result afterwards.
    // Otherwise the profile is given away without copying and a fresh one takes its place, so the
    // next frame cannot overwrite what downstream is reading.
    if (single_frame_request_) {
        outgoing = std::make_shared<scan::ProfileData>(*run_time_mat_.profile);
    } else {
        run_time_mat_.profile = FreshProfile();
    }
    std::shared_ptr<MatchedProfileType> frame = frame_pool_.Acquire();
    frame->first = FrameKey{run_time_mat_.frame_number, run_time_mat_.time_stamp, run_time_mat_.encoder_value};
    frame->second.max_load_factor(1.0f);
    // A recycled frame may still hold its old entry. If that is this sensor's alone, the map node
    // is reused and its value overwritten below; anything else is cleared so that the frame ends
    // up with exactly one sensor.
    if (frame->second.size() != 1 || frame->second.count(sensor_id_) == 0) {
        frame->second.clear();
    }
    frame->second[sensor_id_] = std::make_tuple(row_index_, column_index_, std::move(outgoing));
    TrackStatisManager& statistics = TrackStatisManager::Instance();
    // Any other mode, such as the initial -1, queues nothing. A full queue costs the frame and is
    // counted as a drop; it does not block the capture loop.
    if (scan_mode_ == 1) {
        if (memory.sync_frame_queue_->try_enqueue(frame)) {
            statistics.profile_measure_trigger.fetch_add(1);
        } else {
            statistics.profile_measure_drop_trigger.fetch_add(1);
        }
    } else if (scan_mode_ == 2) {
        if (!memory.point_cloud_frame_queue_->try_enqueue(*memory.point_cloud_frame_token_, frame)) {
            statistics.point_cloud_gen_trigger_drop.fetch_add(1);
        }
    }
}

// A name can be used once per type: a second registration returns false and the first callback
// stays. An unknown type stores nothing and returns true.
bool ReConstructionLightLineModule::RegisterUpdateCallback(ECallbackType type, const std::string& name,
                                                           std::function<void()> callback) {
    auto* callbacks = type == PreUpdateCallback    ? &pre_update_callbacks_
                      : type == PostUpdateCallback ? &post_update_callbacks_
                                                   : nullptr;
    if (callbacks == nullptr) {
        return true;
    }
    return callbacks->emplace(name, std::move(callback)).second;
}

void ReConstructionLightLineModule::UnReigsterUpdateCallback(ECallbackType type, const std::string& name) {
    if (type == PreUpdateCallback) {
        pre_update_callbacks_.erase(name);
    } else if (type == PostUpdateCallback) {
        post_update_callbacks_.erase(name);
    }
}

// Returns a reference so that the caller can set the request through it. Even a mere read switches
// capture on in the parse workers, since a requested frame needs them to deliver.
bool& ReConstructionLightLineModule::IsSingleFrame() {
    SetParseThreadsCapture(true);
    return single_frame_request_;
}

// The workers exist only between BeginMainLoop and EndMainLoop, hence the null checks.
void ReConstructionLightLineModule::SetParseThreadsCapture(bool on) {
    if (auto* image = ImgLightLineParseThread::GetIns()) {
        image->capture_ = on;
    }
    if (auto* sampled = SampledImgLightLineParseThread::GetIns()) {
        sampled->capture_ = on;
    }
}

void ReConstructionLightLineModule::SetParseThreadsMinTimeStamp(std::uint64_t stamp) {
    if (auto* image = ImgLightLineParseThread::GetIns()) {
        image->min_time_stamp_ = stamp;
    }
    if (auto* sampled = SampledImgLightLineParseThread::GetIns()) {
        sampled->min_time_stamp_ = stamp;
    }
}

void ReConstructionLightLineModule::EnableDataCapture() {
    run_time_mat_.data_capture_enabled = true;
    SetParseThreadsCapture(true);
}

// Blocks until neither parse worker can still be delivering, so the caller may then change camera
// settings or queues. It must not run on one of those workers, which would wait for its own
// acknowledgement.
void ReConstructionLightLineModule::DisableDataCapture() {
    SetParseThreadsCapture(false);
    run_time_mat_.data_capture_enabled = false;
    const auto paused = [](const LineParseWorkerBase* worker) {
        // An absent or stopped worker counts as paused, as it would never acknowledge and the wait
        // below would not end.
        return worker == nullptr || !worker->running_ || worker->paused_acknowledged_;
    };
    while (!paused(ImgLightLineParseThread::GetIns()) || !paused(SampledImgLightLineParseThread::GetIns())) {
        std::this_thread::yield();
    }
}

// Mode 0 stops the workers, 1 and 2 start them. Any other value, such as the initial -1, leaves
// them as they are.
void ReConstructionLightLineModule::ImgLightLineParseThreadControlLogic() {
    auto* image = ImgLightLineParseThread::GetIns();
    auto* sampled = SampledImgLightLineParseThread::GetIns();
    if (scan_mode_ == 0) {
        if (image) image->ShutDown();
        if (sampled) sampled->ShutDown();
    } else if (scan_mode_ == 1 || scan_mode_ == 2) {
        if (image) image->StartUp();
        if (sampled) sampled->StartUp();
    }
}

}  // namespace Quorvane
