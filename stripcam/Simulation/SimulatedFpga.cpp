/*
 * Keeps the FPGA's registers as blocks of words in memory and carries out what a write to certain
 * bits sets off. No thread runs here: the timer is worked out from the steady clock whenever it is
 * asked for, and the encoder count from the timer and the conveyor speed. A write is stored,
 * journalled, reacted to and then told to the observer, in that order. The mutex is not recursive,
 * so methods ending in Locked expect it held, while the others take it themselves and must be
 * called without it. Hooks and observers are called with it released.
 */
#include "stripcam/Simulation/SimulatedFpga.h"

#include <cmath>
#include <cstdio>

#include "stripcam/SeriesLogic/FpgaRegister.h"

namespace QuorvaneSDK::Simulation {
namespace {

constexpr uint32_t kBlockMask = 0xFFFF0000u;
constexpr uint32_t kFpgaSeriesAndVersion = 0x00220001u;
// 50 million ticks make a second.
constexpr int64_t kNanosecondsPerTick = 20;
constexpr uint32_t kMasterStateBit = 1u << 4;  // of the trigger block's word 10

// Actions hang on a bit going from 0 to 1, so writing 1 over 1 does nothing and the bit must be
// written 0 before it can act again.
bool Rose(uint32_t old_value, uint32_t value, uint32_t bit) {
    return (old_value & bit) == 0 && (value & bit) != 0;
}

}  // namespace

// Splits an address into base and offset: 0x12340000 gives base 0x12300000 and offset 0x00040000.
// Both chips' bases lead to the same kinds, so the code that reacts to a write need not know the
// chip.
SimulatedFpga::Block SimulatedFpga::KindOf(uint32_t block) {
    const uint32_t base = block & 0xFFF00000u;
    const uint32_t offset = block & 0x000F0000u;
    if ((block & ~kBlockMask) != 0) {
        return Block::Unknown;
    }
    if (base == FpgaRegisterZynq::kImageBase || base == FpgaRegisterZynqMp::kImageBase) {
        switch (offset) {
            case FpgaRegister::kExposureOffset:
                return Block::Exposure;
            case FpgaRegister::kTriggerOffset:
                return Block::Trigger;
            case FpgaRegister::kImageRouteOffset:
                return Block::ImageRoute;
            case FpgaRegister::kOutputOffset:
                return Block::Output;
            case FpgaRegister::kStripRouteOffset:
                return Block::StripRoute;
            default:
                return Block::Unknown;
        }
    }
    if (base == FpgaRegisterZynq::kRebuildBase || base == FpgaRegisterZynqMp::kRebuildBase) {
        switch (offset) {
            case FpgaRegister::kStripMemoryOffset:
                return Block::StripMemory;
            case FpgaRegister::kStripThresholdOffset:
                return Block::StripThreshold;
            case FpgaRegister::kCallbackLostOffset:
                return Block::CallbackLost;
            case FpgaRegister::kImageFilterOffset:
                return Block::ImageFilter;
            case FpgaRegister::kRebuildOffset:
                return Block::Rebuild;
            case FpgaRegister::kStripSelectorOffset:
                return Block::StripSelector;
            default:
                return Block::Unknown;
        }
    }
    return Block::Unknown;
}

SimulatedFpga::SimulatedFpga(SimJournal& journal) : journal_(journal) {
    // Both chips' blocks are filled, so the identification reads the same whichever register map
    // the library uses.
    for (uint32_t image_base : {FpgaRegisterZynq::kImageBase, FpgaRegisterZynqMp::kImageBase}) {
        blocks_[image_base + FpgaRegister::kExposureOffset][15] = kFpgaSeriesAndVersion;
    }
}

std::chrono::steady_clock::time_point SimulatedFpga::TimerOriginLocked() const {
    // The steady clock's own epoch is the same for every head in the process, so heads on the
    // group clock read equal ticks; otherwise ticks count from this head's start_.
    return group_clock_ ? std::chrono::steady_clock::time_point{} : start_;
}

bool SimulatedFpga::OnGroupClock() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return group_clock_;
}

void SimulatedFpga::SwitchGroupClock(bool on) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Switching to the present state must not touch the encoder base, or the belt would jump.
    if (on == group_clock_) {
        return;
    }
    // Taken before the flag changes, since afterwards ticks count from another origin and no
    // longer fit the old base.
    const int64_t count = EncoderCountAtLocked(TimerTicksLocked());
    group_clock_ = on;
    if (on) {
        // The belt too is the group's: its position follows the shared clock.
        encoder_base_count_ = 0;
        encoder_base_ticks_ = 0;
    } else {
        // Leaving the group carries the count on from where it stood, paired with the ticks of the
        // head's own clock, which the flag now selects.
        encoder_base_count_ = count;
        encoder_base_ticks_ = TimerTicksLocked();
    }
}

uint64_t SimulatedFpga::TimerTicksLocked() const {
    if (frozen_timer_) {
        return *frozen_timer_;
    }
    const auto elapsed = std::chrono::steady_clock::now() - TimerOriginLocked();
    // Whole ticks only: 59 ns after the origin is still tick 2.
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() /
                                 kNanosecondsPerTick);
}

uint64_t SimulatedFpga::TimerTicks() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return TimerTicksLocked();
}

int64_t SimulatedFpga::EncoderCountAtLocked(uint64_t ticks) const {
    // Subtracted as doubles because `ticks` may lie before the base, where the unsigned difference
    // would wrap.
    const double seconds =
        (static_cast<double>(ticks) - static_cast<double>(encoder_base_ticks_)) * kNanosecondsPerTick * 1e-9;
    // Rounds down on both sides of the base. At 1000 counts per second, 75000 ticks after it are
    // 1.5 counts and give 1; 25000 ticks before it are -0.5 and give -1.
    return encoder_base_count_ +
           static_cast<int64_t>(std::floor(seconds * static_cast<double>(conveyor_speed_)));
}

int64_t SimulatedFpga::EncoderCountAt(uint64_t ticks) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return EncoderCountAtLocked(ticks);
}

int64_t SimulatedFpga::EncoderCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return EncoderCountAtLocked(TimerTicksLocked());
}

std::optional<uint64_t> SimulatedFpga::TicksAtEncoderCount(int64_t count) const {
    std::lock_guard<std::mutex> guard(mutex_);
    // A belt that stands or runs backwards reaches no higher count, and a speed of 0 would divide
    // by zero.
    if (conveyor_speed_ <= 0) {
        return std::nullopt;
    }
    const double seconds =
        static_cast<double>(count - encoder_base_count_) / static_cast<double>(conveyor_speed_);
    // Rounded up to the first tick at which the count is reached. At 3000 counts per second one
    // count takes 16666.67 ticks, so the answer is 16667; at 16666 the count would still be 0.
    const double ticks =
        static_cast<double>(encoder_base_ticks_) + std::ceil(seconds * 1e9 / kNanosecondsPerTick);
    // The negated test also turns away NaN. The upper limit lies just under 2^64, beyond which the
    // cast would be undefined.
    if (!(ticks >= 0) || ticks > 1.8e19) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(ticks);
}

std::optional<std::chrono::steady_clock::time_point> SimulatedFpga::TimeOfTicks(uint64_t ticks) const {
    std::lock_guard<std::mutex> guard(mutex_);
    // A frozen timer reaches no later tick by waiting, so there is no time to give.
    if (frozen_timer_) {
        return std::nullopt;
    }
    return TimerOriginLocked() + std::chrono::nanoseconds(static_cast<int64_t>(ticks) * kNanosecondsPerTick);
}

// Words worked out at the moment of reading instead of stored. Takes the mutex itself, through
// TimerTicks() and EncoderCount() too.
std::optional<uint32_t> SimulatedFpga::LiveValue(Block kind, uint32_t index) const {
    if (kind != Block::Trigger) {
        return std::nullopt;
    }
    switch (index) {
        // The two halves are separate reads, each with the timer's value at its own moment.
        case 3:
            return static_cast<uint32_t>(TimerTicks());
        case 4:
            return static_cast<uint32_t>(TimerTicks() >> 32);
        case 7:
            // Through uint64_t a negative count keeps its two's complement form: -1 reads as
            // 0xFFFFFFFF in both words.
            return static_cast<uint32_t>(static_cast<uint64_t>(EncoderCount()));
        case 8:
            return static_cast<uint32_t>(static_cast<uint64_t>(EncoderCount()) >> 32);
        case 9: {
            std::lock_guard<std::mutex> guard(mutex_);
            // Only the size of the speed; its direction shows in the count.
            return static_cast<uint32_t>(conveyor_speed_ < 0 ? -conveyor_speed_ : conveyor_speed_);
        }
        default:
            return std::nullopt;
    }
}

bool SimulatedFpga::ReadWord(uint32_t block, uint32_t index, uint32_t& value) {
    if (unreachable_) {
        printf("open(/dev/mem) failed.");
        return false;
    }
    std::function<void(uint32_t, uint32_t)> hook;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // An empty failing_word_ equals no pair, so without one set no read fails here.
        if (failing_word_ == std::make_pair(block, index)) {
            return false;
        }
        // Copied so it can run unlocked; the hook may then call Poke() on this object without a
        // deadlock.
        hook = read_hook_;
    }
    if (hook) {
        // Runs before the value is fetched, so a word the hook changes already shows in this read.
        hook(block, index);
    }
    const std::optional<uint32_t> live = LiveValue(KindOf(block), index);
    // A live word hides whatever was stored under the same index.
    value = live ? *live : Peek(block, index);
    return true;
}

bool SimulatedFpga::WriteWord(uint32_t block, uint32_t index, uint32_t value) {
    if (unreachable_) {
        printf("open(/dev/mem) failed.");
        return false;
    }
    uint32_t old_value = 0;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Creates the block if it is new, so writes to blocks of unknown kind are kept and can be
        // read back.
        uint32_t& word = blocks_[block][index];
        // React() needs the value before the write to tell a rising bit from one that was already
        // set.
        old_value = word;
        word = value;
    }
    char entry[64];
    snprintf(entry, sizeof(entry), "fpga %08x[%u] = %08x", block, index, value);
    journal_.Record(entry);
    // Called after the lock is released, because the reactions take it again in Poke(), Tell() and
    // SwitchGroupClock().
    React(KindOf(block), block, index, old_value, value);
    // Sent for every stored write, even of an equal value, and after any event React() sent for
    // the same write.
    Tell(Event::kRegisterWritten);
    return true;
}

void SimulatedFpga::React(Block kind, uint32_t block, uint32_t index, uint32_t old_value, uint32_t value) {
    switch (kind) {
        case Block::Exposure:
            if (index == 0 && Rose(old_value, value, 1u)) {
                ++camera_resets_;
            } else if (index == 10 && Rose(old_value, value, 1u)) {
                Poke(block, 8, 0);  // trigger-lost status cleared
            }
            break;
        case Block::Trigger:
            if (index == 1 && Rose(old_value, value, 1u << 3)) {
                ++software_triggers_;
                // Each rising edge is counted, but the trigger is passed on only if bit 6 is set
                // in the same written value.
                if ((value & (1u << 6)) != 0) {
                    Tell(Event::kSoftwareTrigger);
                }
            } else if (index == 10 && ((old_value ^ value) & kMasterStateBit) != 0) {
                // Both edges matter here, unlike the rising-edge actions: setting the bit joins
                // the group clock, clearing it leaves.
                SwitchGroupClock((value & kMasterStateBit) != 0);
            }
            break;
        case Block::Output:
            // The word index is also the output channel, and the bound keeps it within the two
            // counters used.
            if (index <= 1 && Rose(old_value, value, 1u << 25)) {
                ++output_pulses_[index];
            }
            break;
        case Block::ImageFilter:
            if (index == 2 && Rose(old_value, value, 1u)) {
                // Set to 0 before the event goes out, so the observer finds the new numbering in
                // place.
                frame_number_ = 0;
                Tell(Event::kFrameIdReset);
            }
            break;
        case Block::CallbackLost:
            if (index == 2 && Rose(old_value, value, 1u)) {
                Poke(block, 3, 0);
            }
            break;
        default:
            break;
    }
}

uint32_t SimulatedFpga::Peek(uint32_t block, uint32_t index) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto entry = blocks_.find(block);
    // find() leaves the map as it is: looking at an untouched block gives 0 and creates nothing.
    if (entry == blocks_.end() || index >= fpga::kWordsPerBlock) {
        return 0;
    }
    return entry->second[index];
}

// Changes the stored word alone, with no journal entry, reaction or event, which lets React() use
// it without setting off another round.
void SimulatedFpga::Poke(uint32_t block, uint32_t index, uint32_t value) {
    std::lock_guard<std::mutex> guard(mutex_);
    blocks_[block][index] = value;
}

void SimulatedFpga::FailReadsOf(std::optional<std::pair<uint32_t, uint32_t>> word) {
    std::lock_guard<std::mutex> guard(mutex_);
    failing_word_ = word;
}

void SimulatedFpga::SetReadHook(std::function<void(uint32_t, uint32_t)> hook) {
    std::lock_guard<std::mutex> guard(mutex_);
    read_hook_ = std::move(hook);
}

void SimulatedFpga::FreezeTimer(std::optional<uint64_t> ticks) {
    std::lock_guard<std::mutex> guard(mutex_);
    // The origin stays as it was, so once released the timer jumps to where the clock has got to
    // and does not go on from the frozen value. The encoder count, worked out from it, follows.
    frozen_timer_ = ticks;
}

void SimulatedFpga::SetEventObserver(std::function<void(Event, uint64_t)> observer) {
    std::lock_guard<std::mutex> guard(mutex_);
    observer_ = std::move(observer);
}

void SimulatedFpga::Tell(Event event) {
    std::function<void(Event, uint64_t)> observer;
    uint64_t ticks = 0;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Copied with the ticks under one lock and called after it, on the writing thread, so the
        // observer may read this object and WriteWord() returns only when it is done.
        observer = observer_;
        ticks = TimerTicksLocked();
    }
    if (observer) {
        observer(event, ticks);
    }
}

void SimulatedFpga::SetConveyorSpeed(int64_t counts_per_second) {
    std::lock_guard<std::mutex> guard(mutex_);
    const uint64_t now = TimerTicksLocked();
    // Fixes the count so far at the old speed, so the new one must be stored last. After 2 s at
    // 1000 and 1 s at 500 the count is 2500; without a new base it would be 1500.
    encoder_base_count_ = EncoderCountAtLocked(now);
    encoder_base_ticks_ = now;
    conveyor_speed_ = counts_per_second;
}

void SimulatedFpga::SetEncoderCount(int64_t count) {
    std::lock_guard<std::mutex> guard(mutex_);
    encoder_base_count_ = count;
    // Moved along with the count, or the time since the old base would be added on top of it.
    encoder_base_ticks_ = TimerTicksLocked();
}

int64_t SimulatedFpga::ConveyorSpeed() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return conveyor_speed_;
}

uint64_t SimulatedFpga::OutputPulseCount(uint32_t channel) const {
    return channel < output_pulses_.size() ? output_pulses_[channel].load() : 0;
}

bool SimulatedFpga::DaInterruptEnabled() const {
    // The block of the chip not in use stays 0 unless written, so either one having the bit is
    // enough.
    return (Peek(FpgaRegisterZynq::kImageBase + FpgaRegister::kOutputOffset, 10) & 1u) != 0 ||
           (Peek(FpgaRegisterZynqMp::kImageBase + FpgaRegister::kOutputOffset, 10) & 1u) != 0;
}

bool SimulatedFpga::ExternalTriggerInterruptEnabled() const {
    return (Peek(FpgaRegisterZynq::kImageBase + FpgaRegister::kOutputOffset, 10) & 4u) != 0 ||
           (Peek(FpgaRegisterZynqMp::kImageBase + FpgaRegister::kOutputOffset, 10) & 4u) != 0;
}

}  // namespace QuorvaneSDK::Simulation
