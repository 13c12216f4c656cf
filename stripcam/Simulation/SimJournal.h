#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace QuorvaneSDK::Simulation {

// The ordered record of what the library did to the simulated head, so a
// test can check the order of a start-up across devices.
class SimJournal {
public:
    void Record(std::string entry) {
        std::lock_guard<std::mutex> guard(mutex_);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> Entries() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return entries_;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(mutex_);
        entries_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;  // guarded by mutex_
};

}  // namespace QuorvaneSDK::Simulation
