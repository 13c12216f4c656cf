#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/ForwardedSettingControl.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/route/control/SettingWalkVisitor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Quorvane {

class ReConstructionLightLineModule;
class PointCloudGenModule;

// An on/off scan setting reached the modules: what follows from it, or why
// it was not applied.
class ScanSwitchVekNotify : public SettingStepNotify {
public:
    ScanSwitchVekNotify(std::string name, std::string controlId)
        : SettingStepNotify(std::move(name), std::move(controlId)) {}

    // The sensor series does not allow the setting; nothing changed.
    bool refused = false;
    bool value = false;
    std::uint64_t trigger_space = 0;
    double module_fps = 0.0;
};

// Applies an on/off scan setting: core (settings and the trigger values that
// follow), reconstruction (camera), point-cloud generation; a setting may
// first be tested in the logic module. Reports to the control when done.
class ScanSwitchVekVisitor : public route::SettingWalkVisitor {
public:
    ScanSwitchVekVisitor(EModuleTyp firstModule, std::string notifyName, bool value, std::string controlId);

protected:
    // Logic module: whether the sensor series refuses the setting.
    virtual bool RefusedBySeries() { return false; }
    // Core module, under the settings lock: the value into its field.
    virtual void WriteSetting(setting::CoreSettingManager& settings) = 0;
    virtual const std::string& SettingGuid() const = 0;
    // Core module, after the setting's callbacks ran.
    virtual void FollowSetting(setting::CoreSettingManager& settings) {}
    // Reconstruction module, when this sensor drives its camera.
    virtual void ApplyToCamera(ReConstructionLightLineModule& recon) = 0;
    // Point-cloud generation: the module's flag of the setting, and what else
    // it takes before the trigger record.
    virtual bool& GenerationFlag(PointCloudGenModule& generation) = 0;
    virtual void ApplyToGeneration(PointCloudGenModule& generation) {}

    bool value_ = false;
    bool master_trigger_ = false;

private:
    void ApplyInLogic() override;
    void ApplyInCore() override;
    void ApplyInReconstruction() override;
    void ApplyInPointCloudGen() override;
    std::shared_ptr<SettingStepNotify> MakeReport() const override;
    std::string DroppedText() const override;

    std::string notify_name_;
    setting::TriggerSourceSetting trigger_record_;
    std::uint64_t trigger_space_ = 0;
    double module_fps_ = 0.0;
    bool refused_ = false;
    bool applied_in_core_ = false;
};

namespace route {

// A control switching one on/off scan setting: the visitor applies it in
// this sensor's modules, then a main sensor with assist sensors hands the
// value to them and the trigger distance to the master under a fresh
// correlation GUID and waits for all answers. A sensor that is no main sensor
// ends after its own work.
class ScanSwitchSettingControl : public ForwardedSettingControl {
public:
    explicit ScanSwitchSettingControl(SensorLayoutInfoType layout);

    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;

protected:
    // The name of the visitor's report.
    virtual const std::string& NotifyName() const = 0;
    // The forwarded assist command's text; empty when it cannot be written.
    virtual std::string AssistCommandText(bool value, double moduleFps,
                                          const std::string& correlationGuid) = 0;
    bool ForwardsSetting(const SettingStepNotify& applied) const override;

private:
    void Forward(const SettingStepNotify& step) override;
};

}  // namespace route
}  // namespace Quorvane
