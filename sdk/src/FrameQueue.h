#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace velnor {

// A bounded queue between the receiving threads and the caller. A full
// queue drops the new element and counts it; Close wakes every waiter, so a
// client can be stopped while a caller waits on it.
template <class T>
class FrameQueue {
public:
    explicit FrameQueue(std::size_t capacity) : capacity_(capacity) {}

    void Push(T value) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (closed_ || items_.size() >= capacity_) {
                ++dropped_;
                return;
            }
            items_.push_back(std::move(value));
        }
        ready_.notify_all();
    }

    // Takes up to maxCount elements, waiting for the first one: not at all
    // for a time-out of 0, without limit for a negative one (until Close),
    // else for that many microseconds.
    std::vector<T> Take(std::int64_t timeoutMicroseconds, std::size_t maxCount) {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto ready = [this] { return closed_ || !items_.empty(); };
        if (timeoutMicroseconds < 0) {
            ready_.wait(lock, ready);
        } else if (timeoutMicroseconds > 0) {
            ready_.wait_for(lock, std::chrono::microseconds(timeoutMicroseconds), ready);
        }
        std::vector<T> taken;
        while (!items_.empty() && taken.size() < maxCount) {
            taken.push_back(std::move(items_.front()));
            items_.pop_front();
        }
        return taken;
    }

    // Keeps the newest elements: the oldest one makes room for the new one.
    void PushReplacingOldest(T value) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (closed_) {
                return;
            }
            if (items_.size() >= capacity_) {
                items_.pop_front();
                ++dropped_;
            }
            items_.push_back(std::move(value));
        }
        ready_.notify_all();
    }

    void Close() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
            items_.clear();
        }
        ready_.notify_all();
    }

    std::uint64_t Dropped() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return dropped_;
    }

private:
    mutable std::mutex mutex_;  // guards items_, closed_ and dropped_
    std::condition_variable ready_;
    std::deque<T> items_;
    const std::size_t capacity_;
    bool closed_ = false;
    std::uint64_t dropped_ = 0;
};

}  // namespace velnor
