#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlStopScanVisitor.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Quorvane {

// Stops scanning before a system control's work.
using SystemStopScanVisitor = ControlStopScanVisitor;

// Restarts the device after its answer has left: waits, runs "sync", then
// "reboot", both through the device platform. The wait goes through a
// replaceable delay so that tests record it instead of sleeping.
class RebootVekVisitor : public IModuleVisitor {
public:
    static constexpr std::chrono::milliseconds kRebootDelay{4000};

    explicit RebootVekVisitor(EModuleTyp module, std::chrono::milliseconds delay = kRebootDelay);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

    // Test hook, reset by passing an empty function: how a delay is spent
    // (blocking the calling worker by default).
    using Delay = std::function<void(std::chrono::milliseconds)>;
    static void SetDelay(Delay delay);
    // Waits, then "sync" and "reboot"; shared by the visitors that restart the device.
    // "sync" runs first unless syncFirst is false.
    static void RebootAfter(std::chrono::milliseconds delay, const std::string& reason,
                            bool syncFirst = true);
    static void Wait(std::chrono::milliseconds delay);
    // RebootAfter on a thread of its own, so the calling module keeps running
    // through the wait.
    static void RebootAfterOnOwnThread(std::chrono::milliseconds delay, const std::string& reason,
                                       bool syncFirst = true);
    // Test hook, reset by passing an empty function: how that thread is
    // started (a detached thread by default).
    using Starter = std::function<void(std::function<void()>)>;
    static void SetStarter(Starter starter);

private:
    EModuleTyp module_;
    std::chrono::milliseconds delay_;
};

}  // namespace Quorvane
