#include "Quorvane/route/states/LayoutInitStates.h"

#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/WatchdogTimer.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/route/control/RunningModule.h"

#include <spdlog/spdlog.h>

#include <cstdint>
#include <exception>

namespace Quorvane {
namespace {

ActorManagerModule& Hub() { return utility::Module<ActorManagerModule>::Instance(); }

}  // namespace

namespace route {

void ActorLayoutInitState::VekState() {
    // Nothing feeds the watchdog until the settings are known.
    auto& watchdog = utility::Module<WatchdogTimer>::Instance();
    watchdog.UpdateAutoKeepAlive(false);
    watchdog.UpdateTimeout(10);
    Hub().RouteMsg(std::uint32_t{EModuleTyp_Logic}, try_init_state_v);
}

void ActorLayoutInitState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    const std::string& name = notify->GetNotifyName();
    if (name == CommonNotifyName::init_logic_setting_notify_) {
        if (auto report = std::dynamic_pointer_cast<LogicModuleInitNotify>(notify)) {
            OnSettingsLoaded(*report);
        }
    } else if (name == CommonNotifyName::init_net_success_notify_) {
        OnNetworkReady();
    }
}

void ActorLayoutInitState::OnSettingsLoaded(const LogicModuleInitNotify& notify) {
    auto& watchdog = utility::Module<WatchdogTimer>::Instance();
    watchdog.KeepAlive();
    watchdog.UpdateTimeout(10);
    watchdog.UpdateKeepAliveGap(5);
    watchdog.UpdateAutoKeepAlive(true);

    settings_loaded_ = notify.settings_loaded;
    settings_usable_ = notify.settings_usable;
    const SensorLayoutInfoType& layout = notify.sensor_layout;
    accelerator_device_ = std::get<0>(std::get<4>(layout));
    accelerator_joined_ = std::get<1>(std::get<4>(layout));
    main_sensor_ = std::get<0>(layout);
    has_assist_sensors_ = !std::get<3>(layout).empty();

    Hub().RouteMsg(layout);
    // Settings that failed are replaced by the defaults on the logic actor;
    // stopping here would leave the sensor unreachable with the watchdog fed.
    if (!settings_loaded_ && !settings_usable_) {
        spdlog::critical("layout initialisation: {}; no settings describe this device, it stays unreachable",
                         notify.message);
        return;
    }
    if (!settings_loaded_) {
        spdlog::error("layout initialisation: {}; going on with the default settings", notify.message);
    }
    Hub().RouteMsg(std::uint32_t{EModuleTyp_Logic}, std::make_shared<IStateNotify>(CommonNotifyName::init_net_notify_));
}

void ActorLayoutInitState::OnNetworkReady() {
    if (!main_sensor_) {
        Hub().RouteMsg(switch_to_hand_shake_state_v);
    } else if (accelerator_device_) {
        if (has_assist_sensors_) {
            Hub().RouteMsg(switch_to_hand_shake_state_v);
        } else {
            Hub().RouteMsg(switch_to_job_sync_state_v);
        }
    } else if (accelerator_joined_) {
        Hub().RouteMsg(switch_run_time_state_v);
    } else if (has_assist_sensors_) {
        Hub().RouteMsg(switch_to_hand_shake_state_v);
    } else {
        Hub().RouteMsg(switch_to_job_sync_state_v);
    }
}

}  // namespace route

namespace logic {

std::string LayoutGroupId(const SensorLayoutInfoType& layout) {
    const std::string& mainSensorId = std::get<0>(std::get<2>(layout));
    return std::get<0>(layout) || mainSensorId.empty() ? std::get<1>(layout) : mainSensorId;
}

void ActorInitState::VekState() {
    auto notify = std::make_shared<LogicModuleInitNotify>();
    auto& logic = utility::Module<LogicModule>::Instance();
    notify->settings_loaded = logic.InitSetting();
    if (!notify->settings_loaded && route::RunningModule<FrameMemoryManager>() == nullptr) {
        // The files could not be read: the managers that depend on the
        // settings start on the defaults instead.
        spdlog::error("logic: the settings could not be loaded, starting on the default settings");
        try {
            logic.InitDefaultSetting();
        } catch (const std::exception& e) {
            spdlog::critical("logic: the default settings do not describe this device either: {}", e.what());
        }
    }
    // A camera that failed to start leaves the settings usable all the same.
    notify->settings_usable = route::RunningModule<FrameMemoryManager>() != nullptr;
    notify->sensor_layout = logic.MakeSensorLayout();
    notify->message = notify->settings_loaded ? "Logic load setting success" : "Logci module load setting failed!";
    logic.is_main_sensor_ = std::get<0>(notify->sensor_layout);
    // Set before the network starts.
    logic.group_id_ = LayoutGroupId(notify->sensor_layout);
    Hub().RouteMsg(std::static_pointer_cast<IStateNotify>(notify));
}

void ActorInitState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    if (!notify || notify->GetNotifyName() != CommonNotifyName::init_net_notify_) {
        return;
    }
    utility::Module<LogicModule>::Instance().InitNet();
    Hub().RouteMsg(std::make_shared<IStateNotify>(CommonNotifyName::init_net_success_notify_));
}

}  // namespace logic
}  // namespace Quorvane
