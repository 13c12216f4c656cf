#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace velnor {

// A bounded queue between the receiving threads and the caller. A full
// queue drops the new element and counts it; Close wakes every waiter, so a
// client can be stopped while a caller waits on it.
template <class T>
class FrameQueue {
public:
    // What the queue holds: `capacity` elements in all, or, with
    // `perProducer`, that many from each producing thread.
    explicit FrameQueue(std::size_t capacity, bool perProducer = false)
        : capacity_(capacity), per_producer_(perProducer) {}

    void Push(T value) {
        const std::thread::id producer = std::this_thread::get_id();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const std::size_t held = per_producer_ ? held_[producer] : items_.size();
            if (closed_ || held >= capacity_) {
                ++dropped_;
                return;
            }
            items_.emplace_back(producer, std::move(value));
            if (per_producer_) {
                ++held_[producer];
            }
        }
        ready_.notify_all();
    }

    // Takes up to maxCount elements, waiting for the first one: not at all
    // for a time-out of 0, without limit for a negative one (until Close),
    // else for the time-out's whole milliseconds (a time-out under 1000 us
    // waits not at all).
    std::vector<T> Take(std::int64_t timeoutMicroseconds, std::size_t maxCount) {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto ready = [this] { return closed_ || !items_.empty(); };
        if (timeoutMicroseconds < 0) {
            ready_.wait(lock, ready);
        } else if (timeoutMicroseconds >= 1000) {
            ready_.wait_for(lock, std::chrono::milliseconds(timeoutMicroseconds / 1000), ready);
        }
        std::vector<T> taken;
        while (!items_.empty() && taken.size() < maxCount) {
            auto& [producer, value] = items_.front();
            if (per_producer_) {
                const auto held = held_.find(producer);
                if (held != held_.end() && --held->second == 0) {
                    held_.erase(held);
                }
            }
            taken.push_back(std::move(value));
            items_.pop_front();
        }
        return taken;
    }

    void Close() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
            items_.clear();
            held_.clear();
        }
        ready_.notify_all();
    }

    std::uint64_t Dropped() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return dropped_;
    }

private:
    mutable std::mutex mutex_;  // guards items_, held_, closed_ and dropped_
    std::condition_variable ready_;
    std::deque<std::pair<std::thread::id, T>> items_;
    // Elements held per producing thread, with `per_producer_`.
    std::map<std::thread::id, std::size_t> held_;
    const std::size_t capacity_;
    const bool per_producer_;
    bool closed_ = false;
    std::uint64_t dropped_ = 0;
};

}  // namespace velnor
