/*
 * Carries one settings request through two modules: the core module applies it, the logic module
 * reads back what is in effect and posts the answer. PreUpdate does the work of the current module
 * and GetNexVekModule picks the next, so both rely on cur_module_. The members failure_,
 * applied_in_core_ and reported_ carry the outcome along the route, and reported_ limits the
 * answer to one. A refusal of the ports still travels on to the logic module, whereas an exception
 * is answered where it happens and ends the route.
 */
#include "Quorvane/sdk_server/SdkServerSettingGlobalVekVisitor.h"

#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/sdk_server/SDKServerManager.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace Quorvane {

const std::string SdkServerSettingVekNoteify::sdk_server_setting_notify_name_ =
    "1550B9B7-75A6-4EB4-B8DC-84F04877CE56";

namespace {

template <class M>
bool Running() {
    // The project, the server manager and the hub may be absent, so their Instance() is taken here
    // only after this test.
    return utility::Module<M>::IsStartedUp() && !utility::Module<M>::IsDestroyed();
}

// The switches of the running manager and the ports in effect: those the
// servers listen on, or the configured ones while no server runs; the data
// switches then are those the project keeps for the next start.
SdkServerSettingValues InEffect() {
    SdkServerSettingValues values;
    // Read first so that a running server manager can overwrite both data switches below;
    // server_enable stays false unless that manager runs, whatever the project says.
    if (Running<project::AppProject>()) {
        const auto& project = project::AppProject::Instance();
        values.measure_data_enable = project.enable_measure_block_data;
        values.scan_data_enable = project.enable_scan_data;
    }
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

// A value outside 0 to 2, such as 3 or -1, does not fail but gives None.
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

SdkServerSettingGlobalVekVisitor::SdkServerSettingGlobalVekVisitor(const SdkServerSettingValues& requested,
                                                                   std::string controlId)
    : IModuleVisitor(EModuleTyp_Core), requested_(requested), control_id_(std::move(controlId)) {}

void SdkServerSettingGlobalVekVisitor::PreUpdate() {
    try {
        if (cur_module_ == EModuleTyp_Core) {
            ApplyInCore();
        } else if (cur_module_ == EModuleTyp_Logic) {
            Report();
        }
    } catch (const std::exception& e) {
        spdlog::error("SDK server settings not applied: {}", e.what());
        if (failure_.empty()) {
            failure_ = std::string("the SDK server settings could not be applied: ") + e.what();
        }
        // Answering here sets reported_, so GetNexVekModule ends the route in this module. When
        // the exception came out of Report itself, the flag is already set and this call returns
        // at once.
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
    // Past the core module the request is applied; only the report is left.
    if (!applied_in_core_ && failure_.empty()) {
        failure_ = "the SDK server settings did not reach the core module; nothing changed";
    }
    if (!reported_) {
        Report();
    }
}

void SdkServerSettingGlobalVekVisitor::ApplyInCore() {
    // Filled by position: control, data, notify, which is the reverse of the order in
    // SdkServerSettingValues.
    const SdkServerPorts ports{requested_.control_port, requested_.data_port, requested_.notify_port};
    // Checked before anything is written. By the rule in the message a data port of 3 is refused,
    // as 3 - 3 is 0, and 4 is the lowest that passes.
    if (!SDKServerManager::ValidPorts(ports)) {
        spdlog::error("SDK server settings refused: ports control {}, data {}, notify {}", ports.control,
                      ports.data, ports.notify);
        failure_ = fmt::format(
            "SDK server ports control {}, data {}, notify {} refused: each must be 1-65535, the data port "
            "minus 3 as well; nothing changed",
            ports.control, ports.data, ports.notify);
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
        // Copied under the lock and used after it, so SetServerState runs without the core
        // settings locked.
        const auto lock = core.Lock();
        scanModel = core.ScanModel;
    }
    // The scan switch goes before the measure switch; swapped, the two bools would still compile.
    SDKServerManager::SetServerState(requested_.server_enable, requested_.scan_data_enable,
                                     requested_.measure_data_enable, DataTypeOfScanModel(scanModel));
    // Set once SetServerState has returned, so an exception from it still counts as not applied.
    applied_in_core_ = true;
    StoreInProject();
}

// The capture loop starts the servers from the project, so the request lasts
// once the project is saved.
void SdkServerSettingGlobalVekVisitor::StoreInProject() const {
    // A missing project is no failure: failure_ stays empty and the answer reports the running
    // values.
    if (!Running<project::AppProject>()) {
        spdlog::warn("SDK server settings applied but not kept: no project is open");
        return;
    }
    auto& project = project::AppProject::Instance();
    project.enable_sdk_server = requested_.server_enable;
    project.enable_measure_block_data = requested_.measure_data_enable;
    project.enable_scan_data = requested_.scan_data_enable;
    project.sdk_server_ctrl_port = requested_.control_port;
    project.sdk_server_data_port = requested_.data_port;
    project.sdk_server_notify_port = requested_.notify_port;
    project.is_save_job = false;
}

void SdkServerSettingGlobalVekVisitor::Report() {
    if (reported_) {
        return;
    }
    // Set before the steps that can throw, so a failing Post cannot lead to a second notification.
    reported_ = true;
    try {
        // If this throws, applied_ keeps its earlier values and the notification still goes out
        // with the reason.
        applied_ = InEffect();
    } catch (const std::exception& e) {
        spdlog::error("SDK server settings in effect unknown: {}", e.what());
        if (failure_.empty()) {
            failure_ = std::string("the SDK server settings in effect cannot be read: ") + e.what();
        }
    }
    Post(std::make_shared<SdkServerSettingVekNoteify>(applied_, control_id_, failure_));
}

void SdkServerSettingGlobalVekVisitor::Post(const std::shared_ptr<IStateNotify>& notify) {
    // Without a running hub the notification is discarded, and reported_ stays set.
    if (Running<ActorManagerModule>()) {
        ActorManagerModule::Instance().RouteMsg(StateNotifySharePtr(notify));
    }
}

}  // namespace Quorvane
