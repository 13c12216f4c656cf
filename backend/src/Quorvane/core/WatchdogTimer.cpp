#include "Quorvane/core/WatchdogTimer.h"

#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"

#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <linux/watchdog.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

namespace Quorvane {
namespace {

// Runs above this many starts in a row leave the device unarmed.
constexpr std::int64_t kMaxArmedRuns = 11;
// A run that lasts longer than this many seconds is a healthy one.
constexpr std::uint32_t kHealthyRunSeconds = 35;

}  // namespace

WatchdogTimer::WatchdogTimer(std::string recordPath) : record_path_(std::move(recordPath)) {}

WatchdogTimer::~WatchdogTimer() {
    // Normally joined by OnShutDown already; a joinable thread here would
    // end the process.
    StopThread();
    // The device stays open on purpose: closing it may stop the hardware
    // watchdog on drivers without magic close.
}

void WatchdogTimer::KeepAlive() {
    const int handle = device_handle_;
    if (handle == -1) {
        return;
    }
    if (::ioctl(handle, WDIOC_KEEPALIVE, 0) != 0) {
        std::perror("WatchdogTimer::KeepAlive");
    }
}

void WatchdogTimer::UpdateTimeout(std::int32_t seconds) {
    timeout_ = seconds;
    const int handle = device_handle_;
    if (handle == -1) {
        return;
    }
    int value = seconds;
    if (::ioctl(handle, WDIOC_SETTIMEOUT, &value) != 0) {
        std::perror("WatchdogTimer::UpdateTimeout(std::int32_t timeout) ");
    }
}

void WatchdogTimer::UpdateKeepAliveGap(std::uint32_t seconds) {
    keep_alive_gap_ = static_cast<std::uint16_t>(seconds & 0xFFFFu);
}

void WatchdogTimer::UpdateAutoKeepAlive(bool enabled) {
    auto_keep_alive_ = enabled;
}

bool WatchdogTimer::fileExists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

std::int32_t WatchdogTimer::AbnormalExitRecord() {
    std::int64_t count = 1;
    if (fileExists(record_path_)) {
        std::ifstream record(record_path_);
        std::string firstLine;
        if (record && std::getline(record, firstLine)) {
            std::istringstream line(firstLine);
            std::int32_t previous = 0;
            // A number too large for the record's type counts as no number.
            count = (line >> previous) ? std::int64_t{previous} + 1 : 0;
        }
    }
    if (count != 0) {
        const std::int64_t written = count > kMaxArmedRuns ? 1 : count;
        // Written atomically and synced, so a power cut leaves the old count
        // or the new one, never a torn file. A record that cannot be written
        // still gives its count.
        utility::filesystem::WriteFileAtomically(record_path_, std::to_string(written) + "\n");
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
}

void WatchdogTimer::OnStartUp() {
    const std::int32_t count = AbnormalExitRecord();
    if (count > kMaxArmedRuns) {
        return;
    }
    const std::string devicePath = platform::DevicePlatform::GetWatchdogDevicePath();
    if (devicePath.empty()) {
        // A PC has no watchdog: the thread runs for the record only.
        spdlog::info("no watchdog device on this platform");
        platform_has_device_ = false;
        device_handle_ = -1;
        running_ = true;
        keep_alive_thread_ = std::thread([this] { run(); });
        return;
    }
    // A device that cannot be opened leaves the failed handle: every request
    // on it fails and is printed, so the log shows the watchdog is not fed.
    platform_has_device_ = true;
    const int handle = ::open(devicePath.c_str(), O_RDWR | O_CLOEXEC);
    if (handle < 0) {
        std::perror("Quorvane::WatchdogTimer::OnStartUp() open");
    }
    device_handle_ = handle;
    int timeout = timeout_;
    if (::ioctl(handle, WDIOC_SETTIMEOUT, &timeout) != 0) {
        std::perror("Quorvane::WatchdogTimer::OnStartUp() ioctl settimeout");
    }
    running_ = true;
    keep_alive_thread_ = std::thread([this] { run(); });
}

void WatchdogTimer::OnShutDown() {
    StopThread();
}

void WatchdogTimer::StopThread() {
    {
        std::lock_guard<std::mutex> lock(pause_mutex_);
        running_ = false;
    }
    pause_changed_.notify_all();
    if (keep_alive_thread_.joinable()) {
        keep_alive_thread_.join();
    }
}

void WatchdogTimer::run() {
    // Without a device on this platform the thread still runs: it deletes the
    // record after a healthy run.
    const int handle = device_handle_;
    while (running_) {
        if (auto_keep_alive_ && platform_has_device_) {
            if (::ioctl(handle, WDIOC_KEEPALIVE, 0) != 0) {
                std::perror("Quorvane::WatchdogTimer::run");
            }
        }
        const std::uint16_t gap = keep_alive_gap_;
        if (uptime_ticks_ != 0) {
            const std::uint16_t ticks = ++uptime_ticks_;
            // The current gap applies to every round counted so far.
            if (std::uint32_t{gap} * ticks > kHealthyRunSeconds) {
                uptime_ticks_ = 0;
                std::remove(record_path_.c_str());
            }
        }
        // Shut-down ends the pause at once instead of after a whole gap.
        std::unique_lock<std::mutex> lock(pause_mutex_);
        pause_changed_.wait_for(lock, std::chrono::seconds(gap), [this] { return !running_; });
    }
}

}  // namespace Quorvane
