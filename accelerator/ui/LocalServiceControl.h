#pragma once

// The local accelerator service as the manager drives it: the operations the
// three service buttons and the status bar's indicator need. Every operation
// reports a failure by throwing ServiceError.

#include <chrono>
#include <stdexcept>
#include <string>

namespace Quorvane::ui {

struct ServiceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ServiceTimings {
    // A start waits this long while the service is starting.
    std::chrono::milliseconds start_wait{30000};
    // How long a stop, or a run with the flag 0 or 1, is watched.
    std::chrono::milliseconds watch{10000};
    std::chrono::milliseconds start_poll{250};
    std::chrono::milliseconds watch_step{100};
};

class LocalServiceControl {
public:
    virtual ~LocalServiceControl() = default;

    virtual bool IsRegistered() = 0;
    virtual bool IsRunning() = 0;
    virtual bool IsStopped() = 0;
    // Returns once the service runs; throws when it is not running after
    // the start wait.
    virtual void Start() = 0;
    // Sends the stop request only.
    virtual void Stop() = 0;
    virtual void Register(const std::string& program, const std::string& displayName) = 0;
    virtual void Unregister() = 0;
    virtual void SetAutomaticStart() = 0;
    // "InstallFlag" that the service reads at its next start.
    virtual void WriteInstallFlag(int value) = 0;
};

}  // namespace Quorvane::ui
