#include "Quorvane/command/CommandFactory.h"

#include "Quorvane/command/HandShakeCmds.h"
#include "common/utility/JsonText.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

namespace Quorvane::command {
namespace {

std::string GuidText(const Json::Value& value) {
    if (value.isString()) {
        return value.asString();
    }
    if (value.isNumeric() || value.isBool()) {
        return value.asString();
    }
    return {};
}

template <class T>
void Register(CommandFactory& factory, const char* guid) {
    const std::string text = guid;
    factory.RegisterCmd(text, [text] { return std::make_shared<T>(text); });
}

}  // namespace

bool CommandFactory::RegisterCmd(const std::string& guid, Creator creator) {
    if (!creator) {
        return false;
    }
    return registry_.emplace(guid, std::move(creator)).second;
}

std::shared_ptr<Command> CommandFactory::CreateCommandByGuid(const std::string& guid) const {
    const auto entry = registry_.find(guid);
    return entry == registry_.end() ? nullptr : entry->second();
}

std::shared_ptr<Command> CommandFactory::CreateCommandFromJson(const Json::Value& value) const {
    if (!value.isObject()) {
        return nullptr;
    }
    auto command = CreateCommandByGuid(GetCommandGuidByJson(value));
    if (!command) {
        return nullptr;
    }
    try {
        command->ConvertFromJsonValue(value);
    } catch (const Json::Exception& e) {
        spdlog::error("command {} refused: {}", command->guid, e.what());
        return nullptr;
    }
    return command;
}

std::string CommandFactory::GetCommandGuidByJson(const Json::Value& value) const {
    if (!value.isObject()) {
        return {};
    }
    return GuidText(value["guid"]);
}

namespace CmdUtility {

void RegisterAllCmd() {
    auto& factory = utility::Module<CommandFactory>::Instance();
    Register<MutualRecognitionHandShakeCmd>(factory, "1DDB378D-0415-4F40-815F-37E19B86FAC1");
    Register<SwitchToJobSyncStateHandShakeCmd>(factory, "EF141BA0-602A-40E9-A962-7CBD1C21925E");
    Register<JobSyncStateHandShakeCmd>(factory, "63EC74E3-0206-4FE0-89C0-6C14007EEF54");
    Register<SwitchToRunTimeStateHandShakeCmd>(factory, "1566EA24-0B1F-459B-9C8D-D71E0B271C68");
    Register<ModifyNetWorkAddress>(factory, "4666277B-4626-433E-AEB0-F80D5EB35001");
    Register<ResetCommandStateCmd>(factory, "D46E584C-B3BF-4A40-808F-D5F326D4BCE3");
    Register<HeartbeatCmd>(factory, "8BD8CAA5-195A-4E68-8C62-F24E706E080A");
}

std::pair<std::string, std::string> GetCmdGuid(const std::string& request) {
    if (request.empty()) {
        return {};
    }
    auto [ok, value] = utility::StdStringToJson(request);
    if (!ok || !value->isObject() || !value->isMember("guid") || !value->isMember("run_time_guid")) {
        return {};
    }
    return {GuidText((*value)["guid"]), GuidText((*value)["run_time_guid"])};
}

}  // namespace CmdUtility
}  // namespace Quorvane::command
