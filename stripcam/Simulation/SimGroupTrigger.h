#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace QuorvaneSDK::Simulation {

// The trigger line of a synchronised group of simulated heads on one machine
// (in tests, one network namespace): the head that triggers the group by its
// own timer says so on a loopback multicast group, and the group's heads that
// wait for the group's trigger take their frames on the same grid of the
// shared timer. A real group shares the line by wire; separate processes
// share this one.
struct GroupTrigger {
    uint32_t group = 0;    // the master group id
    uint32_t spacing = 0;  // timer ticks between frames
};

// A trigger announcement as sent: a tag, the group and the spacing, each
// 32 bits little-endian.
inline constexpr size_t kGroupTriggerBytes = 12;
std::array<uint8_t, kGroupTriggerBytes> EncodeGroupTrigger(const GroupTrigger& trigger);
// None for anything but a whole announcement with a spacing.
std::optional<GroupTrigger> DecodeGroupTrigger(const uint8_t* data, size_t size);

// One head's end of the group's trigger line; used by its acquisition thread only.
class SimGroupTrigger {
public:
    SimGroupTrigger() = default;
    ~SimGroupTrigger();
    SimGroupTrigger(const SimGroupTrigger&) = delete;
    SimGroupTrigger& operator=(const SimGroupTrigger&) = delete;

    // Says that this head triggers the group; at most every few passes.
    void Announce(const GroupTrigger& trigger);
    // The spacing the group's triggering head announced last, when it did so
    // within `fresh`; reads whatever arrived since the last call.
    std::optional<uint32_t> Spacing(uint32_t group, std::chrono::milliseconds fresh);

private:
    using Clock = std::chrono::steady_clock;

    int send_socket_ = -1;
    int receive_socket_ = -1;
    bool receive_failed_ = false;
    Clock::time_point last_announced_{};
    std::optional<GroupTrigger> heard_;
    Clock::time_point heard_at_{};
};

}  // namespace QuorvaneSDK::Simulation
