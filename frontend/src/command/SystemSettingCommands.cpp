#include "command/SystemSettingCommands.h"

#include "command/CommandFactory.h"
#include "command/CommandModels.h"
#include "command/CommandSteps.h"
#include "command/ReplyReader.h"
#include "common/desktop/TextUtility.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <utility>

namespace Quorvane::command {

StartupRuningCmd::StartupRuningCmd(const std::string& guid)
    : ResultReadingCommand(guid, 2, "StartupRuningCmd", "StartupRuningCmd") {}

void StartupRuningCmd::WriteRequestKeys(Json::Value& value) const {
    value["runing_start_up"] = runing_start_up_;
}

bool StartupRuningCmd::ReadResult(const Json::Value& result) {
    ReplyReader reader(result, GetName());
    bool on = false;
    if (!reader.Bool("runing_start_up", on)) {
        reader.LogProblem();
        return false;
    }
    runing_start_up_ = on;
    return true;
}

void StartupRuningCmd::UpdateUI() {
    if (reply_read_ && CommandModels::Mapping()) {
        if (auto* hub = Hub()) {
            emit hub->UpdataStartupRuningState(runing_start_up_);
        }
        MarkSensorParamChanged();
    }
    FinishUI();
}

SdkServerSettingCmd::SdkServerSettingCmd(const std::string& guid)
    : ResultReadingCommand(guid, 2, "SdkServerSettingCmd", "SdkServerSettingCmd") {}

void SdkServerSettingCmd::WriteRequestKeys(Json::Value& value) const {
    value["sdk_server_enable"] = settings_.server_enable;
    value["sdk_scan_data_enable"] = settings_.scan_data_enable;
    value["sdk_measure_data_enable"] = settings_.measure_data_enable;
    value["sdk_server_ctrl_port"] = settings_.control_port;
    value["sdk_server_data_port"] = settings_.data_port;
    value["sdk_server_notify_port"] = settings_.notify_port;
}

bool SdkServerSettingCmd::ReadResult(const Json::Value& result) {
    ReplyReader reader(result, GetName());
    Settings read;
    if (!reader.Bool("sdk_server_enable", read.server_enable) ||
        !reader.Bool("sdk_scan_data_enable", read.scan_data_enable) ||
        !reader.Bool("sdk_measure_data_enable", read.measure_data_enable) ||
        !reader.UInt32("sdk_server_ctrl_port", read.control_port) ||
        !reader.UInt32("sdk_server_data_port", read.data_port) ||
        !reader.UInt32("sdk_server_notify_port", read.notify_port)) {
        reader.LogProblem();
        return false;
    }
    settings_ = read;
    return true;
}

void SdkServerSettingCmd::UpdateUI() {
    if (reply_read_ && CommandModels::Project()) {
        if (auto* hub = Hub()) {
            emit hub->SdkServerEnableStateNotify(
                {settings_.server_enable, {settings_.scan_data_enable, settings_.measure_data_enable}},
                {settings_.control_port, settings_.data_port, settings_.notify_port});
        }
        MarkSensorParamChanged();
    }
    FinishUI();
}

ShowProfileCmd::ShowProfileCmd(const std::string& guid)
    : ResultReadingCommand(guid, 38, "ProfileShowCmd", "ProfileShowCmd") {}

void ShowProfileCmd::SetProfile(std::uint32_t type, std::string name, bool show) {
    profile_type_ = type;
    profile_name_ = std::move(name);
    profile_show_ = show;
}

void ShowProfileCmd::WriteRequestKeys(Json::Value& value) const {
    value["profile_type"] = profile_type_;
    value["profile_name"] = profile_name_;
    value["profile_show"] = profile_show_;
}

bool ShowProfileCmd::ReadResult(const Json::Value& result) {
    ReplyReader reader(result, GetName());
    std::string info;
    if (!reader.String("project_info", info)) {
        reader.LogProblem();
        return false;
    }
    project_info_ = std::move(info);
    return true;
}

void ShowProfileCmd::UpdateUI() {
    if (!project_info_.empty()) {
        const auto [ok, value] = utility::StdStringToJson(project_info_);
        if (ok) {
            ApplyProfileShowControl(*value);
        }
    }
    FinishUI();
}

StatisticsParamsPinCmd::StatisticsParamsPinCmd(const std::string& guid)
    : ResultReadingCommand(guid, 52, "StatisticsParamsPinCmd", "StatisticsParamsPinCmd") {}

void StatisticsParamsPinCmd::SetPin(std::string toolRunTimeGuid, std::string paramRunTimeGuid, bool pin) {
    tool_runtime_guid_ = std::move(toolRunTimeGuid);
    param_runtime_guid_ = std::move(paramRunTimeGuid);
    pin_ = pin;
}

void StatisticsParamsPinCmd::WriteRequestKeys(Json::Value& value) const {
    value["tool_runtime_guid"] = tool_runtime_guid_;
    value["tool_param_runtime_guid"] = param_runtime_guid_;
    value["tool_param_pin"] = pin_;
}

bool StatisticsParamsPinCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!VekCommand::ConvertFromJsonValue(value)) {
        return false;
    }
    ReplyReader reader(value, GetName());
    return reader.String("tool_runtime_guid", tool_runtime_guid_) &&
           reader.String("tool_param_runtime_guid", param_runtime_guid_) &&
           reader.Bool("tool_param_pin", pin_);
}

bool StatisticsParamsPinCmd::ReadResult(const Json::Value& result) {
    ReplyReader reader(result, GetName());
    bool pinned = false;
    if (!reader.Bool("tool_param_pin_result", pinned)) {
        reader.LogProblem();
        return false;
    }
    pin_result_ = pinned;
    return true;
}

void StatisticsParamsPinCmd::UpdateUI() {
    if (pin_result_) {
        MarkSensorParamChanged();
    }
    FinishUI();
}

ResetCommandStateCmd::ResetCommandStateCmd(const std::string& guid)
    : ResultReadingCommand(guid, 42, "ResetCommandStateCmd", "ResetCommandStateCmd") {}

void ResetCommandStateCmd::WriteRequestKeys(Json::Value& value) const {
    value["cmd_state_str"] = cmd_state_;
}

void ResetCommandStateCmd::UpdateUI() {
    FinishUI();
}

void RegisterSystemSettingCommands(CommandFactory& factory) {
    factory.RegisterCmd(StartupRuningCmd::kGuid,
                        CommandFactory::MakeCreator<StartupRuningCmd>(StartupRuningCmd::kGuid));
    factory.RegisterCmd(SdkServerSettingCmd::kGuid,
                        CommandFactory::MakeCreator<SdkServerSettingCmd>(SdkServerSettingCmd::kGuid));
    factory.RegisterCmd(ShowProfileCmd::kGuid,
                        CommandFactory::MakeCreator<ShowProfileCmd>(ShowProfileCmd::kGuid));
    factory.RegisterCmd(StatisticsParamsPinCmd::kGuid,
                        CommandFactory::MakeCreator<StatisticsParamsPinCmd>(StatisticsParamsPinCmd::kGuid));
    factory.RegisterCmd(ResetCommandStateCmd::kGuid,
                        CommandFactory::MakeCreator<ResetCommandStateCmd>(ResetCommandStateCmd::kGuid));
}

}  // namespace Quorvane::command
