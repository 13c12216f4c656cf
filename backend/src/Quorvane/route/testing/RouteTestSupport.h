#pragma once

// Test support for the handshake and job synchronisation states: layouts,
// the modules the states read, and the texts other sensors send.

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/command/HandShakeCmds.h"
#include "Quorvane/command/MainSensorStamp.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/SyncWait.h"

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>

namespace Quorvane::testing {

// The main sensor that the tests' assist sensors belong to.
inline constexpr const char* kTestMainSensorId = "MAIN";

// A layout of this device with the assist sensors (enabled unless listed as
// disabled); an assist sensor's layout names kTestMainSensorId as its main.
inline SensorLayoutInfoType SensorLayout(bool mainSensor, const std::string& ownId,
                                         std::initializer_list<const char*> assists,
                                         std::initializer_list<const char*> disabled = {}) {
    SensorLayoutInfoType layout;
    std::get<0>(layout) = mainSensor;
    std::get<1>(layout) = ownId;
    if (!mainSensor) {
        std::get<0>(std::get<2>(layout)) = kTestMainSensorId;
    }
    for (const char* id : assists) {
        std::get<0>(std::get<3>(layout)[id]) = true;
    }
    for (const char* id : disabled) {
        std::get<3>(layout)[id] = {};
    }
    return layout;
}

// The settings (with the logic module that owns them, when asked for) and
// the command factory, with the layout of the settings file; the waits end
// after the given time.
class SyncModules {
public:
    explicit SyncModules(const SensorLayoutInfoType& layout, bool masterExists = false,
                         bool withLogicModule = false,
                         std::chrono::milliseconds waits = std::chrono::milliseconds(50))
        : with_logic_module_(withLogicModule) {
        if (withLogicModule) {
            LogicModule::StartUp();
            LogicModule::Instance().is_main_sensor_ = std::get<0>(layout);
        } else {
            APPSettingManager::StartUp();
        }
        {
            auto& settings = APPSettingManager::Instance();
            const auto lock = settings.Lock();
            settings.device_id_ = std::get<1>(layout);
            settings.sensor_layout_.main_sensor = std::get<0>(layout);
            settings.sensor_layout_.main_sensor_id = std::get<0>(std::get<2>(layout));
            settings.sensor_layout_.master_existed = masterExists;
            for (const auto& [id, assist] : std::get<3>(layout)) {
                settings.sensor_layout_.assist_sensors[id].enable = std::get<0>(assist);
            }
        }
        setting::CoreSettingManager::StartUp();
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        route::SyncWaitTimeout::SetHandShake(waits);
        route::SyncWaitTimeout::SetJobSync(waits);
    }
    ~SyncModules() {
        route::SyncWaitTimeout::SetHandShake(std::chrono::minutes(5));
        route::SyncWaitTimeout::SetJobSync(std::chrono::minutes(1));
        command::CommandFactory::ShutDown();
        setting::CoreSettingManager::ShutDown();
        if (with_logic_module_) {
            LogicModule::ShutDown();
        } else {
            APPSettingManager::ShutDown();
        }
        command::HandShakeIdentity::Set({});
    }
    SyncModules(const SyncModules&) = delete;
    SyncModules& operator=(const SyncModules&) = delete;

private:
    bool with_logic_module_;
};

// A command of the GUID as another sensor writes it, after the filling step.
template <class T, class Fill>
std::string CommandTextOf(const std::string& guid, Fill fill) {
    auto cmd = route::MakeCommandAs<T>(guid);
    if (!cmd) {
        return {};
    }
    fill(*cmd);
    return route::CommandToText(*cmd);
}

inline std::shared_ptr<IStateNotify> ReplyOf(const std::string& text) {
    return std::make_shared<BackendRequstNotify>(std::make_shared<std::string>(text));
}

// A text published by the main sensor as the other backends receive it:
// named by the sending main sensor's logic module.
inline std::shared_ptr<IStateNotify> PublishedBy(const std::string& mainSensorId, const std::string& text) {
    return std::make_shared<BackendPublicNotify>(
        std::make_shared<std::string>(command::StampMainSensorId(text, mainSensorId)));
}

inline std::shared_ptr<IStateNotify> PublishedOf(const std::string& text) {
    return PublishedBy(kTestMainSensorId, text);
}

inline std::shared_ptr<IStateNotify> Named(const std::string& name) {
    return std::make_shared<IStateNotify>(name);
}

}  // namespace Quorvane::testing
