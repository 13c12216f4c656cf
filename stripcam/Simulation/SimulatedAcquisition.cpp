/*
 * Makes the frames a camera head would deliver, on a worker thread that starts with the first
 * trigger or setting event. Each pass of Run reads the settings from the FPGA registers, sensor
 * and GPIO, lets MakeDueFrames work out the triggers that are due, and has MakeFrame render each
 * one and write it to the strip and image devices. Several records can share one strip buffer,
 * which FlushStrip hands over. mutex_ guards the scene, profile, events and counters,
 * writer_mutex_ the open strip, and the two are not held together. Configure has to supply a
 * renderer before frames appear.
 */
#include "stripcam/Simulation/SimulatedAcquisition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "common/series/SeriesModelTable.h"
#include "stripcam/Runnable/ImageLaneLayout.h"
#include "stripcam/Runnable/ProfileBuffer.h"
#include "stripcam/SeriesLogic/FpgaRegister.h"

namespace QuorvaneSDK::Simulation {
namespace {

using Quorvane::geometry::SensorGeometry;
using Clock = std::chrono::steady_clock;

constexpr int kFramesPerPass = 256;  // then new triggers and settings are looked at
// Timer frames further behind than both are skipped: at the highest rates
// the head cannot make up 100 ms, while at low rates a process that lost
// its cores for a while still gets every frame, on its own time, as a
// head's own timer would have triggered it.
constexpr uint64_t kMaxBacklogTicks = 5000000;  // 100 ms
constexpr uint64_t kMaxBacklogFrames = 2048;
constexpr double kFullExposureUs = 200.0;  // the exposure at which the line saturates
constexpr auto kIdlePoll = std::chrono::milliseconds(100);
constexpr uint16_t kNoLine = 0xFFFF;  // above 999 rows of 64ths
constexpr uint16_t kImx252Address = 0x10;
constexpr uint16_t kImx273Address = 0x36;
// The Sony sensors' readout direction: bit 0 reverses the rows, bit 1 the columns.
constexpr uint16_t kReadoutDirectionRegister = 0x300E;
constexpr uint8_t kVerticalReverse = 1;
constexpr uint8_t kHorizontalReverse = 2;
// A group trigger not heard again for this long has stopped.
constexpr std::chrono::milliseconds kGroupTriggerFresh{1000};

uint16_t RowCode(float row, uint32_t fraction_bits, uint32_t limit) {
    const double code = std::round(static_cast<double>(row) * (1u << fraction_bits));
    return static_cast<uint16_t>(std::clamp(code, 0.0, static_cast<double>(limit)));
}

// The register holding the high bits may carry other bits, which the mask drops: low 0x40 and high
// 0x25 under mask 0x1F give 0x540, or 1344.
uint32_t CropValue(SimI2cChip& chip, uint16_t low, uint8_t high_mask) {
    return chip.Register(low) | (static_cast<uint32_t>(chip.Register(low + 1) & high_mask) << 8);
}

}  // namespace

SimulatedAcquisition::SimulatedAcquisition(SimulatedFpga& fpga, SimV4l2Device& video, SimV4l2Device& strip,
                                           SimGpio& gpio, SimI2cBus& sensor_bus)
    : fpga_(fpga), video_(video), strip_(strip), gpio_(gpio), sensor_bus_(sensor_bus) {
    fpga_.SetEventObserver([this](SimulatedFpga::Event event, uint64_t ticks) { OnFpgaEvent(event, ticks); });
}

SimulatedAcquisition::~SimulatedAcquisition() {
    // Events are cut off first, so that none comes in during shutdown. Both condition variables
    // are then notified, because AwaitPass waits on a different one from Run.
    fpga_.SetEventObserver(nullptr);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    pass_ended_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void SimulatedAcquisition::Configure(const SimHeadProfile& profile, const SimScene& scene) {
    SimScene own = scene;
    own.layout = profile.GeometryLayout(own.layout);
    const std::optional<SensorGeometry> geometry = SensorGeometry::FromLayout(own.layout);
    // Built before mutex_ is taken, so the worker is not held up. A layout without a geometry
    // leaves the renderer null, and MakeFrame then makes nothing.
    auto renderer = geometry ? std::make_shared<SceneRenderer>(own, *geometry) : nullptr;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        profile_ = profile;
        scene_ = own;
        geometry_ = geometry.value_or(SensorGeometry());
        renderer_ = std::move(renderer);
        settings_changed_ = true;
    }
    // Raised only after the new values are stored: a pass that reads this epoch also gets the
    // values that belong to it.
    ++settings_epoch_;
    fpga_.SetConveyorSpeed(static_cast<int64_t>(std::llround(own.speed * own.encoder_counts_per_mm)));
    wake_.notify_all();
}

SimHeadProfile SimulatedAcquisition::Profile() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return profile_;
}

SimScene SimulatedAcquisition::Scene() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return scene_;
}

SensorGeometry SimulatedAcquisition::Geometry() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return geometry_;
}

void SimulatedAcquisition::ExternalEdge(uint64_t ticks) {
    std::lock_guard<std::mutex> guard(mutex_);
    const uint32_t trigger = BlockBases().first + FpgaRegister::kTriggerOffset;
    // Bit 6 is the acquisition enable that ReadSettings also reads; an edge before it is set is
    // dropped and not kept for later. The trigger mode is checked only in MakeDueFrames.
    if ((fpga_.Peek(trigger, 1) & (1u << 6)) == 0) {
        return;
    }
    events_.push_back({Cause::kExternal, ticks});
    if (!thread_.joinable()) {
        thread_ = std::thread(&SimulatedAcquisition::Run, this);
    }
    wake_.notify_all();
}

void SimulatedAcquisition::SetStripFlushDelay(std::chrono::milliseconds delay) {
    std::lock_guard<std::mutex> guard(mutex_);
    flush_delay_ = delay;
    wake_.notify_all();
}

std::optional<SimulatedAcquisition::FrameRecord> SimulatedAcquisition::LastFrame() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return last_frame_;
}

uint64_t SimulatedAcquisition::FramesMade() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return frames_made_;
}

uint64_t SimulatedAcquisition::FramesLost() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return frames_lost_;
}

void SimulatedAcquisition::OnFpgaEvent(SimulatedFpga::Event event, uint64_t ticks) {
    if (event == SimulatedFpga::Event::kFrameIdReset) {
        // The strip writer starts its buffer again: what it held belongs to the old numbering.
        std::lock_guard<std::mutex> writer(writer_mutex_);
        strip_offset_ = 0;
        strip_count_ = 0;
        return;
    }
    ++settings_epoch_;
    std::lock_guard<std::mutex> guard(mutex_);
    if (event == SimulatedFpga::Event::kSoftwareTrigger) {
        events_.push_back({Cause::kSoftware, ticks});
    }
    settings_changed_ = true;
    // The thread starts with the first trigger setting, so a process that
    // never acquires runs none.
    if (!thread_.joinable() && !stopping_) {
        thread_ = std::thread(&SimulatedAcquisition::Run, this);
    }
    wake_.notify_all();
}

// The caller holds mutex_, because profile_ is read here. The first value is the image block's
// base and the second the rebuild block's; a series not in the table gets the Zynq pair.
std::pair<uint32_t, uint32_t> SimulatedAcquisition::BlockBases() const {
    const Quorvane::series::SeriesInfo* info = Quorvane::series::FindSeriesInfo(profile_.series);
    if (info != nullptr && info->family == 25) {
        return {FpgaRegisterZynqMp::kImageBase, FpgaRegisterZynqMp::kRebuildBase};
    }
    return {FpgaRegisterZynq::kImageBase, FpgaRegisterZynq::kRebuildBase};
}

RenderWindow SimulatedAcquisition::Window() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return CurrentWindow(BlockBases().second);
}

RenderWindow SimulatedAcquisition::CurrentWindow(uint32_t rebuild_base) const {
    const uint32_t strip_threshold = rebuild_base + FpgaRegister::kStripThresholdOffset;
    RenderWindow window;
    window.width = fpga_.Peek(strip_threshold, 3);
    window.height = fpga_.Peek(strip_threshold, 4);
    if (profile_.sensor == SimHeadProfile::Sensor::kGmax2509) {
        // Dividing first drops a part group: 2560 and 2570 both give 80 groups and 2240 columns.
        window.width = window.width / 32 * 28;  // the strip extraction counts 32 per 28 columns
    }
    if (window.width == 0 || window.height == 0) {
        window.width = profile_.window_width;
        window.height = profile_.window_height;
    }
    window.width = std::min(window.width, profile_.sensor_width);
    window.height = std::min(window.height, profile_.sensor_height);
    uint32_t left = profile_.window_left;
    uint32_t top = profile_.window_top;
    uint32_t crop_width = window.width;
    uint32_t crop_height = window.height;
    uint8_t readout_direction = 0;
    if (profile_.sensor == SimHeadProfile::Sensor::kImx252) {
        if (auto chip = sensor_bus_.Chip(kImx252Address)) {
            // A crop width of zero leaves the profile's left and top in place, so the crop
            // registers are used together or not at all.
            if (CropValue(*chip, 0x3314, 0x1F) != 0) {
                left = CropValue(*chip, 0x3310, 0x1F);
                top = CropValue(*chip, 0x3312, 0x0F);
                crop_width = CropValue(*chip, 0x3314, 0x1F);
                crop_height = CropValue(*chip, 0x3316, 0x0F);
            }
            readout_direction = chip->Register(kReadoutDirectionRegister);
        }
    } else if (profile_.sensor == SimHeadProfile::Sensor::kImx273) {
        if (auto chip = sensor_bus_.Chip(kImx273Address)) {
            // Bit 0 switches the horizontal crop and bit 1 the vertical one. A direction that is
            // off starts at 0 and counts as the full window, which keeps crop_is_frame true for
            // it.
            const uint8_t enabled = chip->Register(0x3300);
            left = (enabled & 1) ? CropValue(*chip, 0x3310, 0x1F) : 0;
            top = (enabled & 2) ? CropValue(*chip, 0x3312, 0x0F) : 0;
            crop_width = (enabled & 1) ? CropValue(*chip, 0x3314, 0x1F) : window.width;
            crop_height = (enabled & 2) ? CropValue(*chip, 0x3316, 0x0F) : window.height;
            readout_direction = chip->Register(kReadoutDirectionRegister);
        }
    }
    // A sensor read out reversed delivers its array mirrored while its crop
    // window stays in the array's own order: the window's image lies at the
    // mirrored place. Only a full-resolution read-out is simulated, where the
    // crop is the frame.
    const bool crop_is_frame = crop_width == window.width && crop_height == window.height;
    // With a sensor 2048 wide, a window 640 wide at 100 moves to 2048 - 740 = 1308. The bounds
    // test keeps the unsigned subtraction from wrapping.
    if (crop_is_frame && (readout_direction & kHorizontalReverse) != 0 &&
        left + window.width <= profile_.sensor_width) {
        left = profile_.sensor_width - (left + window.width);
    }
    if (crop_is_frame && (readout_direction & kVerticalReverse) != 0 &&
        top + window.height <= profile_.sensor_height) {
        top = profile_.sensor_height - (top + window.height);
    }
    // The backend takes the start-up image as its calibration's frame, and a
    // window it sets later in the coordinates of the sensor's whole array
    // (its pixel tables span the array): the head shows each where the
    // backend looks for it.
    const bool start_up_window = left == profile_.window_left && top == profile_.window_top &&
                                 window.width == profile_.window_width &&
                                 window.height == profile_.window_height;
    window.left = start_up_window ? 0.0 : static_cast<double>(left);
    window.top = start_up_window ? 0.0 : static_cast<double>(top);
    return window;
}

SimulatedAcquisition::Settings SimulatedAcquisition::ReadSettings() const {
    SimHeadProfile profile;
    uint32_t image = 0;
    uint32_t rebuild = 0;
    Settings settings;
    // Taken before the settings are read: a change made while reading leaves this copy with an old
    // epoch, and not with a new epoch over old values.
    settings.epoch = settings_epoch_.load();
    {
        std::lock_guard<std::mutex> guard(mutex_);
        profile = profile_;
        std::tie(image, rebuild) = BlockBases();
        settings.window = CurrentWindow(rebuild);
    }
    const uint32_t control = fpga_.Peek(image + FpgaRegister::kTriggerOffset, 1);
    settings.acquiring = (control & (1u << 6)) != 0;
    // Modes are 0 timer, 1 encoder, 2 external edge and 3 software trigger; a control word of 0x43
    // is acquiring in mode 3. The spacing read next counts timer ticks in mode 0 and encoder
    // counts in mode 1.
    settings.trigger_mode = control & 3u;
    settings.spacing = fpga_.Peek(image + FpgaRegister::kTriggerOffset, 2);
    settings.group = fpga_.Peek(image + FpgaRegister::kTriggerOffset, 10) & 0xFu;
    settings.collect_mode = fpga_.Peek(rebuild + FpgaRegister::kImageFilterOffset, 0);
    settings.write_mem_mode = fpga_.Peek(rebuild + FpgaRegister::kStripMemoryOffset, 16);
    settings.intensity_code = fpga_.Peek(rebuild + FpgaRegister::kStripMemoryOffset, 18);
    settings.exposure_units = fpga_.Peek(image + FpgaRegister::kExposureOffset, 1);
    settings.threshold = fpga_.Peek(rebuild + FpgaRegister::kStripThresholdOffset, 0);
    settings.callback_lost_block = rebuild + FpgaRegister::kCallbackLostOffset;
    settings.sensor_width = profile.sensor_width;
    settings.sensor_height = profile.sensor_height;
    settings.point_form = profile.point_form;
    settings.row_limit = profile.RowLimit();
    const bool laser_on = gpio_.Value(profile.laser_gpio1) == "1" && gpio_.Value(profile.laser_gpio2) == "1";
    // Brightness grows in line with exposure up to kFullExposureUs: 50 us gives 0.25 and 400 us
    // stays at 1. It is 0 unless both laser pins read 1.
    const double exposure_us = settings.exposure_units * profile.exposure_unit_us;
    settings.brightness = laser_on ? std::min(1.0, exposure_us / kFullExposureUs) : 0.0;
    return settings;
}

void SimulatedAcquisition::AwaitPass() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!thread_.joinable()) {
        return;
    }
    // A pass already running may have read its settings before this call, so the wait is for the
    // next one: with pass 7 begun, only the end of pass 8 counts. settings_changed_ makes Run
    // start it without sleeping.
    const uint64_t target = passes_begun_ + 1;
    settings_changed_ = true;
    wake_.notify_all();
    pass_ended_.wait(lock, [&] { return passes_ended_ >= target || stopping_; });
}

void SimulatedAcquisition::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        ++passes_begun_;
        std::deque<Trigger> events;
        // Taken in one swap under the lock: triggers that arrive during this pass go into the
        // emptied queue for the next one, and a setting changed meanwhile sets the flag again.
        events.swap(events_);
        settings_changed_ = false;
        const std::chrono::milliseconds flush_delay = flush_delay_;
        lock.unlock();

        const Settings settings = ReadSettings();
        std::optional<Clock::time_point> deadline = MakeDueFrames(settings, events);
        {
            std::lock_guard<std::mutex> writer(writer_mutex_);
            if (open_strip_ && strip_count_ > 0) {
                // The delay runs from the strip's first record, not its last, so a slow trickle of
                // frames cannot hold a buffer back. A flush still to come shortens the sleep.
                const Clock::time_point flush_at = strip_opened_ + flush_delay;
                if (Clock::now() >= flush_at) {
                    FlushStrip(strip_trailer_);
                } else {
                    deadline = deadline ? std::min(*deadline, flush_at) : flush_at;
                }
            }
        }
        if (settings.acquiring) {
            const Clock::time_point poll = Clock::now() + kIdlePoll;
            deadline = deadline ? std::min(*deadline, poll) : poll;
        }

        lock.lock();
        passes_ended_ = passes_begun_;
        pass_ended_.notify_all();
        // Checked under the same lock that the wait releases, so an event or change noted during
        // the pass is not slept through. A spurious wake only costs one more pass.
        if (!events_.empty() || settings_changed_ || stopping_) {
            continue;
        }
        if (deadline) {
            wake_.wait_until(lock, *deadline);
        } else {
            wake_.wait(lock);
        }
    }
}

// Returns when the next pass is due: the time of the next trigger, the present when frames are
// still owed, or nothing when no trigger can be foreseen.
std::optional<Clock::time_point> SimulatedAcquisition::MakeDueFrames(const Settings& settings,
                                                                     std::deque<Trigger>& events) {
    const uint64_t now = fpga_.TimerTicks();
    if (!settings.acquiring) {
        // Restarting then sets up a new schedule and does not make up frames for the time
        // acquisition was off.
        scheduled_ = false;
        return std::nullopt;
    }
    const uint32_t mode = settings.trigger_mode;
    uint32_t spacing = settings.spacing;
    // In a synchronised group the head on its own timer triggers the group;
    // a head waiting for software triggers takes the group's instead.
    bool timed = mode == 0;
    const bool grouped = fpga_.OnGroupClock();
    if (grouped && mode == 0 && spacing != 0) {
        group_trigger_.Announce({settings.group, spacing});
    } else if (grouped && mode == 3) {
        if (const std::optional<uint32_t> group_spacing =
                group_trigger_.Spacing(settings.group, kGroupTriggerFresh)) {
            timed = true;
            spacing = *group_spacing;
        }
    }
    // A waiting head that follows the group counts as schedule 0, so its triggers lie on the same
    // timer grid as the head that announces them.
    const uint32_t schedule = timed ? 0 : mode;
    if (!scheduled_ || schedule != scheduled_mode_ || spacing != scheduled_spacing_) {
        scheduled_ = true;
        scheduled_mode_ = schedule;
        scheduled_spacing_ = spacing;
        next_ticks_ = now + spacing;
        if (timed && spacing != 0 && grouped) {
            // The group's heads trigger together: on the shared timer's grid
            // of the spacing, so heads at one frame rate stamp equal times.
            next_ticks_ = (now / spacing + 1) * spacing;
        }
        next_count_ = fpga_.EncoderCountAt(now) + spacing;
    }
    for (const Trigger& trigger : events) {
        // Triggers of another cause than the mode asks for are dropped. The frame takes the
        // trigger's own time, and a software trigger brings an image even in line collection.
        if ((mode == 3 && trigger.cause == Cause::kSoftware) ||
            (mode == 2 && trigger.cause == Cause::kExternal)) {
            MakeFrame(settings, trigger.ticks, trigger.cause == Cause::kSoftware);
        }
    }
    if (spacing == 0) {
        return std::nullopt;
    }
    int made = 0;
    if (timed) {
        // 6000400 ticks behind at a spacing of 1000 means 6000 triggers, past both limits, so
        // next_ticks_ moves on by 6000000 and one trigger is still made up. At a spacing of 50000
        // it is 120 triggers and none are skipped. The first test also keeps now - next_ticks_
        // from wrapping.
        if (now > next_ticks_ + kMaxBacklogTicks && (now - next_ticks_) / spacing > kMaxBacklogFrames) {
            // Too far behind: those triggers are lost, the later ones stay on the timer's grid.
            next_ticks_ += (now - next_ticks_) / spacing * spacing;
        }
        for (; next_ticks_ <= now && made < kFramesPerPass && Unchanged(settings);
             ++made, next_ticks_ += spacing) {
            MakeFrame(settings, next_ticks_, false);
        }
        // A full pass asks to run again at once, so Run looks at new events and settings between
        // batches.
        return made == kFramesPerPass ? std::optional<Clock::time_point>(Clock::now())
                                      : fpga_.TimeOfTicks(next_ticks_);
    }
    if (mode == 1) {
        const int64_t count = fpga_.EncoderCountAt(now);
        // With next_count_ at 1000 and a spacing of 10, a count below 990 or above 41960 starts
        // the schedule anew, 10 counts on from the belt's place.
        if (count < next_count_ - static_cast<int64_t>(spacing) ||
            count > next_count_ + static_cast<int64_t>(spacing) * kFramesPerPass * 16) {
            next_count_ = count + spacing;  // the belt ran back or far ahead
        }
        for (; count >= next_count_ && made < kFramesPerPass && Unchanged(settings);
             ++made, next_count_ += spacing) {
            // The frame gets the time at which the belt reached the count, never later than now,
            // and next_count_ itself as its encoder key, so keys step by exactly the spacing.
            MakeFrame(settings, std::min(fpga_.TicksAtEncoderCount(next_count_).value_or(now), now), false,
                      next_count_);
        }
        if (made == kFramesPerPass) {
            return Clock::now();
        }
        const std::optional<uint64_t> at = fpga_.TicksAtEncoderCount(next_count_);
        return at ? fpga_.TimeOfTicks(*at) : std::nullopt;
    }
    return std::nullopt;
}

void SimulatedAcquisition::MakeFrame(const Settings& settings, uint64_t ticks, bool with_image,
                                     std::optional<int64_t> encoder) {
    // Collect mode 0 is line-centre (strip) collection and 1 image collection,
    // as the backend drives the head: it starts acquisition in mode 0, and the
    // series' timing reactions make mode 0 the fast one. The strip route runs
    // in both modes: in image collection each image comes with its frame's
    // line record, which the backend pairs with the image by frame key.
    const bool image_mode = settings.collect_mode != 0;
    std::shared_ptr<SceneRenderer> renderer;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // The copied pointer keeps this renderer alive if Configure replaces it while the frame is
        // drawn.
        renderer = renderer_;
    }
    if (!renderer) {
        return;
    }
    FrameRecord& frame = frame_;
    frame.frame_key = fpga_.NextFrameNumber();
    frame.time_key = ticks;
    frame.encoder_key = encoder ? *encoder : fpga_.EncoderCountAt(ticks);
    frame.belt = renderer->GetScene().BeltPosition(frame.encoder_key);
    frame.window = settings.window;
    frame.line = renderer->Render(frame.belt, frame.window, settings.brightness, frame.frame_key);
    // Counted and kept before it is handed out: whoever has its record or
    // image then also finds it among the frames made.
    {
        std::lock_guard<std::mutex> guard(mutex_);
        ++frames_made_;
        last_frame_ = frame;  // assigns into the kept record, reusing its line buffers
    }
    // A frame is lost when its device streams but has no free buffer; with
    // the device stopped nobody waits for it.
    bool lost = false;
    {
        std::lock_guard<std::mutex> writer(writer_mutex_);
        lost = !WriteStripRecord(settings, frame) && strip_.IsStreaming();
    }
    if (image_mode || with_image) {
        const bool written = WriteImage(settings, frame);
        // An image that a software trigger asked for in line collection is not counted when it
        // finds no buffer, and a frame counts once even if both writes fail.
        lost = lost || (image_mode && !written && video_.IsStreaming());
    }
    if (lost) {
        CountLost(settings);
    }
}

bool SimulatedAcquisition::WriteImage(const Settings& settings, const FrameRecord& frame) {
    const ImageLaneLayout layout{settings.sensor_width, settings.sensor_height, frame.window.width,
                                 frame.window.height};
    pixels_.resize(layout.PixelBytes());
    SceneRenderer::DrawLine(frame.line, frame.window, pixels_.data());
    uint8_t trailer[kImageTrailerBytes] = {};
    // Three little-endian words at bytes 0, 8 and 16; a negative encoder key goes out as two's
    // complement.
    WriteLe64(trailer, frame.frame_key);
    WriteLe64(trailer + 8, frame.time_key);
    WriteLe64(trailer + 16, static_cast<uint64_t>(frame.encoder_key));
    return video_.FillNext([&](uint8_t* data, size_t length) {
        ScatterImageLanes(pixels_.data(), trailer, data, length, layout);
    });
}

void SimulatedAcquisition::EncodeRecord(const Settings& settings, const FrameRecord& frame,
                                        uint32_t& point_bytes) {
    const LineImage& line = frame.line;
    const size_t columns = line.rows.size();
    // At least 1, so a column with zero intensity never counts as a point, even with the register
    // at 0.
    const uint32_t threshold = std::max<uint32_t>(settings.threshold, 1);
    const float row_limit = static_cast<float>(settings.row_limit);
    auto valid = [&](size_t c) {
        return !std::isnan(line.rows[c]) && line.rows[c] < row_limit && line.intensity[c] >= threshold;
    };
    const bool sampled = settings.write_mem_mode == kSampledWriteMemMode;
    const SimHeadProfile::PointForm form = settings.point_form;
    const uint32_t code = form == SimHeadProfile::PointForm::kRowFlagged ? settings.intensity_code : 0;
    // Per-column forms hold an entry for each column and mark a missing line with kNoLine; the
    // others carry the column number in the word and leave missing columns out.
    bool per_column = true;
    if (sampled) {
        point_bytes = kSampledBytes;
    } else if (form == SimHeadProfile::PointForm::kFpgaRebuild || code >= 2) {
        point_bytes = 8;
        per_column = false;
    } else {
        point_bytes = code == 1 ? 4 : 2;
    }
    record_.resize(kProfileRecordHeaderBytes + columns * point_bytes);
    uint8_t* out = record_.data() + kProfileRecordHeaderBytes;
    uint64_t points = 0;
    for (size_t c = 0; c < columns; ++c) {
        const bool ok = valid(c);
        if (!per_column && (!ok || c > 0xFFF)) {
            continue;
        }
        uint64_t word = 0;
        if (sampled) {
            word = (ok ? line.intensity[c] : 0u) |
                   (static_cast<uint64_t>(ok ? RowCode(line.rows[c], 6, 63936) : kNoLine) << 8);
        } else if (form == SimHeadProfile::PointForm::kFpgaRebuild) {
            word = c | (static_cast<uint64_t>(RowCode(line.rows[c], 8, 0x7FFFF)) << 12) |
                   (static_cast<uint64_t>(line.intensity[c]) << 31) | (uint64_t{3} << 39);
        } else if (point_bytes == 8) {
            // Column in bits 0 to 11, row in 64ths in 12 to 27 and intensity from 28: column 5 at
            // row 10.5 gives 5 + 672 * 4096 = 2752517 before the intensity.
            word = c | (static_cast<uint64_t>(RowCode(line.rows[c], 6, 63936)) << 12) |
                   (static_cast<uint64_t>(line.intensity[c]) << 28);
        } else {
            word = ok ? RowCode(line.rows[c], 6, 63936) : kNoLine;
            if (point_bytes == 4) {
                word |= static_cast<uint64_t>(ok ? line.intensity[c] : 0u) << 16;
            }
        }
        // Takes the low point_bytes of the word, which relies on a little-endian host.
        std::memcpy(out + points * point_bytes, &word, point_bytes);
        ++points;
    }
    record_.resize(kProfileRecordHeaderBytes + points * point_bytes);
    WriteProfileRecordHeader(record_.data(), {frame.frame_key, frame.time_key, frame.encoder_key, points});
}

bool SimulatedAcquisition::WriteStripRecord(const Settings& settings, const FrameRecord& frame) {
    uint32_t point_bytes = 0;
    EncodeRecord(settings, frame, point_bytes);
    const uint32_t trailer = settings.write_mem_mode == kSampledWriteMemMode ? kSampledBytes : 8;
    // The trailer's size sets where the count goes, so a change of mode closes the old buffer with
    // its own trailer before a record of the new kind is added.
    if (open_strip_ && trailer != strip_trailer_) {
        FlushStrip(strip_trailer_);
    }
    // A full buffer and a stale ticket each use up a turn, so the third still has a fresh buffer
    // to write to.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!open_strip_) {
            open_strip_ = strip_.BeginFill();
            if (!open_strip_) {
                return false;
            }
            strip_offset_ = 0;
            strip_count_ = 0;
            strip_trailer_ = trailer;
        }
        // The length test comes first, because it keeps the subtraction after it from wrapping and
        // leaves FlushStrip room for the bytes it clears.
        if (open_strip_->length < kCountTrailerClearBytes + trailer ||
            record_.size() > open_strip_->length - trailer) {
            return false;  // a record this long never fits a buffer
        }
        // With 4096 bytes and a trailer of 8, four records of 1000 fit; the fifth would reach
        // 5000, past 4088, so the strip goes out and it opens the next.
        if (strip_offset_ + record_.size() > open_strip_->length - trailer) {
            FlushStrip(strip_trailer_);
            continue;
        }
        const bool written = strip_.WriteFill(*open_strip_, [&](uint8_t* data, size_t) {
            std::memcpy(data + strip_offset_, record_.data(), record_.size());
        });
        if (!written) {
            open_strip_.reset();  // streaming stopped under us
            continue;
        }
        strip_offset_ += record_.size();
        if (strip_count_++ == 0) {
            strip_opened_ = Clock::now();
        }
        return true;
    }
    return false;
}

// The caller holds writer_mutex_. The count has to be written before CompleteFill, which hands the
// buffer to the reader. With a stale ticket both calls do nothing and only the strip's own state
// is reset.
void SimulatedAcquisition::FlushStrip(uint32_t trailer_bytes) {
    if (!open_strip_) {
        return;
    }
    const uint32_t count = strip_count_;
    strip_.WriteFill(*open_strip_, [&](uint8_t* data, size_t length) {
        std::memset(data + length - kCountTrailerClearBytes, 0, kCountTrailerClearBytes);
        std::memcpy(data + CountTrailerOffset(length, trailer_bytes), &count, sizeof(count));
    });
    strip_.CompleteFill(*open_strip_);
    open_strip_.reset();
    strip_count_ = 0;
    strip_offset_ = 0;
}

void SimulatedAcquisition::CountLost(const Settings& settings) {
    // The FPGA's counter and frames_lost_ rise together; the register is written with neither of
    // this class's locks held.
    fpga_.Poke(settings.callback_lost_block, 3, fpga_.Peek(settings.callback_lost_block, 3) + 1);
    std::lock_guard<std::mutex> guard(mutex_);
    ++frames_lost_;
}

}  // namespace QuorvaneSDK::Simulation
