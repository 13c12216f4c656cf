/*
 * Holds what the global models share: turning the tree into JSON and back, logging problems, and
 * passing commands to the command layer. Derived classes build the tree and copy between it and
 * their fields; reading JSON here changes the tree alone, so the fields follow only with
 * UpdateParameterToModel.
 */
#include "model/global/GlobalParameterModel.h"

#include "Quorvane/parameter/Parameter.h"
#include "Quorvane/parameter/ParameterTree.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "common/desktop/ErrorObject.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <exception>

namespace Quorvane {

void ReportGlobalModelProblem(const std::string& text) {
    // Without a running hub the text is dropped, so models can be used before start-up and after
    // shutdown.
    if (ui::UISignalsAndSlots::IsStartedUp() && !ui::UISignalsAndSlots::IsDestroyed()) {
        emit ui::UISignalsAndSlots::Instance().ShowLogMessage(
            error::ErrorObject(2, QString::fromStdString(text)));
    }
}

GlobalParameterModel::GlobalParameterModel(std::string guid) : guid_(std::move(guid)) {}

GlobalParameterModel::~GlobalParameterModel() = default;

bool GlobalParameterModel::ConvertParameterToJson(Json::Value& json) const {
    json["guid"] = guid_;
    // The tree is tested first because json["value"] would create that key by being looked up.
    return parameter_ && parameter_->ConvertToJsonValue(json["value"]);
}

bool GlobalParameterModel::ConvertJsonToParameter(const Json::Value& json) {
    if (!parameter_) {
        return false;
    }
    // The object test must come first, as looking up a key is not allowed on a number or a string.
    if (!json.isObject() || !json["value"].isObject()) {
        ReportGlobalModelProblem("global model " + guid_ + ": JSON without a \"value\" object refused");
        return false;
    }
    // The tree as the JSON alone holds it, so a member it lacks is seen.
    std::string reason;
    const auto sent = parameter::tree::TreeFromJson(json["value"], reason);
    // The shape is compared before anything is read into parameter_, so a tree lacking a member is
    // refused while the old values stand.
    if (!sent || !parameter::tree::MatchesShape(*parameter_, *sent, {}, reason) ||
        !parameter::tree::ReadTreeChecked(*parameter_, json["value"], {}, reason)) {
        ReportGlobalModelProblem("global model " + guid_ + ": JSON refused, " + reason);
        return false;
    }
    return true;
}

bool GlobalParameterModel::ConvertFromJsonValue(const Json::Value& value) {
    try {
        return ConvertJsonToParameter(value);
    } catch (const std::exception& error) {
        ReportGlobalModelProblem("global model " + guid_ + ": reply not read, " + error.what());
        return false;
    }
}

bool GlobalParameterModel::CanSendToBackend() {
    return command::CommandManager::Instance().CheckChannelIdle(command::CommandObjectType::NET_WRITE, true,
                                                                "");
}

bool GlobalParameterModel::SendModelToBackend(Done /*done*/) {
    return false;
}

bool GlobalParameterModel::Queue(const std::shared_ptr<command::VekCommand>& command, const Done& done) {
    // The result is SendCommand's own, passed to done before this returns; it does not wait for a
    // reply.
    const bool result =
        command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute, {});
    if (done) {
        done(result);
    }
    return result;
}

std::shared_ptr<command::VekCommand> GlobalParameterModel::CreateCommand(const std::string& commandGuid) {
    return command::CommandFactory::Instance().CreateCommandByGuid(commandGuid);
}

}  // namespace Quorvane
