#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "stripcam/Simulation/SceneRenderer.h"
#include "stripcam/Simulation/SensorGeometry.h"
#include "stripcam/Simulation/SimGpio.h"
#include "stripcam/Simulation/SimGroupTrigger.h"
#include "stripcam/Simulation/SimHeadProfile.h"
#include "stripcam/Simulation/SimI2cBus.h"
#include "stripcam/Simulation/SimScene.h"
#include "stripcam/Simulation/SimV4l2Device.h"
#include "stripcam/Simulation/SimulatedFpga.h"

namespace QuorvaneSDK::Simulation {

// The simulated FPGA's acquisition: while global control is on it makes
// frames as the trigger mode says (0 every trigger spacing of the timer,
// 1 every trigger spacing of encoder counts, 2 on a rising external edge,
// 3 on a software trigger; in a synchronised group, on the group's trigger
// as well, which the head on its own timer gives), renders the scene's laser line for the belt
// position the encoder gives, and writes it out: line records packed into
// the strip device's buffers (a buffer goes to the reader when the next
// record would not fit, or a short time after its first record), and, in
// image collection, the image too, in the lane layout of the video device. A
// software trigger also captures an image in strip mode, as the camera's
// power-on check expects. Frames that find no free buffer are counted in the FPGA's
// lost-callback counter.
class SimulatedAcquisition {
public:
    SimulatedAcquisition(SimulatedFpga& fpga, SimV4l2Device& video, SimV4l2Device& strip, SimGpio& gpio,
                         SimI2cBus& sensor_bus);
    ~SimulatedAcquisition();
    SimulatedAcquisition(const SimulatedAcquisition&) = delete;
    SimulatedAcquisition& operator=(const SimulatedAcquisition&) = delete;

    // The head and the scene; also sets the conveyor speed from the scene.
    void Configure(const SimHeadProfile& profile, const SimScene& scene);
    SimHeadProfile Profile() const;
    SimScene Scene() const;
    Quorvane::geometry::SensorGeometry Geometry() const;

    // A rising edge of the external trigger input at this timer value; it
    // triggers only while acquisition is on.
    void ExternalEdge(uint64_t ticks);
    // Hands a partly filled strip buffer to the reader after this long.
    void SetStripFlushDelay(std::chrono::milliseconds delay);

    // What the last frame showed, for checking what the library delivered.
    struct FrameRecord {
        uint64_t frame_key = 0;
        uint64_t time_key = 0;
        int64_t encoder_key = 0;
        double belt = 0;
        RenderWindow window;
        LineImage line;
    };
    std::optional<FrameRecord> LastFrame() const;
    // The part of the geometry's image the next frame shows, as the sensor's
    // registers set it now.
    RenderWindow Window() const;
    uint64_t FramesMade() const;
    uint64_t FramesLost() const;
    // Returns once a pass of the acquisition thread that began after the call
    // has ended, so every frame made under the registers as they were before
    // the call is written (or counted lost).
    void AwaitPass();

private:
    // The registers that shape a frame, read once per pass.
    struct Settings {
        uint64_t epoch = 0;  // settings_epoch_ when they were read
        bool acquiring = false;
        uint32_t trigger_mode = 0;
        uint32_t spacing = 0;
        uint32_t group = 0;  // master group id
        uint32_t collect_mode = 1;
        uint32_t write_mem_mode = 0;
        uint32_t intensity_code = 0;
        uint32_t exposure_units = 0;
        uint32_t threshold = 0;
        uint32_t callback_lost_block = 0;
        uint32_t sensor_width = 0;
        uint32_t sensor_height = 0;
        SimHeadProfile::PointForm point_form = SimHeadProfile::PointForm::kFpgaRebuild;
        double row_limit = 0;
        RenderWindow window;
        double brightness = 0;
    };
    enum class Cause { kSchedule, kSoftware, kExternal };
    struct Trigger {
        Cause cause;
        uint64_t ticks;
    };

    void OnFpgaEvent(SimulatedFpga::Event event, uint64_t ticks);
    void Run();
    Settings ReadSettings() const;
    RenderWindow CurrentWindow(uint32_t rebuild_base) const;
    // The register bases of the head's FPGA; with mutex_ held.
    std::pair<uint32_t, uint32_t> BlockBases() const;
    // No register changed since `settings` were read.
    bool Unchanged(const Settings& settings) const { return settings_epoch_.load() == settings.epoch; }
    // Makes the frames that are due; returns when the next one is due.
    std::optional<std::chrono::steady_clock::time_point> MakeDueFrames(const Settings& settings,
                                                                       std::deque<Trigger>& events);
    // `encoder` is the count that triggered the frame, when the encoder did.
    void MakeFrame(const Settings& settings, uint64_t ticks, bool with_image,
                   std::optional<int64_t> encoder = std::nullopt);
    bool WriteStripRecord(const Settings& settings, const FrameRecord& frame);
    void EncodeRecord(const Settings& settings, const FrameRecord& frame, uint32_t& point_bytes);
    bool WriteImage(const Settings& settings, const FrameRecord& frame);
    void FlushStrip(uint32_t trailer_bytes);
    void CountLost(const Settings& settings);

    SimulatedFpga& fpga_;
    SimV4l2Device& video_;
    SimV4l2Device& strip_;
    SimGpio& gpio_;
    SimI2cBus& sensor_bus_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    SimHeadProfile profile_;                       // guarded by mutex_
    SimScene scene_;                               // guarded by mutex_
    Quorvane::geometry::SensorGeometry geometry_;  // guarded by mutex_
    std::shared_ptr<SceneRenderer> renderer_;      // guarded by mutex_
    std::deque<Trigger> events_;                   // guarded by mutex_
    bool settings_changed_ = false;                // guarded by mutex_
    bool stopping_ = false;                        // guarded by mutex_
    uint64_t passes_begun_ = 0;                    // guarded by mutex_
    uint64_t passes_ended_ = 0;                    // guarded by mutex_
    std::condition_variable pass_ended_;
    std::chrono::milliseconds flush_delay_{10};    // guarded by mutex_
    std::optional<FrameRecord> last_frame_;        // guarded by mutex_
    uint64_t frames_made_ = 0;                     // guarded by mutex_
    uint64_t frames_lost_ = 0;                     // guarded by mutex_
    std::thread thread_;                           // started on the first trigger event
    std::atomic<uint64_t> settings_epoch_{0};      // counts register writes

    // Held while a frame is written or a strip buffer handed over, so a
    // frame-number reset restarts the open buffer between frames.
    std::mutex writer_mutex_;
    // The acquisition thread's own state.
    SimGroupTrigger group_trigger_;
    bool scheduled_ = false;
    uint32_t scheduled_mode_ = 0;
    uint32_t scheduled_spacing_ = 0;
    uint64_t next_ticks_ = 0;
    int64_t next_count_ = 0;
    std::optional<SimV4l2Device::FillTicket> open_strip_;  // guarded by writer_mutex_
    size_t strip_offset_ = 0;                              // guarded by writer_mutex_
    uint32_t strip_count_ = 0;                             // guarded by writer_mutex_
    uint32_t strip_trailer_ = 8;
    std::chrono::steady_clock::time_point strip_opened_;
    FrameRecord frame_;
    std::vector<uint8_t> record_;
    std::vector<uint8_t> pixels_;
};

}  // namespace QuorvaneSDK::Simulation
