/*
 * Keeps the two adjustable wait times and gives a state a wait that can run out without being
 * stopped at its source. Arm sends a numbered notification with a delay, to the hub or to the
 * masked workers, and IsOwnTimeout later accepts it only if the wait is still open and both owner
 * and number match. Cancelling or re-arming therefore recalls nothing: the old notification still
 * arrives and is turned away.
 */
#include "Quorvane/route/control/SyncWait.h"

#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"

#include <spdlog/spdlog.h>

#include <atomic>

namespace Quorvane::route {
namespace {

std::atomic<std::int64_t>& HandShakeMs() {
    static std::atomic<std::int64_t> timeout{300000};
    return timeout;
}

std::atomic<std::int64_t>& JobSyncMs() {
    static std::atomic<std::int64_t> timeout{60000};
    return timeout;
}

// Gives "A, B" for the names A and B, and "-" for an empty list, so the log line still reads as a
// sentence.
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        text += text.empty() ? name : ", " + name;
    }
    return text.empty() ? std::string("-") : text;
}

}  // namespace

const std::string SyncWaitTimeoutNotify::sync_wait_timeout_notify_ = "6B0E3C52-91A4-4F7D-8E25-3D7A1C9B4E60";
const std::string SyncWaitErrorNotify::sync_wait_error_notify_ = "C84F2A17-5D3B-4E9A-A1C6-70E2B5D98F13";

void SyncWaitTimeout::SetHandShake(std::chrono::milliseconds timeout) {
    HandShakeMs() = timeout.count();
}
void SyncWaitTimeout::SetJobSync(std::chrono::milliseconds timeout) {
    JobSyncMs() = timeout.count();
}
std::chrono::milliseconds SyncWaitTimeout::HandShake() {
    return std::chrono::milliseconds(HandShakeMs().load());
}
std::chrono::milliseconds SyncWaitTimeout::JobSync() {
    return std::chrono::milliseconds(JobSyncMs().load());
}
std::chrono::milliseconds SyncWaitTimeout::RetryDelay() {
    return std::chrono::milliseconds(200);
}

// Each call takes a new number. After two calls in a row the open wait is number 2, so the
// time-out carrying 1 no longer matches and cannot end the second wait early.
void SyncWait::Arm(std::chrono::milliseconds timeout, std::uint32_t workerMask) {
    open_ = true;
    auto notify = std::make_shared<SyncWaitTimeoutNotify>(owner_, ++wait_id_);
    if (workerMask == 0) {
        NotifyHubAfter(timeout, std::move(notify));
    } else {
        NotifyWorkersAfter(timeout, workerMask, std::move(notify));
    }
}

bool SyncWait::IsOwnTimeout(const IStateNotify& notify) {
    if (notify.GetNotifyName() != SyncWaitTimeoutNotify::sync_wait_timeout_notify_) {
        return false;
    }
    const auto* timeout = dynamic_cast<const SyncWaitTimeoutNotify*>(&notify);
    if (timeout == nullptr || !open_ || timeout->owner != owner_ || timeout->wait_id != wait_id_) {
        return false;
    }
    // Closing here makes a time-out count once; a second look at the same notification returns
    // false.
    open_ = false;
    return true;
}

void ReportSyncWaitError(const std::string& stage, std::vector<std::string> missing) {
    // The names are logged before the list is moved into the notification, which leaves it
    // unusable here.
    spdlog::error("{}: no answer from {} in time, going on without", stage, Joined(missing));
    if (RunningModule<ActorManagerModule>() != nullptr) {
        NotifyHub(std::make_shared<SyncWaitErrorNotify>(stage, std::move(missing)));
    }
}

}  // namespace Quorvane::route
