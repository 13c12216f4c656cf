#pragma once

#include "common/utility/Module.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Quorvane {

// Feeds the hardware watchdog while the backend is healthy and counts short
// runs in the abnormal-exit record: every start adds one, a run that lasts
// long enough deletes the record, and after eleven short runs in a row the
// next start leaves the watchdog unarmed so a crashing backend cannot keep
// the sensor in a restart loop. A device that cannot be opened is reported
// once; no request reaches it during that run.
class WatchdogTimer : public utility::Module<WatchdogTimer> {
public:
    // Device path of the record; the owner resolves it below the device root.
    static constexpr const char* kAbnormalExitRecordPath = "/data/AbnormalExitRecord.dat";

    explicit WatchdogTimer(std::string recordPath);
    ~WatchdogTimer() override;

    void KeepAlive();
    void UpdateTimeout(std::int32_t seconds);
    // Only the low 16 bits are kept; takes effect after the current pause.
    void UpdateKeepAliveGap(std::uint32_t seconds);
    void UpdateAutoKeepAlive(bool enabled);

    // Reads and rewrites the record; returns the run count (0 when the
    // record holds no number).
    std::int32_t AbnormalExitRecord();

    static bool fileExists(const std::string& path);

    std::int32_t GetTimeout() const { return timeout_; }
    std::uint16_t GetKeepAliveGap() const { return keep_alive_gap_; }
    // -1 when no device is open.
    std::int32_t GetDeviceHandle() const { return device_handle_; }
    // False in a run started unarmed: no thread feeds the device or deletes
    // the record.
    bool IsKeepAliveThreadRunning() const { return running_; }

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    void run();
    void StopThread();

    // Shared with the keep-alive thread.
    std::atomic<bool> auto_keep_alive_{true};
    std::atomic<std::int32_t> timeout_{3};
    std::atomic<std::uint16_t> keep_alive_gap_{1};
    std::atomic<std::uint16_t> uptime_ticks_{1};
    const std::string record_path_;
    std::atomic<bool> running_{false};
    std::thread keep_alive_thread_;
    std::atomic<std::int32_t> device_handle_{-1};
    // Written before the keep-alive thread starts: false on a platform
    // without a watchdog, where no request is made at all.
    bool platform_has_device_ = false;
    // Guards the pause of the keep-alive thread so shut-down can end it.
    std::mutex pause_mutex_;
    std::condition_variable pause_changed_;
};

}  // namespace Quorvane
