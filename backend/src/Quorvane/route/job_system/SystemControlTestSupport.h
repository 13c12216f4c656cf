#pragma once

// Test support for the controls that restart the device: what the device
// was asked to do, recorded instead of done.

#include "Quorvane/core/DevicePlatform.h"
#include "Quorvane/route/job_system/SystemControlVisitors.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace Quorvane::testing {

// Waits ("wait 4000") and system commands ("sync", "reboot") in order;
// nothing is slept or run. Undone on destruction.
class RecordedDeviceSteps {
public:
    RecordedDeviceSteps() {
        platform::DevicePlatform::SetSystemCommandHandler(
            [this](const std::string& command, const std::string&) {
                Note(command);
                return 0;
            });
        RebootVekVisitor::SetDelay(
            [this](std::chrono::milliseconds delay) { Note("wait " + std::to_string(delay.count())); });
    }
    ~RecordedDeviceSteps() {
        RebootVekVisitor::SetDelay({});
        platform::DevicePlatform::ResetSystemCommandHandler();
    }
    RecordedDeviceSteps(const RecordedDeviceSteps&) = delete;
    RecordedDeviceSteps& operator=(const RecordedDeviceSteps&) = delete;

    std::vector<std::string> Steps() {
        std::lock_guard<std::mutex> lock(mutex_);
        return steps_;
    }
    void Note(std::string step) {
        std::lock_guard<std::mutex> lock(mutex_);
        steps_.push_back(std::move(step));
    }
    bool Rebooted() {
        std::lock_guard<std::mutex> lock(mutex_);
        return !steps_.empty() && steps_.back() == "reboot";
    }

private:
    std::mutex mutex_;
    std::vector<std::string> steps_;
};

}  // namespace Quorvane::testing
