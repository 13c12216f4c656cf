#pragma once

#include "Quorvane/core/IStateNotify.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane::route {

// How long the job synchronisation waits for other sensors, the master and
// the modules before it goes on without them, and how long the hub's
// handshake state lets an installed control hold up the switch. The
// handshake itself waits for the sensors without a time-out: assist sensors
// may still be booting when the main sensor is up.
class SyncWaitTimeout {
public:
    static void SetHandShake(std::chrono::milliseconds timeout);
    static void SetJobSync(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds HandShake();
    static std::chrono::milliseconds JobSync();
    // Between two offers of a phase switch that waits for a control to go.
    static std::chrono::milliseconds RetryDelay();
};

// Comes back to the waiting state when its wait has lasted too long; only the
// wait with the same owner and number is still open.
class SyncWaitTimeoutNotify : public IStateNotify {
public:
    static const std::string sync_wait_timeout_notify_;

    SyncWaitTimeoutNotify(std::string waitOwner, std::uint64_t waitNumber)
        : IStateNotify(sync_wait_timeout_notify_), owner(std::move(waitOwner)), wait_id(waitNumber) {}
    std::string owner;
    std::uint64_t wait_id;
};

// The error a wait ended with: what was waited for and who never answered.
// Sent to the hub's state; it is logged when it is made.
class SyncWaitErrorNotify : public IStateNotify {
public:
    static const std::string sync_wait_error_notify_;

    SyncWaitErrorNotify(std::string waitStage, std::vector<std::string> silent)
        : IStateNotify(sync_wait_error_notify_), stage(std::move(waitStage)), missing(std::move(silent)) {}
    std::string stage;
    std::vector<std::string> missing;
};

// One open wait of a state at a time: Arm starts it (ending any earlier one),
// the time-out notification comes to the hub's state (mask 0) or to the
// workers of the mask, and IsOwnTimeout tells whether it ends the open wait.
class SyncWait {
public:
    explicit SyncWait(std::string owner) : owner_(std::move(owner)) {}

    void Arm(std::chrono::milliseconds timeout, std::uint32_t workerMask = 0);
    void Cancel() { open_ = false; }
    bool IsOpen() const { return open_; }
    // True (and the wait closed) for the time-out of the open wait.
    bool IsOwnTimeout(const IStateNotify& notify);

private:
    std::string owner_;
    std::uint64_t wait_id_ = 0;
    bool open_ = false;
};

// Logs the error and hands it to the hub's state.
void ReportSyncWaitError(const std::string& stage, std::vector<std::string> missing);

}  // namespace Quorvane::route
