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

// The simulated FPGA's register file: the register blocks of both
// platforms, with the behaviour the library relies on. Pulse bits act on
// their rising edge (software trigger, frame-number reset, camera reset,
// trigger-lost and lost-callback resets, output pulses); the timer counts
// 20 ns ticks; the encoder follows a simulated conveyor; the interrupt
// enables gate the UIO interrupt devices. Frames are made by the simulated
// acquisition, which observes the trigger block.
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
    // Encoder counts per second; the count carries on from where it is.
    void SetConveyorSpeed(int64_t counts_per_second);
    int64_t ConveyorSpeed() const;
    // Moves the belt: the encoder shows `count` now and runs on from there.
    void SetEncoderCount(int64_t count);

    enum class Event {
        kRegisterWritten,  // any register word was written
        kSoftwareTrigger,  // a software trigger pulse while acquisition is enabled
        kFrameIdReset,     // the frame-number reset pulse
    };
    // Told of trigger events, with the timer at that moment; runs on the writing thread.
    void SetEventObserver(std::function<void(Event, uint64_t ticks)> observer);

    uint64_t SoftwareTriggerCount() const { return software_triggers_.load(); }
    uint64_t CameraResetCount() const { return camera_resets_.load(); }
    uint64_t FrameNumber() const { return frame_number_.load(); }
    void SetFrameNumber(uint64_t frame) { frame_number_ = frame; }
    // The frame key of the next frame.
    uint64_t NextFrameNumber() { return ++frame_number_; }
    uint64_t OutputPulseCount(uint32_t channel) const;
    bool DaInterruptEnabled() const;
    bool ExternalTriggerInterruptEnabled() const;
    uint64_t TimerTicks() const;
    int64_t EncoderCount() const;
    int64_t EncoderCountAt(uint64_t ticks) const;
    // The timer tick at which the encoder reaches `count`; empty when the belt stands or runs back.
    std::optional<uint64_t> TicksAtEncoderCount(int64_t count) const;
    // When the timer shows `ticks`; empty while the timer is frozen.
    std::optional<std::chrono::steady_clock::time_point> TimeOfTicks(uint64_t ticks) const;
    // A head in a synchronised group (the master state on) runs on the
    // group's time base: the machine's monotonic clock, which every simulated
    // head on this machine reads alike, so the timers, stamps and belt
    // positions of a layout's heads agree. Otherwise the timer counts from
    // the head's own start.
    bool OnGroupClock() const;

private:
    using Words = std::array<uint32_t, fpga::kWordsPerBlock>;
    std::optional<uint32_t> LiveValue(Block kind, uint32_t index) const;
    uint64_t TimerTicksLocked() const;
    std::chrono::steady_clock::time_point TimerOriginLocked() const;
    void SwitchGroupClock(bool on);
    int64_t EncoderCountAtLocked(uint64_t ticks) const;
    void Tell(Event event);
    void React(Block kind, uint32_t block, uint32_t index, uint32_t old_value, uint32_t value);

    SimJournal& journal_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    mutable std::mutex mutex_;
    std::map<uint32_t, Words> blocks_;                           // guarded by mutex_
    std::optional<std::pair<uint32_t, uint32_t>> failing_word_;  // guarded by mutex_
    std::function<void(uint32_t, uint32_t)> read_hook_;          // guarded by mutex_
    std::optional<uint64_t> frozen_timer_;                       // guarded by mutex_
    bool group_clock_ = false;                                   // guarded by mutex_
    int64_t conveyor_speed_ = 1000;                              // guarded by mutex_
    int64_t encoder_base_count_ = 0;                             // guarded by mutex_
    uint64_t encoder_base_ticks_ = 0;                            // guarded by mutex_
    std::function<void(Event, uint64_t)> observer_;              // guarded by mutex_
    std::atomic<bool> unreachable_{false};
    std::atomic<uint64_t> software_triggers_{0};
    std::atomic<uint64_t> camera_resets_{0};
    std::atomic<uint64_t> frame_number_{0};
    std::array<std::atomic<uint64_t>, 2> output_pulses_{};
};

}  // namespace QuorvaneSDK::Simulation
