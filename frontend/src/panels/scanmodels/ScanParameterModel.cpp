#include "panels/scanmodels/ScanParameterModel.h"

#include "Quorvane/parameter/JsonMember.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/ScanSettingCmd.h"
#include "common/desktop/ErrorObject.h"
#include "common/utility/JsonText.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

namespace Quorvane::scan {
namespace {

constexpr const char* kModifyScanSettingGuid = "26C146DC-FF2D-46BC-B98D-89F2D42E5EF5";
constexpr error::ErrorObject::ErrorLevel kProblemLevel = 2;

std::shared_ptr<command::ScanSettingCmd> MakeCommand(const std::string& commandGuid) {
    return std::dynamic_pointer_cast<command::ScanSettingCmd>(
        command::CommandFactory::Instance().CreateCommandByGuid(commandGuid));
}

bool Queue(const std::shared_ptr<command::ScanSettingCmd>& command, bool withJobGuid,
           const ScanParameterModel::Done& done) {
    if (withJobGuid) {
        command->members["job_guid"] = ScanParameterManager::Instance().GetCurrentJobGuid();
    }
    // An empty busy handler also drops one installed before.
    const bool result =
        command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute, {});
    if (done) {
        done(result);
    }
    return result;
}

}  // namespace

void ReportScanModelProblem(const std::string& text) {
    if (ui::UISignalsAndSlots::IsStartedUp() && !ui::UISignalsAndSlots::IsDestroyed()) {
        emit ui::UISignalsAndSlots::Instance().ShowLogMessage(
            error::ErrorObject(kProblemLevel, QString::fromStdString(text)));
    }
}

ScanParameterModel::ScanParameterModel(std::string guid) : Guid_(std::move(guid)) {}

ScanParameterModel::~ScanParameterModel() = default;

bool ScanParameterModel::ConvertParameterToJson(Json::Value& json) const {
    json["guid"] = Guid_;
    if (!RootParameter_) {
        return false;
    }
    return RootParameter_->ConvertToJsonValue(json["value"]);
}

bool ScanParameterModel::ConvertJsonToParameter(const Json::Value& json) {
    if (!RootParameter_) {
        return false;
    }
    if (!json.isObject() || !json.isMember("value") || !json["value"].isObject()) {
        ReportScanModelProblem("scan model " + Guid_ + ": JSON without a \"value\" object refused");
        return false;
    }
    std::string reason;
    if (!parameter::tree::ReadTreeChecked(
            *RootParameter_, json["value"],
            [this](const parameter::Parameter& candidate, std::string& why) {
                return CheckReadTree(candidate, why);
            },
            reason)) {
        ReportScanModelProblem("scan model " + Guid_ + ": JSON refused, " + reason);
        return false;
    }
    return true;
}

bool ScanParameterModel::CanSendToBackend() {
    return command::CommandManager::Instance().CheckChannelIdle(command::CommandObjectType::NET_WRITE, true,
                                                                "");
}

bool ScanParameterModel::SendModelToBackend(Done done) {
    return SendModelText(kModifyScanSettingGuid, "parameter_serialize_string", true, done);
}

std::pair<bool, std::string> ScanParameterModel::GetGuidByJson(const Json::Value& json) {
    return parameter::TextMember(json, "guid");
}

bool ScanParameterModel::CheckReadTree(const parameter::Parameter& candidate, std::string& reason) const {
    return parameter::tree::MatchesShape(*RootParameter_, candidate, {}, reason);
}

bool ScanParameterModel::SendModelText(const std::string& commandGuid, const char* textKey, bool withJobGuid,
                                       const Done& done) {
    UpdateSettingToParameter();
    Json::Value json;
    if (!ConvertParameterToJson(json)) {
        return false;
    }
    const auto command = MakeCommand(commandGuid);
    if (!command) {
        return false;
    }
    const std::string text = utility::JsonToStdString(json);
    if (text.empty()) {
        return false;
    }
    command->members[textKey] = text;
    return Queue(command, withJobGuid, done);
}

bool ScanParameterModel::SendMembers(const std::string& commandGuid, const Json::Value& members,
                                     bool withJobGuid, const Done& done) {
    const auto command = MakeCommand(commandGuid);
    if (!command) {
        return false;
    }
    for (const std::string& key : members.getMemberNames()) {
        command->members[key] = members[key];
    }
    return Queue(command, withJobGuid, done);
}

}  // namespace Quorvane::scan
