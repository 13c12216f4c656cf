#pragma once

#include <atomic>
#include <cstdint>

namespace Quorvane {

// The batch module's "a batch is on its way" mark. The module raises it for
// one cycle; the cycle's visitor lowers it when its batch is sent, when it is
// dropped on its way and at the latest when it is destroyed, from whichever
// thread that happens on. A cycle that the module gave up on (time-out) can
// no longer lower the mark of a later cycle.
class BatchInFlight {
public:
    // Marks a new cycle in flight and returns its number (never 0). Only the
    // batch worker's thread raises.
    std::uint64_t Raise() {
        ++last_cycle_;
        if (last_cycle_ == 0) {
            ++last_cycle_;
        }
        current_.store(last_cycle_);
        return last_cycle_;
    }
    // Lowers the mark when cycle is the one in flight; true when it did.
    bool Release(std::uint64_t cycle) {
        std::uint64_t expected = cycle;
        return cycle != 0 && current_.compare_exchange_strong(expected, 0);
    }
    void ReleaseAny() { current_.store(0); }
    bool IsRaised() const { return current_.load() != 0; }

private:
    std::atomic<std::uint64_t> current_{0};
    std::uint64_t last_cycle_ = 0;
};

}  // namespace Quorvane
