/*
 * Answers an accelerator's handshake and join requests by running visitors in the logic module,
 * while the requesting thread waits on a shared waiter. Post ties the two sides together: it
 * attaches the waiter, hands the visitor over and returns a function that waits for the decision.
 * The visitor then reports from PreUpdate, or reports no when it is dropped or destroyed without
 * having run.
 */
#include "Quorvane/route/job_system/AcceleratorJoinVisitors.h"

#include "Quorvane/accelerator/LogicRpcHandle.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "common/runtime/DevicePlatform.h"

#include <spdlog/spdlog.h>

namespace Quorvane {

void AcceleratorJoinWaiter::Decide(bool result) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The first decision stands. A later one must not change an answer that the waiting thread
        // may already have taken.
        if (decided_) {
            return;
        }
        decided_ = true;
        result_ = result;
    }
    changed_.notify_all();
}

std::optional<bool> AcceleratorJoinWaiter::WaitForResult(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers spurious wake-ups and a decision made before the wait began; in that
    // case the call returns at once.
    if (!changed_.wait_for(lock, timeout, [this] { return decided_; })) {
        return std::nullopt;
    }
    return result_;
}

AcceleratorJoinVisitorBase::AcceleratorJoinVisitorBase(std::string deviceId, std::string acceleratorAddress,
                                                       std::vector<std::string> dataPorts, EModuleTyp initialModule)
    : IModuleVisitor(initialModule),
      device_id_(std::move(deviceId)),
      accelerator_address_(std::move(acceleratorAddress)),
      data_ports_(std::move(dataPorts)) {}

// For a visitor that never ran, result_ still has its initial false, so this reports no. After a
// normal run it does nothing.
AcceleratorJoinVisitorBase::~AcceleratorJoinVisitorBase() { Report(); }

void AcceleratorJoinVisitorBase::Report() {
    if (reported_) {
        return;
    }
    // Set even when there is no waiter, so a waiter attached after this point gets no answer from
    // the visitor.
    reported_ = true;
    if (waiter_) {
        waiter_->Decide(result_);
    }
}

void AcceleratorTryHandShakeVistor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Logic) {
        return;
    }
    auto& settings = utility::Module<APPSettingManager>::Instance();
    {
        auto lock = settings.Lock();
        const auto& layout = settings.sensor_layout_;
        // The ports themselves may change between sessions; their number may not.
        result_ = layout.accelerator_joined && device_id_ == settings.device_id_ &&
                  accelerator_address_ == layout.accelerator_ip &&
                  data_ports_.size() == layout.accelerator_data_ports.size();
    }
    Report();
}

IsAcceleratorJoinVistor::IsAcceleratorJoinVistor(bool joined, std::string deviceId, std::string acceleratorAddress,
                                                 std::vector<std::string> dataPorts, EModuleTyp initialModule)
    : AcceleratorJoinVisitorBase(std::move(deviceId), std::move(acceleratorAddress), std::move(dataPorts),
                                 initialModule),
      joined_(joined) {}

// The device is checked before anything is written, so a request for another device leaves
// settings and network as they were. Leaving takes the same path as joining: address and ports are
// stored either way, and just the flag differs.
void IsAcceleratorJoinVistor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Logic) {
        return;
    }
    auto& settings = utility::Module<APPSettingManager>::Instance();
    auto& logic = utility::Module<LogicModule>::Instance();
    {
        auto lock = settings.Lock();
        if (device_id_ != settings.device_id_) {
            spdlog::warn("accelerator {} asked to join device {}, which is not this one", accelerator_address_,
                         device_id_);
            result_ = false;
            Report();
            return;
        }
        auto& layout = settings.sensor_layout_;
        layout.accelerator_joined = joined_;
        layout.accelerator_ip = accelerator_address_;
        layout.sensor_ip = settings.interface_address_;
        layout.accelerator_data_ports = data_ports_;
        if (!settings.SaveAppSetting()) {
            spdlog::error("accelerator join: the settings could not be saved");
        }
    }
    // Runs after the settings lock is released, so other users of the settings do not wait for the
    // disk. A failed save or sync is logged and does not change the answer.
    if (platform::DevicePlatform::RunSystemCommand("sync", "accelerator join saved") != 0) {
        spdlog::warn("accelerator join: \"sync\" failed after the settings were saved");
    }
    logic.UninitNet();
    logic.UpdateBoardMessage();
    // Reported last, so whoever receives the yes can rely on the network having been closed
    // already.
    result_ = true;
    Report();
}

namespace {

AcceleratorJoinRequests::Wait Post(const JoinVisitorPost& post,
                                   std::shared_ptr<AcceleratorJoinVisitorBase> visitor) {
    auto waiter = std::make_shared<AcceleratorJoinWaiter>();
    // Must come before the visitor is handed over, since it may run or be dropped at once, on
    // another thread.
    visitor->SetWaiter(waiter);
    if (post) {
        post(std::move(visitor));
    } else {
        route::PostVisitor(std::move(visitor));
    }
    // Captures the waiter but not the visitor. Holding the visitor here would keep a dropped one
    // alive, and its destructor could not report no before the time-out.
    return [waiter](std::chrono::milliseconds timeout) { return waiter->WaitForResult(timeout); };
}

}  // namespace

// Both request functions keep their own copy of post, so anything it refers to must live until the
// requests are replaced.
void InstallAcceleratorJoinRequests(JoinVisitorPost post) {
    AcceleratorJoinRequests requests;
    requests.try_hand_shake = [post](const std::string& deviceId, const std::string& address,
                                     const AcceleratorJoinRequests::Ports& ports) {
        return Post(post, std::make_shared<AcceleratorTryHandShakeVistor>(deviceId, address, ports,
                                                                          EModuleTyp_Logic));
    };
    requests.modify_joined = [post](bool joined, const std::string& deviceId, const std::string& address,
                                    const AcceleratorJoinRequests::Ports& ports) {
        return Post(post, std::make_shared<IsAcceleratorJoinVistor>(joined, deviceId, address, ports,
                                                                    EModuleTyp_Logic));
    };
    LogicRpcHandle::SetJoinRequests(std::move(requests));
}

}  // namespace Quorvane
