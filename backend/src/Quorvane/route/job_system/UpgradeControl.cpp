#include "Quorvane/route/job_system/UpgradeControl.h"

#include "Quorvane/command/SystemLayoutCmds.h"
#include "Quorvane/modules/DesktopClientRecord.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/job_system/SystemControlVisitors.h"
#include "Quorvane/route/job_system/UpgradeService.h"
#include "Quorvane/system/FileTransferServer.h"

#include <spdlog/spdlog.h>

#include <atomic>

namespace Quorvane {
namespace {

const char* const kUpgradeCmdGuid = "717A09BE-F503-4404-B99B-E58C79147277";
const char* const kUpgradeForAssistGuid = "64010AB2-5EAD-4A2C-AE93-41A9DC602B06";
constexpr std::uint8_t kOpen = 1;
constexpr std::uint8_t kClose = 2;

std::atomic<int> g_upgrade_port{route::UpgradeControl::kDefaultUpgradePort};

}  // namespace

UpgradeControlVekNotify::UpgradeControlVekNotify(std::string controlId, bool value)
    : ControlStepNotify(route::UpgradeControl::upgrade_vek_notify_name_, std::move(controlId)),
      result(value) {}

UpgradeNeedAssistVekNotify::UpgradeNeedAssistVekNotify(std::string controlId, std::int32_t value)
    : ControlStepNotify(route::UpgradeControl::upgrade_need_assist_vek_notify_, std::move(controlId)),
      action(value) {}

UpgradeNeedMasterVekNotify::UpgradeNeedMasterVekNotify(std::string controlId, std::int32_t value,
                                                       bool masterNeedUpgrade)
    : ControlStepNotify(route::UpgradeControl::upgrade_need_master_vek_notify_, std::move(controlId)),
      action(value),
      master_need_upgrade(masterNeedUpgrade) {}

UpgradeGlobalVekVisitor::UpgradeGlobalVekVisitor(std::uint8_t action, std::string deviceId,
                                                 bool hasAssistSensors, bool masterNeedUpgrade,
                                                 std::string controlId)
    : IModuleVisitor(EModuleTyp_Logic),
      action_(action),
      device_id_(std::move(deviceId)),
      has_assist_sensors_(hasAssistSensors),
      master_need_upgrade_(masterNeedUpgrade),
      control_id_(std::move(controlId)) {}

void UpgradeGlobalVekVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Logic) {
        return;
    }
    bool local = false;
    if (action_ == kOpen) {
        local = Open();
    } else if (action_ == kClose) {
        local = Close();
    }
    if (!local || !has_assist_sensors_) {
        Report(local);
        return;
    }
    reported_ = true;
    route::NotifyHub(std::make_shared<UpgradeNeedAssistVekNotify>(control_id_, action_));
    route::NotifyHub(
        std::make_shared<UpgradeNeedMasterVekNotify>(control_id_, action_, master_need_upgrade_));
}

bool UpgradeGlobalVekVisitor::Open() {
    return route::OpenUpgradeService(upgrade_core::SensorType::Main, device_id_,
                                     route::UpgradeControl::UpgradePort(), DesktopClientRecord::Address());
}

bool UpgradeGlobalVekVisitor::Close() {
    return route::CloseUpgradeService();
}

void UpgradeGlobalVekVisitor::Report(bool result) {
    reported_ = true;
    route::NotifyHub(std::make_shared<UpgradeControlVekNotify>(control_id_, result));
}

void UpgradeGlobalVekVisitor::OnDropped() {
    if (!reported_) {
        Report(false);
    }
}

SendUpgradeResultToFrontend::SendUpgradeResultToFrontend(std::string requestRunTimeGuid, bool result,
                                                         std::int32_t actionType)
    : IModuleVisitor(EModuleTyp_Core),
      request_run_time_guid_(std::move(requestRunTimeGuid)),
      result_(result),
      action_type_(actionType) {}

void SendUpgradeResultToFrontend::PostUpdate() {
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    command::UpgradeCmd reply(kUpgradeCmdGuid);
    reply.run_time_guid = request_run_time_guid_;
    reply.action_type = static_cast<std::uint8_t>(static_cast<std::uint32_t>(action_type_) & 0xFFu);
    reply.result = result_;
    const std::string text = route::CommandToText(reply);
    if (text.empty()) {
        route::SendFrontendError(reply, request_run_time_guid_, "the upgrade reply cannot be written");
        return;
    }
    route::SendToFrontend(text);
}

namespace route {

const std::string UpgradeControl::upgrade_vek_notify_name_ = "215FB1E9-54E4-4D40-9C77-3AD356077181";
const std::string UpgradeControl::upgrade_need_assist_vek_notify_ = "9C8A3FA2-CA4E-4EFC-AD74-46010FC61341";
const std::string UpgradeControl::upgrade_need_master_vek_notify_ = "BB2DC888-477C-4CF9-84C0-D3CDE712E927";

UpgradeControl::UpgradeControl(SensorLayoutInfoType layout) : RunTimeControlBase(std::move(layout)) {}

void UpgradeControl::SetUpgradePort(int port) {
    g_upgrade_port = port;
}

int UpgradeControl::UpgradePort() {
    return g_upgrade_port;
}

void UpgradeControl::VekControlLogic() {
    request_ = std::dynamic_pointer_cast<command::UpgradeCmd>(command);
    if (!request_) {
        FailControl("the request is not an upgrade command");
        return;
    }
    // The upgrade leaves scanning stopped.
    LeaveMasterStopped();
    PostVisitor(std::make_shared<SystemStopScanVisitor>(control_run_time_guid));
    AwaitOwnReport();
}

void UpgradeControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const auto* step = dynamic_cast<const ControlStepNotify*>(notify.get());
    if (step == nullptr) {
        TakeAnswer(*notify);
        return;
    }
    if (step->control_id != control_run_time_guid) {
        return;
    }
    const std::string& name = step->GetNotifyName();
    if (name == CommonNotifyName::play_trigger_vistor_vek_finish_notify_ && !local_step_posted_) {
        local_step_posted_ = true;
        action_type_ = request_->action_type;
        const std::uint8_t action =
            action_type_ == kOpen || action_type_ == kClose ? request_->action_type : 0;
        PostVisitor(std::make_shared<UpgradeGlobalVekVisitor>(action, std::get<1>(layout), has_assist_sensors,
                                                              request_->is_master_need_upgrade,
                                                              control_run_time_guid));
        AwaitOwnReport();
    } else if (const auto* assist = dynamic_cast<const UpgradeNeedAssistVekNotify*>(step)) {
        ForwardToAssists(assist->action);
    } else if (const auto* master = dynamic_cast<const UpgradeNeedMasterVekNotify*>(step)) {
        ForwardToMaster(master->action, master->master_need_upgrade);
    } else if (const auto* done = dynamic_cast<const UpgradeControlVekNotify*>(step)) {
        upgrade_result_ = done->result;
        ToFinishControlLogic();
    }
}

void UpgradeControl::ForwardToAssists(std::int32_t action) {
    auto forwarded = MakeCommandAs<command::UpgradeForAssistCmd>(kUpgradeForAssistGuid);
    if (!forwarded) {
        FailControl("the upgrade cannot be forwarded to the assist sensors");
        return;
    }
    forwarded->action_type = static_cast<std::uint8_t>(action);
    // Each assist serves the same desktop program as this sensor.
    forwarded->upgrade_client_ip = DesktopClientRecord::Address();
    forwarded->run_time_guid = control_run_time_guid;
    answers_succeeded_ = true;
    forward_answers_.Begin(control_run_time_guid, layout, true, true);
    forward_answers_.Send(CommandToText(*forwarded));
    StartOwnWait();
}

void UpgradeControl::ForwardToMaster(std::int32_t action, bool masterNeedUpgrade) {
    auto forwarded = MakeCommandAs<command::UpgradeCmd>(kUpgradeCmdGuid);
    if (!forwarded) {
        FailControl("the upgrade cannot be forwarded to the master");
        return;
    }
    forwarded->action_type = static_cast<std::uint8_t>(action);
    forwarded->is_master_need_upgrade = masterNeedUpgrade;
    forwarded->run_time_guid = control_run_time_guid;
    forward_answers_.Send(CommandToText(*forwarded));
}

void UpgradeControl::TakeAnswer(const IStateNotify& notify) {
    if (!forward_answers_.Running()) {
        return;
    }
    const auto answer = forward_answers_.Take(notify);
    if (!answer) {
        return;
    }
    // An answer that does not say it succeeded counts as a failure.
    const Json::Value& result =
        answer->extension.isObject() ? answer->extension["vek_result"] : Json::Value();
    answers_succeeded_ = answers_succeeded_ && result.isBool() && result.asBool();
    if (forward_answers_.Complete()) {
        forward_answers_.Stop();
        upgrade_result_ = answers_succeeded_;
        ToFinishControlLogic();
    }
}

std::string UpgradeControl::DescribeOwnWait() const {
    return forward_answers_.Running() ? forward_answers_.Silent() : "the upgrade service in the modules";
}

void UpgradeControl::SendResultMsgToFrontend() {
    PostVisitor(
        std::make_shared<SendUpgradeResultToFrontend>(request_run_time_guid, upgrade_result_, action_type_));
}

}  // namespace route
}  // namespace Quorvane
