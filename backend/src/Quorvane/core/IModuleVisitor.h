#pragma once

#include <cstdint>

namespace Quorvane {

// Run modules by one bit each, so that sets of modules can be given as a mask.
enum EModuleTyp : std::uint32_t {
    EModuleTyp_None = 0,
    EModuleTyp_Core = 1,
    EModuleTyp_Logic = 2,
    EModuleTyp_ReConstruction = 4,
    EModuleTyp_MultiSensorSync = 8,
    EModuleTyp_PointCloudGen = 16,
    EModuleTyp_BatchCmd = 32,
};

// Unit of work that runs its three phases inside a run module's frame and
// then names the next module of its route (0 ends the route).
class IModuleVisitor {
public:
    explicit IModuleVisitor(EModuleTyp initialModule) : init_module_(initialModule) {}
    virtual ~IModuleVisitor() = default;

    virtual void EntranceModule(EModuleTyp module) { cur_module_ = module; }
    virtual void PreUpdate() = 0;
    virtual void FixedUpdate() = 0;
    virtual void PostUpdate() = 0;
    virtual EModuleTyp GetNexVekModule() = 0;
    virtual EModuleTyp& GetInitVekModule() { return init_module_; }
    // Called when the visitor is dropped before its route ended (a full
    // queue, a module without a worker), so a visitor that someone waits for
    // can report the failure instead of leaving the waiter hanging.
    virtual void OnDropped() {}

protected:
    EModuleTyp init_module_;
    EModuleTyp cur_module_ = EModuleTyp_None;
};

}  // namespace Quorvane
