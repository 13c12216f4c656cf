#include "Quorvane/route/assist/UpgradeControlUsedInAssist.h"

#include "Quorvane/command/SystemLayoutCmds.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/job_system/UpgradeControl.h"
#include "Quorvane/route/job_system/UpgradeService.h"
#include "Quorvane/system/FileTransferServer.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <exception>
#include <iostream>
#include <memory>

namespace Quorvane {
namespace {

constexpr std::int32_t kOpen = 1;
constexpr std::int32_t kClose = 2;

}  // namespace

UpgradeAssistVekNotify::UpgradeAssistVekNotify(std::string controlId, bool value, std::string why)
    : AssistStepNotify(route::UpgradeControlUsedInAssist::upgrade_assist_vek_notify_, std::move(controlId),
                       std::move(why), route::UpgradeControlUsedInAssist::ResultText(value)),
      result(value) {}

UpgradeAssistVekVisitor::UpgradeAssistVekVisitor(std::string ownDeviceId, std::int32_t action,
                                                 std::string controlId, std::string clientAddress)
    : IModuleVisitor(EModuleTyp_Logic),
      own_device_id_(std::move(ownDeviceId)),
      action_(action),
      control_id_(std::move(controlId)),
      client_address_(std::move(clientAddress)) {}

void UpgradeAssistVekVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Logic || reported_) {
        return;
    }
    bool result = false;
    try {
        if (action_ == kOpen) {
            result = route::OpenUpgradeService(upgrade_core::SensorType::Assist, own_device_id_,
                                               route::UpgradeControl::UpgradePort(), client_address_);
        } else if (action_ == kClose) {
            if (upgrade_core::FileTransferServer::IsStartUp()) {
                std::cout << "upgrade_core::FileTransferServer::InstancePtr()->Stop()" << std::endl;
            }
            result = route::CloseUpgradeService();
        }
    } catch (const std::exception& error) {
        Report(false, error.what());
        return;
    }
    Report(result, {});
}

void UpgradeAssistVekVisitor::OnDropped() {
    Report(false, "the upgrade did not reach the logic module of sensor " + own_device_id_);
}

void UpgradeAssistVekVisitor::Report(bool result, std::string failure) {
    if (reported_) {
        return;
    }
    reported_ = true;
    route::NotifyHub(std::make_shared<UpgradeAssistVekNotify>(control_id_, result, std::move(failure)));
}

namespace route {

const std::string UpgradeControlUsedInAssist::upgrade_assist_vek_notify_ =
    "AC8E4A25-037C-481D-B191-9E05CCBF53CF";

UpgradeControlUsedInAssist::UpgradeControlUsedInAssist(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, upgrade_assist_vek_notify_) {}

std::string UpgradeControlUsedInAssist::ResultText(bool result) {
    Json::Value text(Json::objectValue);
    text["vek_result"] = result;
    return utility::JsonToStdString(text);
}

std::string UpgradeControlUsedInAssist::StartWork() {
    const auto upgrade = std::dynamic_pointer_cast<command::UpgradeForAssistCmd>(command);
    if (!upgrade) {
        return "the forwarded command is not an upgrade";
    }
    const std::int32_t action = upgrade->action_type;
    if (action != kOpen && action != kClose) {
        // Nothing is opened or closed; the main sensor reads the result false.
        AnswerMain(ResultText(false));
        return {};
    }
    PostVisitor(std::make_shared<UpgradeAssistVekVisitor>(own_device_id, action, ControlIdentity(),
                                                          upgrade->upgrade_client_ip));
    return {};
}

}  // namespace route
}  // namespace Quorvane
