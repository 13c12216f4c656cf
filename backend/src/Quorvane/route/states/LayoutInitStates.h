#pragma once

#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/route/states/IActorState.h"

#include <string>

namespace Quorvane {

// The logic actor's report of its settings load, with the layout built from
// them (built whether or not loading succeeded).
class LogicModuleInitNotify : public IStateNotify {
public:
    LogicModuleInitNotify() : IStateNotify(CommonNotifyName::init_logic_setting_notify_) {}

    bool settings_loaded = false;
    // The settings' managers run, on what was read and defaults for the rest;
    // false only when not even the defaults describe this device.
    bool settings_usable = false;
    std::string message;
    SensorLayoutInfoType sensor_layout;
};

namespace route {

// Hub state of the first phase: asks the logic actor to load the settings,
// stores the layout, asks for the network and then chooses the next phase.
class ActorLayoutInitState : public IActorState {
public:
    void InitState() override {}
    void VekState() override;
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;

private:
    void OnSettingsLoaded(const LogicModuleInitNotify& notify);
    void OnNetworkReady();

    bool settings_loaded_ = false;
    bool settings_usable_ = false;
    bool has_assist_sensors_ = false;
    bool main_sensor_ = false;
    bool accelerator_device_ = false;
    bool accelerator_joined_ = false;
};

}  // namespace route

namespace logic {

// The logic module's group identifier (the transport partition and the
// announced "group_id") for a layout: the main sensor's id on an assist, so
// that it shares its main sensor's topics and services; this device's id on
// a main sensor and while no main sensor is named.
std::string LayoutGroupId(const SensorLayoutInfoType& layout);

// Logic actor's first state: loads the settings, reports them, and opens the
// network when the hub asks for it.
class ActorInitState : public IActorState {
public:
    void InitState() override {}
    void VekState() override;
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;
};

}  // namespace logic
}  // namespace Quorvane
