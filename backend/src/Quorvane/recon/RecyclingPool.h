#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>

namespace Quorvane::utility {

// Objects handed downstream by shared ownership and taken back once every
// other holder let go, so the hot path stops allocating after its first
// laps. An object still held elsewhere is never handed out again.
template <class T, std::size_t N>
class RecyclingPool {
public:
    // An object no one else holds, or a new one when all are in use.
    std::shared_ptr<T> Acquire() {
        for (std::size_t tried = 0; tried < N; ++tried) {
            std::shared_ptr<T>& slot = slots_[next_];
            next_ = (next_ + 1) % N;
            if (!slot) {
                slot = std::make_shared<T>();
                return slot;
            }
            if (slot.use_count() == 1) {
                // Pairs with the release of the last other holder's reference.
                std::atomic_thread_fence(std::memory_order_acquire);
                return slot;
            }
        }
        return std::make_shared<T>();
    }

private:
    std::array<std::shared_ptr<T>, N> slots_{};
    std::size_t next_ = 0;
};

}  // namespace Quorvane::utility
