#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/core/IStateNotify.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Quorvane {

// Finish notification of an SDK visitor: its name says which visitor, the
// code how it ended (0 done, 1 refused or not carried out).
class SdkVisitorFinishNotify : public IStateNotify {
public:
    SdkVisitorFinishNotify(const std::string& name, std::uint16_t code)
        : IStateNotify(name), result_code_(code) {}
    std::uint16_t result_code_;
};

// The common shape of the visitors that carry out SDK client requests in the
// worker modules. Each posts exactly one finish notification: when its last
// step ends, when a step refuses the request or throws, and when the hub
// drops it on its way, so the waiting control always gets an answer.
class SdkVisitor : public IModuleVisitor {
public:
    static constexpr std::uint16_t kDone = 0;
    static constexpr std::uint16_t kRefused = 1;

    SdkVisitor(EModuleTyp initialModule, std::string notifyName)
        : IModuleVisitor(initialModule), notify_name_(std::move(notifyName)) {}

    void PreUpdate() final;
    void FixedUpdate() final {}
    void PostUpdate() final {}
    EModuleTyp GetNexVekModule() final;
    void OnDropped() final;

    bool Finished() const { return finished_; }
    const std::string& NotifyName() const { return notify_name_; }

    // Where the notification goes: 0 the hub's route state, else the worker
    // modules in the mask.
    std::uint32_t notify_module_mask_ = 0;
    std::uint16_t result_code_ = kDone;

protected:
    // The work of one module; calls Finish once the request is done or refused.
    virtual void Step(EModuleTyp module) = 0;
    // The module after this one while not finished.
    virtual EModuleTyp NextModule(EModuleTyp module) const = 0;
    void Finish(std::uint16_t code);
    // The route core, reconstruction, point-cloud generation: the module after this one.
    static EModuleTyp NextOnCoreReconstructionPointCloudRoute(EModuleTyp module) {
        switch (module) {
            case EModuleTyp_Core:
                return EModuleTyp_ReConstruction;
            case EModuleTyp_ReConstruction:
                return EModuleTyp_PointCloudGen;
            default:
                return EModuleTyp_None;
        }
    }
    // Ends the route without a notification: another party reports the end.
    void EndWithoutNotice() { finished_ = true; }
    // Hands the notification to the hub; nothing is sent while there is none.
    virtual void Post(std::uint32_t mask, const std::shared_ptr<IStateNotify>& notify);
    // The notification that reports the end; a visitor run for a control
    // reports under the control's GUID instead.
    virtual std::shared_ptr<IStateNotify> FinishNotify(std::uint16_t code) const;
    // The frame-rate limit of the core, logic, reconstruction, synchronisation
    // and point-cloud modules for a frame rate in use: its ceiling plus 2, at
    // least 30. False (nothing sent) for a NaN, a negative rate or one beyond
    // 32 bits.
    bool NotifyModulesFrameRate(double frameRateInUse);

private:
    std::string notify_name_;
    bool finished_ = false;
};

namespace sdk_visitor {

// After a visitor changed a scan setting of the core settings: the current
// job's model of that setting reads it back, the callbacks under the GUID
// run, the project counts as unsaved, and the models of the model's update
// list read back as well. Without a current job or model only the callbacks
// run and the project is marked. Runs in the core module.
void RefreshSettings(const std::string& modelGuid);
// The same with a step of the caller's run right after the callbacks, before
// the project is marked and the listed models read back.
void RefreshSettings(const std::string& modelGuid, const std::function<void()>& afterCallbacks);

}  // namespace sdk_visitor
}  // namespace Quorvane
