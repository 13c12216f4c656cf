#include "command/SystemLayoutCommands.h"

#include "command/CommandFactory.h"
#include "command/CommandSteps.h"
#include "command/ReplyReader.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <QCoreApplication>

#include <utility>

namespace Quorvane::command {

using namespace CommandObjectType;

namespace {

QString Tr(const char* text) {
    return QCoreApplication::translate("QObject", text);
}

constexpr const char* kLayoutSent = "update command created and wait sensor response...";
constexpr const char* kLayoutAnswered = "sensor has recived update command and wait vek finsh...";
constexpr const char* kLayoutFinished = "sensor has finished system layout change!";
constexpr const char* kBeginAdded = "begin process added sensor...";

void EmitLayoutNotice(const QString& text) {
    if (auto* hub = Hub()) {
        emit hub->SystemLayoutChangeNotify(text);
    }
}

void EmitApplyLayout(bool succeed) {
    if (auto* hub = Hub()) {
        emit hub->ApplyLayoutRequestNotify(succeed);
    }
}

// A result that parses and carries no error record of a level other than 0
// (an unreadable record counts as an error).
bool IsCleanResult(const std::string* reply) {
    Json::Value root;
    if (!ParseReply(reply, root)) {
        return false;
    }
    const Json::Value* error = FindMember(root, "error");
    if (error == nullptr) {
        return true;
    }
    error::ErrorMsg record;
    return record.ConvertFromJsonValue(*error) && record.error_level == 0;
}

// One assist entry of a reply or request; the indexes are signed 32-bit
// numbers widened with their sign.
bool ReadAssistEntry(const Json::Value& element, const char* flagKey, std::string& deviceId, bool& flag,
                     std::tuple<std::size_t, std::size_t, std::size_t>& place, ReplyReader& owner) {
    ReplyReader reader(element, "");
    std::int32_t row = 0;
    std::int32_t col = 0;
    std::int32_t master = 0;
    if (!reader.String("device_id", deviceId) || !reader.Bool(flagKey, flag) ||
        !reader.Int32("row_index", row) || !reader.Int32("col_index", col) ||
        !reader.Int32("master_index", master)) {
        owner.Fail("assist_info." + reader.FailedKey());
        return false;
    }
    place = {static_cast<std::size_t>(static_cast<std::int64_t>(row)),
             static_cast<std::size_t>(static_cast<std::int64_t>(col)),
             static_cast<std::size_t>(static_cast<std::int64_t>(master))};
    return true;
}

}  // namespace

NoticeCommand::NoticeCommand(std::string guid, std::int32_t group, std::string name, std::string description,
                             NoticeSignal signal, const char* sentNotice, const char* answeredNotice)
    : ResultReadingCommand(std::move(guid), group, std::move(name), std::move(description)),
      signal_(signal),
      sent_notice_(sentNotice),
      answered_notice_(answeredNotice) {}

void NoticeCommand::EmitNotice(const char* text) const {
    auto* hub = Hub();
    if (hub == nullptr || text == nullptr) {
        return;
    }
    const QString notice = NoticePrefix() + Tr(text);
    if (signal_ == NoticeSignal::kLayout) {
        emit hub->SystemLayoutChangeNotify(notice);
    } else {
        emit hub->MasterIpModifyNotify(notice);
    }
}

void NoticeCommand::RunLogic() {
    const bool first = GetLastStep() == CREATED;
    if (!first && !answered_ && HasStep(NET_STATUS_REPLY) && HasStep(NET_RESULT_REPLY)) {
        answered_ = true;
        EmitNotice(answered_notice_);
    }
    ResultReadingCommand::RunLogic();
    if (first) {
        EmitNotice(sent_notice_);
    }
}

SystemLayoutCmd::SystemLayoutCmd(const std::string& guid)
    : NoticeCommand(guid, 1, "SystemLayoutCmd", "SystemLayoutCmd", NoticeSignal::kLayout, kLayoutSent,
                    kLayoutAnswered) {}

void SystemLayoutCmd::SetLayout(std::vector<std::string> groupDeviceIds, bool masterExisted,
                                std::string masterDeviceId) {
    group_device_ids_ = std::move(groupDeviceIds);
    master_existed_ = masterExisted;
    master_device_id_ = std::move(masterDeviceId);
}

void SystemLayoutCmd::WriteRequestKeys(Json::Value& value) const {
    // An empty list stays an array: the sensor refuses a layout whose list is null.
    Json::Value& ids = value["group_device_ids"] = Json::Value(Json::arrayValue);
    for (const std::string& id : group_device_ids_) {
        Json::Value entry(Json::objectValue);
        entry["id"] = id;
        ids.append(entry);
    }
    Json::Value& master = value["master_info"] = Json::Value(Json::objectValue);
    master["existed"] = master_existed_;
    master["device_id"] = master_device_id_;
}

void SystemLayoutCmd::UpdateUI() {
    Json::Value root;
    // A result without both keys is no layout answer: nothing to report.
    if (BeginResult(root) && root.isMember("vek_result") && root.isMember("group_id")) {
        ReplyReader reader(root, GetName());
        bool succeeded = false;
        std::string groupId;
        AssistSensorEntries kept;
        const Json::Value* assist = FindMember(root, "assist_info");
        if (reader.Bool("vek_result", succeeded) && reader.String("group_id", groupId) && assist != nullptr) {
            if (!assist->isArray()) {
                reader.Fail("assist_info");
            }
            for (Json::ArrayIndex i = 0; reader.Ok() && i < assist->size(); ++i) {
                AssistSensorEntry entry;
                bool added = false;
                bool master = false;
                if (!ReadAssistEntry((*assist)[i], "is_added", std::get<0>(entry), added, std::get<2>(entry),
                                     reader)) {
                    break;
                }
                if (!ReplyReader((*assist)[i], "").Bool("is_master", master)) {
                    reader.Fail("assist_info.is_master");
                    break;
                }
                if (added) {
                    std::get<1>(entry) = master;
                    kept.push_back(std::move(entry));
                }
            }
        }
        if (!reader.Ok()) {
            reader.LogProblem();
        } else {
            group_id_ = groupId;
            EmitLayoutNotice(Tr(kLayoutFinished));
            if (!succeeded) {
                EmitApplyLayout(false);
            } else if (assist == nullptr) {
                EmitApplyLayout(true);
            } else {
                EmitLayoutNotice(Tr(kLayoutFinished));
                if (kept.empty()) {
                    EmitApplyLayout(true);
                } else {
                    EmitLayoutNotice(Tr(kBeginAdded));
                    if (auto* hub = Hub()) {
                        emit hub->RequestMainSensorChangeToAssist(group_id_, kept, 0);
                    }
                }
            }
        }
    }
    FinishUpdateUI();
}

MainSensorToAssistCmd::MainSensorToAssistCmd(const std::string& guid)
    : NoticeCommand(guid, 1, "MainSensorToAssistCmd", "MainSensorToAssistCmd", NoticeSignal::kLayout,
                    kLayoutSent, kLayoutAnswered) {}

void MainSensorToAssistCmd::SetChain(std::string groupId, AssistSensorEntries entries,
                                     std::uint64_t toProcessIndex) {
    group_id_ = std::move(groupId);
    assist_sensors_ = std::move(entries);
    to_process_index_ = toProcessIndex;
}

void MainSensorToAssistCmd::UpdateNoticePrefix() {
    if (to_process_index_ < assist_sensors_.size()) {
        notice_prefix_ = "[" + QString::fromStdString(std::get<0>(assist_sensors_[to_process_index_])) + "]";
    }
}

void MainSensorToAssistCmd::WriteRequestKeys(Json::Value& value) const {
    value["group_id"] = group_id_;
    if (to_process_index_ >= assist_sensors_.size()) {
        return;
    }
    const AssistSensorEntry& entry = assist_sensors_[to_process_index_];
    value["device_id"] = std::get<0>(entry);
    value["row_index"] = static_cast<Json::UInt64>(std::get<0>(std::get<2>(entry)));
    value["col_index"] = static_cast<Json::UInt64>(std::get<1>(std::get<2>(entry)));
    value["master_index"] = static_cast<Json::UInt64>(std::get<2>(std::get<2>(entry)));
}

void MainSensorToAssistCmd::RunLogic() {
    // Checked before the request would go out; a published command of this GUID sends nothing.
    if (GetLastStep() == CREATED && to_process_index_ >= assist_sensors_.size()) {
        LogCommandProblem(GetName(), "entry " + std::to_string(to_process_index_) + " of " +
                                         std::to_string(assist_sensors_.size()) +
                                         " does not exist; not sent");
        if (EndAsFailed("no assist entry at the index to process")) {
            EmitApplyLayout(false);
        }
        return;
    }
    NoticeCommand::RunLogic();
}

void MainSensorToAssistCmd::UpdateUI() {
    Json::Value root;
    if (BeginResult(root) && root.isMember("vek_result")) {
        ReplyReader reader(root, GetName());
        bool succeeded = false;
        if (!reader.Bool("vek_result", succeeded)) {
            reader.LogProblem();
        } else {
            EmitLayoutNotice(notice_prefix_ + Tr(kLayoutFinished));
            if (!succeeded) {
                EmitApplyLayout(false);
            } else if (to_process_index_ + 1 < assist_sensors_.size()) {
                EmitLayoutNotice(notice_prefix_ + Tr(kBeginAdded));
                ++to_process_index_;
                if (auto* hub = Hub()) {
                    emit hub->RequestMainSensorChangeToAssist(group_id_, assist_sensors_,
                                                              static_cast<std::size_t>(to_process_index_));
                }
            } else {
                EmitApplyLayout(true);
            }
        }
    }
    FinishUpdateUI();
}

SystemLayoutForAssistCmd::SystemLayoutForAssistCmd(const std::string& guid)
    : NoticeCommand(guid, 1, "SystemLayoutForAssistCmd", "SystemLayoutForAssistCmd!", NoticeSignal::kLayout,
                    kLayoutSent, kLayoutAnswered) {}

void SystemLayoutForAssistCmd::SetLayout(bool masterExisted, std::string masterDeviceId,
                                         AssistSensorEntries entries) {
    master_existed_ = masterExisted;
    master_device_id_ = std::move(masterDeviceId);
    assist_sensors_ = std::move(entries);
}

void SystemLayoutForAssistCmd::WriteRequestKeys(Json::Value& value) const {
    if (!assist_sensors_.empty()) {
        Json::Value& list = value["assist_info"] = Json::Value(Json::arrayValue);
        for (const AssistSensorEntry& entry : assist_sensors_) {
            Json::Value item(Json::objectValue);
            item["device_id"] = std::get<0>(entry);
            item["is_added"] = std::get<1>(entry);
            item["row_index"] = static_cast<Json::UInt64>(std::get<0>(std::get<2>(entry)));
            item["col_index"] = static_cast<Json::UInt64>(std::get<1>(std::get<2>(entry)));
            item["master_index"] = static_cast<Json::UInt64>(std::get<2>(std::get<2>(entry)));
            list.append(item);
        }
    }
    Json::Value& master = value["master_info"] = Json::Value(Json::objectValue);
    master["existed"] = master_existed_;
    master["device_id"] = master_device_id_;
}

bool SystemLayoutForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!VekCommand::ConvertFromJsonValue(value)) {
        return false;
    }
    ReplyReader reader(value, GetName());
    bool existed = master_existed_;
    std::string masterId = master_device_id_;
    if (const Json::Value* master = FindMember(value, "master_info")) {
        ReplyReader masterReader(*master, GetName());
        if (!masterReader.Bool("existed", existed) || !masterReader.String("device_id", masterId)) {
            return false;
        }
    }
    AssistSensorEntries entries = assist_sensors_;
    if (const Json::Value* assist = FindMember(value, "assist_info")) {
        if (!assist->isArray()) {
            return false;
        }
        for (const Json::Value& element : *assist) {
            AssistSensorEntry entry;
            if (!ReadAssistEntry(element, "is_added", std::get<0>(entry), std::get<1>(entry),
                                 std::get<2>(entry), reader)) {
                return false;
            }
            entries.push_back(std::move(entry));
        }
    }
    master_existed_ = existed;
    master_device_id_ = std::move(masterId);
    assist_sensors_ = std::move(entries);
    return true;
}

void SystemLayoutForAssistCmd::UpdateUI() {
    Json::Value root;
    if (BeginResult(root) && root.isMember("vek_result")) {
        ReplyReader reader(root, GetName());
        bool succeeded = false;
        if (!reader.Bool("vek_result", succeeded)) {
            reader.LogProblem();
        } else {
            EmitLayoutNotice(Tr(kLayoutFinished));
            if (succeeded) {
                EmitApplyLayout(true);
            }
        }
    }
    FinishUpdateUI();
}

ExceptionAcceleratedSensorRecoverCmd::ExceptionAcceleratedSensorRecoverCmd(const std::string& guid)
    : NoticeCommand(guid, 49, "ExceptionAcceleratedSensorRecoverCmd", "ExceptionAcceleratedSensorRecoverCmd",
                    NoticeSignal::kLayout, "Restore command created and wait sensor response...",
                    "sensor has recived restore command and wait vek finsh...") {}

void ExceptionAcceleratedSensorRecoverCmd::WriteRequestKeys(Json::Value& /*value*/) const {}

void ExceptionAcceleratedSensorRecoverCmd::UpdateUI() {
    AppendStep(FINISHED);
    if (IsCleanResult(GetReplyText().get())) {
        EmitLayoutNotice(Tr("sensor has finished restore!"));
    }
    FinishUpdateUI();
}

ModifyNetWorkAddress::ModifyNetWorkAddress(const std::string& guid)
    : NoticeCommand(guid, 2, "ModifyNetWorkAddress", "ModifyNetWorkAddress", NoticeSignal::kNetworkAddress,
                    "Ip modify command created and wait sensor response...",
                    "sensor has recived Ip modify command and wait vek finsh...") {}

void ModifyNetWorkAddress::SetAddress(std::string networkSetting, std::string ipAddress,
                                      std::string subNetMask, std::string gateway) {
    network_setting_ = std::move(networkSetting);
    ip_address_ = std::move(ipAddress);
    sub_net_mask_ = std::move(subNetMask);
    gateway_ = std::move(gateway);
}

void ModifyNetWorkAddress::WriteRequestKeys(Json::Value& value) const {
    value["net_work_setting"] = network_setting_;
    value["ip_address"] = ip_address_;
    value["sub_net_mask"] = sub_net_mask_;
    value["gate_way"] = gateway_;
}

void ModifyNetWorkAddress::UpdateUI() {
    MarkSensorParamChanged();
    AppendStep(FINISHED);
    FinishUpdateUI();
    const auto reply = GetReplyText();
    Json::Value root;
    if (!ParseReply(reply.get(), root)) {
        return;
    }
    auto* hub = Hub();
    if (!IsCleanResult(reply.get())) {
        // The dialog waits for an answer: a refusal is one.
        if (hub) {
            emit hub->MasterIpModifyRequestNotify(false);
        }
        return;
    }
    if (hub) {
        emit hub->MasterIpModifyNotify(Tr("sensor has finished system Ip change!"));
        emit hub->MasterIpModifyRequestNotify(true);
    }
}

UpgradeCmd::UpgradeCmd(const std::string& guid) : ResultReadingCommand(guid, 1, "UpgradeCmd", "UpgradeCmd") {}

void UpgradeCmd::SetAction(std::uint8_t actionType, bool masterNeedsUpgrade) {
    action_type_ = actionType;
    master_needs_upgrade_ = masterNeedsUpgrade;
}

void UpgradeCmd::WriteRequestKeys(Json::Value& value) const {
    value["action_type"] = action_type_;
    value["is_master_need_upgrade"] = master_needs_upgrade_;
}

void UpgradeCmd::UpdateUI() {
    Json::Value root;
    if (BeginResult(root) && root.isMember("vek_result") && root.isMember("action_type")) {
        ReplyReader reader(root, GetName());
        bool succeeded = false;
        std::int32_t action = 0;
        if (!reader.Bool("vek_result", succeeded) || !reader.Int32("action_type", action)) {
            reader.LogProblem();
        } else if (action != kStartUpgrade && action != kCancelUpgrade) {
            // Any other number must not start a file transfer.
            LogCommandProblem(GetName(), "unknown \"action_type\" " + std::to_string(action) + "; ignored");
        } else {
            action_type_ = static_cast<std::uint8_t>(action);
            if (auto* hub = Hub()) {
                emit hub->UpgradeRequestNotify(UpgradeRequestResponse(succeeded, action_type_));
            }
        }
    }
    FinishUpdateUI();
}

LaserSetupCmd::LaserSetupCmd(const std::string& guid)
    : ParameterTextCommand(guid, 46, "LaserSetupCmd", "LaserSetupCmd", "laser_param_serialize_string",
                           Form{}) {}

void RegisterSystemLayoutCommands(CommandFactory& factory) {
    factory.RegisterCmd(SystemLayoutCmd::kGuid,
                        CommandFactory::MakeCreator<SystemLayoutCmd>(SystemLayoutCmd::kGuid));
    factory.RegisterCmd(MainSensorToAssistCmd::kGuid,
                        CommandFactory::MakeCreator<MainSensorToAssistCmd>(MainSensorToAssistCmd::kGuid));
    factory.RegisterCmd(
        SystemLayoutForAssistCmd::kGuid,
        CommandFactory::MakeCreator<SystemLayoutForAssistCmd>(SystemLayoutForAssistCmd::kGuid));
    factory.RegisterCmd(ExceptionAcceleratedSensorRecoverCmd::kGuid,
                        CommandFactory::MakeCreator<ExceptionAcceleratedSensorRecoverCmd>(
                            ExceptionAcceleratedSensorRecoverCmd::kGuid));
    factory.RegisterCmd(ModifyNetWorkAddress::kGuid,
                        CommandFactory::MakeCreator<ModifyNetWorkAddress>(ModifyNetWorkAddress::kGuid));
    factory.RegisterCmd(UpgradeCmd::kGuid, CommandFactory::MakeCreator<UpgradeCmd>(UpgradeCmd::kGuid));
    factory.RegisterCmd(LaserSetupCmd::kGuid,
                        CommandFactory::MakeCreator<LaserSetupCmd>(LaserSetupCmd::kGuid));
}

}  // namespace Quorvane::command
