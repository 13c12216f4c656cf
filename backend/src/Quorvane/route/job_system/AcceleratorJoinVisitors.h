#pragma once

#include "Quorvane/core/IModuleVisitor.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane {

// What an accelerator-link handler waiting on its own thread shares with the
// visitor that answers it on the logic actor's thread. Both hold it, so a
// visitor never signals a waiter that is gone, and the decision is kept, so
// a decision made before the wait begins is not lost.
class AcceleratorJoinWaiter {
public:
    void Decide(bool result);
    // The visitor's result, or none when it did not decide in time.
    std::optional<bool> WaitForResult(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;  // guards decided_ and result_
    std::condition_variable changed_;
    bool decided_ = false;
    bool result_ = false;
};

// Runs once in the logic module on behalf of an accelerator and reports a
// yes or no to its waiter. A visitor that never runs (dropped, or failing
// before it decides) reports no when it goes, so the waiter does not wait
// out its time-out for nothing.
class AcceleratorJoinVisitorBase : public IModuleVisitor {
public:
    AcceleratorJoinVisitorBase(std::string deviceId, std::string acceleratorAddress, std::vector<std::string> dataPorts,
                               EModuleTyp initialModule);
    ~AcceleratorJoinVisitorBase() override;

    void SetWaiter(std::shared_ptr<AcceleratorJoinWaiter> waiter) { waiter_ = std::move(waiter); }
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override { Report(); }
    bool GetResult() const { return result_; }

protected:
    void Report();

    std::string device_id_;
    std::string accelerator_address_;
    std::vector<std::string> data_ports_;
    bool result_ = false;

private:
    std::shared_ptr<AcceleratorJoinWaiter> waiter_;
    bool reported_ = false;
};

// Whether the calling accelerator is the one this sensor head has joined.
class AcceleratorTryHandShakeVistor : public AcceleratorJoinVisitorBase {
public:
    using AcceleratorJoinVisitorBase::AcceleratorJoinVisitorBase;
    void PreUpdate() override;
};

// Records that an accelerator joined this head (or left it), saves the
// settings and closes the head's own network, which the accelerator now
// serves.
class IsAcceleratorJoinVistor : public AcceleratorJoinVisitorBase {
public:
    IsAcceleratorJoinVistor(bool joined, std::string deviceId, std::string acceleratorAddress,
                            std::vector<std::string> dataPorts, EModuleTyp initialModule);
    void PreUpdate() override;

private:
    bool joined_;
};

// Lets a sensor head's logic procedures ("TryHandShake",
// "ModifyAcceleratorJoined") post these visitors to the logic module and wait
// for their answer; the program installs it once. The visitors go through the
// hub unless a test hands them on itself.
using JoinVisitorPost = std::function<void(std::shared_ptr<IModuleVisitor>)>;
void InstallAcceleratorJoinRequests(JoinVisitorPost post = JoinVisitorPost());

}  // namespace Quorvane
