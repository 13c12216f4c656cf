#include "Quorvane/sdk_server/SdkServerSettingGlobalVekVisitor.h"

#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/sdk_server/SDKServerManager.h"

#include <spdlog/spdlog.h>

namespace Quorvane {

const std::string SdkServerSettingVekNoteify::sdk_server_setting_notify_name_ =
    "1550B9B7-75A6-4EB4-B8DC-84F04877CE56";

namespace {

template <class M>
bool Running() {
    return utility::Module<M>::IsStartedUp() && !utility::Module<M>::IsDestroyed();
}

// The switches of the running manager and the ports in effect: those the
// servers listen on, or the configured ones while no server runs.
SdkServerSettingValues InEffect() {
    SdkServerSettingValues values;
    {
        auto& settings = utility::Module<APPSettingManager>::Instance();
        const auto lock = settings.Lock();
        values.control_port = settings.sdk_control_server_port_;
        values.data_port = settings.sdk_data_server_port_;
        values.notify_port = settings.sdk_notify_server_port_;
    }
    if (Running<SDKServerManager>()) {
        const auto& manager = SDKServerManager::Instance();
        const SdkServerPorts listening = manager.ListeningPorts();
        values.server_enable = true;
        values.measure_data_enable = manager.GetOptions().measure_data_enable;
        values.scan_data_enable = manager.GetOptions().scan_data_enable;
        values.control_port = listening.control;
        values.data_port = listening.data;
        values.notify_port = listening.notify;
    }
    return values;
}

DataServer::ServerDataType DataTypeOfScanModel(std::int32_t scanModel) {
    switch (scanModel) {
        case 0:
            return DataServer::Image;
        case 1:
            return DataServer::Profile;
        case 2:
            return DataServer::PointCloud;
        default:
            return DataServer::None;
    }
}

}  // namespace

SdkServerSettingGlobalVekVisitor::SdkServerSettingGlobalVekVisitor(const SdkServerSettingValues& requested)
    : IModuleVisitor(EModuleTyp_Core), requested_(requested) {}

void SdkServerSettingGlobalVekVisitor::PreUpdate() {
    try {
        if (cur_module_ == EModuleTyp_Core) {
            ApplyInCore();
        } else if (cur_module_ == EModuleTyp_Logic) {
            Report();
        }
    } catch (const std::exception& e) {
        spdlog::error("SDK server settings not applied: {}", e.what());
        Report();
    }
}

EModuleTyp SdkServerSettingGlobalVekVisitor::GetNexVekModule() {
    if (cur_module_ == EModuleTyp_Core && !reported_) {
        return EModuleTyp_Logic;
    }
    if (!reported_) {
        Report();
    }
    return EModuleTyp_None;
}

void SdkServerSettingGlobalVekVisitor::OnDropped() {
    if (!reported_) {
        Report();
    }
}

void SdkServerSettingGlobalVekVisitor::ApplyInCore() {
    const SdkServerPorts ports{requested_.control_port, requested_.data_port, requested_.notify_port};
    if (!SDKServerManager::ValidPorts(ports)) {
        spdlog::error("SDK server settings refused: ports control {}, data {}, notify {}", ports.control,
                      ports.data, ports.notify);
        return;
    }
    {
        // Set before the servers are made, so they listen on the new ports.
        auto& settings = utility::Module<APPSettingManager>::Instance();
        const auto lock = settings.Lock();
        settings.sdk_control_server_port_ = ports.control;
        settings.sdk_data_server_port_ = ports.data;
        settings.sdk_notify_server_port_ = ports.notify;
    }
    std::int32_t scanModel = 1;
    {
        auto& core = utility::Module<setting::CoreSettingManager>::Instance();
        const auto lock = core.Lock();
        scanModel = core.ScanModel;
    }
    SDKServerManager::SetServerState(requested_.server_enable, requested_.scan_data_enable,
                                     requested_.measure_data_enable, DataTypeOfScanModel(scanModel));
}

void SdkServerSettingGlobalVekVisitor::Report() {
    if (reported_) {
        return;
    }
    reported_ = true;
    try {
        applied_ = InEffect();
    } catch (const std::exception& e) {
        spdlog::error("SDK server settings in effect unknown: {}", e.what());
    }
    Post(std::make_shared<SdkServerSettingVekNoteify>(applied_));
}

void SdkServerSettingGlobalVekVisitor::Post(const std::shared_ptr<IStateNotify>& notify) {
    if (Running<ActorManagerModule>()) {
        ActorManagerModule::Instance().RouteMsg(StateNotifySharePtr(notify));
    }
}

}  // namespace Quorvane
