/*
 * Moves one scan setting between the model's parameter tree, its JSON form and the command sent to
 * the sensor. Incoming JSON is first built into a tree of its own and checked, then read into
 * RootParameter_; a second call, UpdateParameterToModel, copies that tree into the derived class's
 * fields. Outgoing, TakeModelText writes the fields into the tree before serialising it, and Queue
 * hands the finished command to the manager.
 */
#include "panels/scanmodels/ScanParameterModel.h"

#include "Quorvane/parameter/JsonMember.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/ScanSettingCommands.h"
#include "common/desktop/ErrorObject.h"
#include "common/utility/JsonText.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <exception>

namespace Quorvane::scan {
namespace {

constexpr error::ErrorObject::ErrorLevel kProblemLevel = 2;

}  // namespace

void ReportScanModelProblem(const std::string& text) {
    // Both flags are tested before Instance() is touched; before start-up or after destruction the
    // text is dropped.
    if (ui::UISignalsAndSlots::IsStartedUp() && !ui::UISignalsAndSlots::IsDestroyed()) {
        emit ui::UISignalsAndSlots::Instance().ShowLogMessage(
            error::ErrorObject(kProblemLevel, QString::fromStdString(text)));
    }
}

ScanParameterModel::ScanParameterModel(std::string guid) : Guid_(std::move(guid)) {}

ScanParameterModel::~ScanParameterModel() = default;

bool ScanParameterModel::ConvertParameterToJson(Json::Value& json) const {
    // The guid goes in before the tree is tested, so json holds "guid" even when the result is
    // false.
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
    // The tree as the JSON alone holds it: reading into a copy of this
    // model's tree would fill a child the JSON lacks from the old one.
    std::string reason;
    const auto sent = parameter::tree::TreeFromJson(json["value"], reason);
    if (!sent || !CheckReadTree(*sent, reason)) {
        ReportScanModelProblem("scan model " + Guid_ + ": JSON refused, " + reason);
        return false;
    }
    // CheckReadTree runs again, now on the candidate that ReadTreeChecked hands to the callback,
    // so an override has to cope with both trees.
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

bool ScanParameterModel::ConvertFromJsonValue(const Json::Value& json) {
    // ConvertJsonToParameter is virtual, so what an override throws also ends here as false.
    try {
        return ConvertJsonToParameter(json);
    } catch (const std::exception& error) {
        ReportScanModelProblem("scan model " + Guid_ + ": reply not read, " + error.what());
        return false;
    }
}

void ScanParameterModel::UpdateParameterToModel() {
    // Nothing is returned to the caller; the log line is the one sign that copying stopped early.
    try {
        UpdateParameterToSetting();
    } catch (const std::exception& error) {
        ReportScanModelProblem("scan model " + Guid_ + ": fields not updated, " + error.what());
    }
}

bool ScanParameterModel::CanSendToBackend() {
    return command::CommandManager::Instance().CheckChannelIdle(command::CommandObjectType::NET_WRITE, true,
                                                                "");
}

bool ScanParameterModel::SendModelToBackend(Done done) {
    // The true selects WithJob, so the current job's GUID is set on the command before it is
    // queued.
    return SendModelText<command::ModifyScanSettingCmd, true>(done);
}

std::pair<bool, std::string> ScanParameterModel::GetGuidByJson(const Json::Value& json) {
    return parameter::TextMember(json, "guid");
}

bool ScanParameterModel::CheckReadTree(const parameter::Parameter& candidate, std::string& reason) const {
    // RootParameter_ is dereferenced untested: ConvertJsonToParameter has already returned when it
    // is null.
    return parameter::tree::MatchesShape(*RootParameter_, candidate, {}, reason);
}

std::string ScanParameterModel::TakeModelText() {
    // Must come before the serialising, or the text would carry the tree's previous values. The
    // tree keeps the new ones even when the send fails later.
    UpdateSettingToParameter();
    Json::Value json;
    if (!ConvertParameterToJson(json)) {
        // SendModelText takes the empty text as failure and stops before making a command.
        return {};
    }
    return utility::JsonToStdString(json);
}

std::shared_ptr<command::VekCommand> ScanParameterModel::CreateCommand(const std::string& commandGuid) {
    return command::CommandFactory::Instance().CreateCommandByGuid(commandGuid);
}

std::string ScanParameterModel::CurrentJobGuid() {
    return ScanParameterManager::Instance().GetCurrentJobGuid();
}

bool ScanParameterModel::Queue(const std::shared_ptr<command::VekCommand>& command, const Done& done) {
    // An empty busy handler also drops one installed before.
    const bool result =
        command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute, {});
    // Runs before Queue returns, and reports SendCommand's result rather than an answer from the
    // sensor.
    if (done) {
        done(result);
    }
    return result;
}

}  // namespace Quorvane::scan
