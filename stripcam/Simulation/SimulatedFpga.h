#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "stripcam/Simulation/SimJournal.h"
#include "stripcam/function/fpga.h"

namespace QuorvaneSDK::Simulation {

// The simulated FPGA: the register blocks of both platforms, with the
// behaviour the library relies on. Pulse bits act on their rising edge
// (software trigger, frame-number reset, camera reset, trigger-lost and
// lost-callback resets, output pulses); the timer counts 20 ns ticks; the
// encoder follows a simulated conveyor; the interrupt enables gate the UIO
// interrupt devices.
class SimulatedFpga : public FpgaRegisterBackend {
public:
    enum class Block {
        Exposure,
        Trigger,
        ImageRoute,
        Output,
        StripRoute,
        StripMemory,
        StripThreshold,
        CallbackLost,
        ImageFilter,
        Rebuild,
        StripSelector,
        Unknown,
    };
    static Block KindOf(uint32_t block);

    explicit SimulatedFpga(SimJournal& journal);

    bool ReadWord(uint32_t block, uint32_t index, uint32_t& value) override;
    bool WriteWord(uint32_t block, uint32_t index, uint32_t value) override;

    // What the registers hold, without the side effects of a read.
    uint32_t Peek(uint32_t block, uint32_t index) const;
    void Poke(uint32_t block, uint32_t index, uint32_t value);

    // As if the memory device could not be opened: every access fails.
    void SetUnreachable(bool unreachable) { unreachable_ = unreachable; }
    // Reads of this word fail while set (a flaky bus).
    void FailReadsOf(std::optional<std::pair<uint32_t, uint32_t>> word);
    // Called before every read of a word; a test may change counters in it.
    void SetReadHook(std::function<void(uint32_t block, uint32_t index)> hook);
    // The timer holds this tick count instead of following the clock (empty: the clock).
    void FreezeTimer(std::optional<uint64_t> ticks);
    void SetConveyorSpeed(int64_t counts_per_second);
    // Called for every camera trigger while acquisition is enabled.
    void SetFrameTrigger(std::function<void()> on_frame);

    uint64_t SoftwareTriggerCount() const { return software_triggers_.load(); }
    uint64_t CameraResetCount() const { return camera_resets_.load(); }
    uint64_t FrameNumber() const { return frame_number_.load(); }
    void SetFrameNumber(uint64_t frame) { frame_number_ = frame; }
    uint64_t OutputPulseCount(uint32_t channel) const;
    bool DaInterruptEnabled() const;
    bool ExternalTriggerInterruptEnabled() const;
    uint64_t TimerTicks() const;
    int64_t EncoderCount() const;

private:
    using Words = std::array<uint32_t, fpga::kWordsPerBlock>;
    std::optional<uint32_t> LiveValue(Block kind, uint32_t index) const;
    void React(Block kind, uint32_t block, uint32_t index, uint32_t old_value, uint32_t value);

    SimJournal& journal_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    mutable std::mutex mutex_;
    std::map<uint32_t, Words> blocks_;                           // guarded by mutex_
    std::optional<std::pair<uint32_t, uint32_t>> failing_word_;  // guarded by mutex_
    std::function<void(uint32_t, uint32_t)> read_hook_;          // guarded by mutex_
    std::optional<uint64_t> frozen_timer_;                       // guarded by mutex_
    int64_t conveyor_speed_ = 1000;                              // guarded by mutex_
    std::function<void()> on_frame_;                             // guarded by mutex_
    std::atomic<bool> unreachable_{false};
    std::atomic<uint64_t> software_triggers_{0};
    std::atomic<uint64_t> camera_resets_{0};
    std::atomic<uint64_t> frame_number_{0};
    std::array<std::atomic<uint64_t>, 2> output_pulses_{};
};

}  // namespace QuorvaneSDK::Simulation
