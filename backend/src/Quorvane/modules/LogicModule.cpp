#include "Quorvane/modules/LogicModule.h"

#include "Quorvane/core/Logger.h"
#include "Quorvane/core/NotificationCenter.h"
#include "Quorvane/parameter/APPSettingManager.h"

#include <spdlog/spdlog.h>

namespace Quorvane {

LogicModule::LogicModule() : PersistentRunModule(EModuleTyp_Logic) { utility::LogInfo("LogicModule::LogicModule"); }

LogicModule::~LogicModule() { utility::LogInfo("LogicModule::~LogicModule"); }

void LogicModule::OnStartUp() {
    SetFPSLimit(300);
    utility::Module<APPSettingManager>::StartUp();
    utility::LogInfo("LogicModule::OnStartUp");
}

void LogicModule::OnShutDown() {
    utility::Module<APPSettingManager>::ShutDown();
    utility::LogInfo("LogicModule::OnShutDown");
}

void LogicModule::BeginMainLoop() {
    // The notification centre lives until the process ends.
    if (!utility::Module<utility::NotificationCenter>::IsStartedUp()) {
        utility::Module<utility::NotificationCenter>::StartUp();
    }
    utility::LogInfo("LogicModule::BeginMainLoop");
}

void LogicModule::EndMainLoop() { utility::LogInfo("LogicModule::EndMainLoop"); }

void LogicModule::FixedUpdate() { PersistentRunModule::FixedUpdate(); }

bool LogicModule::InitSetting() {
    auto& settings = utility::Module<APPSettingManager>::Instance();
    if (!settings.LoadAppSetting()) {
        return false;
    }
    const SensorLayoutInfoType layout = MakeSensorLayout();
    assist_connect_state_.clear();
    for (const auto& [id, entry] : std::get<3>(layout)) {
        assist_connect_state_[id] = false;
    }
    heartbeat_enabled_ = std::get<0>(layout) ? !std::get<3>(layout).empty() : true;
    return true;
}

bool LogicModule::InitCameraSdkSetting() { return true; }

bool LogicModule::SaveSetting() { return utility::Module<APPSettingManager>::Instance().SaveAppSetting(); }

bool LogicModule::InitNet() {
    spdlog::warn("LogicModule::InitNet: the network side is not available in this build");
    return false;
}

SensorLayoutInfoType LogicModule::MakeSensorLayout() const {
    auto& settings = utility::Module<APPSettingManager>::Instance();
    auto lock = settings.Lock();
    const auto& layout = settings.sensor_layout_;
    std::map<std::string, AssistSensorEntry> assists;
    for (const auto& [id, assist] : layout.assist_sensors) {
        assists[id] = AssistSensorEntry{assist.enable, assist.row_index, assist.column_index, assist.master_id};
    }
    return SensorLayoutInfoType{layout.main_sensor,
                                settings.device_id_,
                                MainSensorEntry{layout.main_sensor_id, layout.main_sensor_row_index,
                                                layout.main_sensor_column_index, layout.main_sensor_master_id},
                                std::move(assists),
                                {settings.is_accelerator_,
                                 layout.accelerator_joined}};
}

}  // namespace Quorvane
