/*
 * Writes the settings sent to the master, reads the notifications that master and assist sensors
 * send back, and matches those answers to requests. A setting command carries its value under one
 * key; MasterLink::MessageText joins one or more commands into the text to send. An answer names
 * the request it belongs to in two feed-back members, one for the command's GUID and one for the
 * run-time GUID, and the IsAnswerTo overloads compare these or the device id with what the caller
 * still waits for. No state is kept here: the caller has to remember what it sent.
 */
#include "Quorvane/command/MasterCmds.h"

#include "Quorvane/command/CommandJsonReader.h"
#include "common/utility/JsonText.h"

#include <algorithm>

namespace Quorvane::command {

using reader::ReadOrZero;
using reader::Write;

namespace {

// Group of the commands that set something on the master; the notifications and the assist
// commands below pass their own numbers.
constexpr std::int32_t kMasterGroup = 4;

}  // namespace

// The GUID is fixed per class, as in the other setting commands here, so two instances share it.
// It tells which command was sent, not which sending of it.
MasterSetTrigModeCmd::MasterSetTrigModeCmd()
    : DataCommand("4B2B4F8E-DDF8-4213-9EFF-698E6BB54644", "MasterSetTrigModeCmd", "MasterSetTrigModeCmd",
                  kMasterGroup) {}
bool MasterSetTrigModeCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "trigger_mode", trigger_mode);
}

MasterSetDoorControlCmd::MasterSetDoorControlCmd()
    : DataCommand("EF2AB54C-2F2A-455B-A7A6-4BE0D92DB348", "MasterSetDoorControlCmd",
                  "MasterSetDoorControlCmd", kMasterGroup) {}
bool MasterSetDoorControlCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "door_control_state", door_control_state);
}

MasterSetTriggerDistanceCmd::MasterSetTriggerDistanceCmd()
    : DataCommand("FDB811C1-9C1A-493B-869E-703DEC61BE53", "MasterSetTriggerDistanceCmd",
                  "MasterSetTriggerDistanceCmd", kMasterGroup) {}
bool MasterSetTriggerDistanceCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "trigger_distance", trigger_distance);
}

MasterSetReverseModeCmd::MasterSetReverseModeCmd()
    : DataCommand("6B3142F3-7E8C-4CB1-87C6-F992B2676FD2", "MasterSetReverseModeCmd",
                  "MasterSetReverseModeCmd", kMasterGroup) {}
bool MasterSetReverseModeCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "reverse_mode", reverse_mode);
}

MasterSetReverseDistanceCmd::MasterSetReverseDistanceCmd()
    : DataCommand("1E9E1997-7B13-44AE-8C1D-A69DC36EF95D", "MasterSetReverseDistanceCmd",
                  "MasterSetReverseDistanceCmd", kMasterGroup) {}
bool MasterSetReverseDistanceCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "reverse_distance", reverse_distance);
}

MasterSetExtTrigDelayModeCmd::MasterSetExtTrigDelayModeCmd()
    : DataCommand("775E0701-3FF8-43DE-A057-300B07404C1F", "MasterSetExtTrigDelayModeCmd",
                  "MasterSetExtTrigDelayModeCmd", kMasterGroup) {}
bool MasterSetExtTrigDelayModeCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "ext_trig_delay_mode", ext_trig_delay_mode);
}

MasterSetExtTrigDelayCmd::MasterSetExtTrigDelayCmd()
    : DataCommand("B0A8F82A-D6EB-4ECF-90F3-4BC41210E036", "MasterSetExtTrigDelayCmd",
                  "MasterSetExtTrigDelayCmd", kMasterGroup) {}
bool MasterSetExtTrigDelayCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "ext_trig_delay", ext_trig_delay);
}

MasterSoftWareTriggerCmd::MasterSoftWareTriggerCmd()
    : DataCommand("7C51A677-AC39-4698-89FA-948C2B903523", "MasterSoftWareTriggerCmd",
                  "MasterSoftWareTriggerCmd", kMasterGroup) {}
bool MasterSoftWareTriggerCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "software_trigger", software_trigger);
}

MasterSetMasterStateCmd::MasterSetMasterStateCmd()
    : DataCommand("48E6B20F-6407-4E9F-B322-C8E74AD9E41F", "MasterSetMasterStateCmd",
                  "MasterSetMasterStateCmd", kMasterGroup) {}
bool MasterSetMasterStateCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "master_state", master_state);
}

MasterGroupConfigCmd::MasterGroupConfigCmd()
    : DataCommand("70730E2F-52DD-4FBA-88A5-3A139C0DA13A", "MasterGroupConfigCmd", "MasterGroupConfigCmd",
                  kMasterGroup) {}

// The parameter is called json because the member value, the frame distance, would otherwise be
// hidden by it.
bool MasterGroupConfigCmd::ConvertToJsonValue(Json::Value& json) const {
    if (!Command::ConvertToJsonValue(json)) {
        return false;
    }
    // Without groups the key is left out altogether instead of being sent as an empty array. A
    // pair (1, 20) becomes {"num":1,"delay_time":20}.
    if (!groups_.empty()) {
        Json::Value groups(Json::arrayValue);
        for (const auto& [number, delayTime] : groups_) {
            Json::Value group(Json::objectValue);
            group["num"] = Write(number);
            group["delay_time"] = Write(delayTime);
            groups.append(group);
        }
        json["groups"] = groups;
    }
    // Sent every time, even when need is false; the receiver has to look at "need" before it uses
    // "value".
    Json::Value frameDistance(Json::objectValue);
    frameDistance["need"] = need;
    frameDistance["value"] = Write(value);
    json["modify_cur_frame_distance"] = frameDistance;
    return true;
}

MasterSettingNotifyCmd::MasterSettingNotifyCmd(const std::string& guidText)
    : DataCommand(guidText, "MasterSettingNotifyCmd", "MasterSettingNotifyCmd", 9) {}

bool MasterSettingNotifyCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["device_type"] = Write(device_type);
    value["device_id"] = device_id;
    value["feed_back_cmd_guid"] = feed_back_cmd_guid;
    value["feed_back_cmd_run_time_guid"] = feed_back_cmd_run_time_guid;
    value["ext_str"] = ext_str;
    return true;
}

bool MasterSettingNotifyCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value)) {
        return false;
    }
    // Missing identifiers stay empty and match no awaited request.
    device_type = reader::ReadDeviceType(value);
    ReadOrZero(value, "device_id", device_id);
    ReadOrZero(value, "feed_back_cmd_guid", feed_back_cmd_guid);
    ReadOrZero(value, "feed_back_cmd_run_time_guid", feed_back_cmd_run_time_guid);
    ReadOrZero(value, "ext_str", ext_str);
    return true;
}

// Returning an optional keeps a stamp of 0 apart from no stamp at all: {"master_time_stamp":0}
// gives 0, and an empty ext_str gives nullopt.
std::optional<std::uint64_t> MasterSettingNotifyCmd::MasterTimeStamp() const {
    // "ext_str" is the master's own text: read through the guarded entry,
    // and a stamp that is not an unsigned 64-bit integer is no stamp.
    Json::Value extension;
    // The order matters: an empty text is not parsed, and the key is looked for only in a text
    // that did parse.
    if (ext_str.empty() || !utility::ParseJsonText(ext_str, extension) ||
        !reader::Carries(extension, "master_time_stamp")) {
        return std::nullopt;
    }
    try {
        std::uint64_t stamp = 0;
        reader::Read(extension["master_time_stamp"], "master_time_stamp", stamp);
        return stamp;
    } catch (const Json::Exception&) {
        return std::nullopt;
    }
}

AssistSettingNotifyCmd::AssistSettingNotifyCmd(const std::string& guidText)
    : DataCommand(guidText, "AssistSettingNotifyCmd", "AssistSettingNotifyCmd", 9) {}

// Unlike the master's notification this one carries no device type; device_id alone tells which
// assist answered.
bool AssistSettingNotifyCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["device_id"] = device_id;
    value["feed_back_cmd_guid"] = feed_back_cmd_guid;
    value["feed_back_cmd_run_time_guid"] = feed_back_cmd_run_time_guid;
    value["ext_str"] = ext_str;
    return true;
}

bool AssistSettingNotifyCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value)) {
        return false;
    }
    ReadOrZero(value, "device_id", device_id);
    ReadOrZero(value, "feed_back_cmd_guid", feed_back_cmd_guid);
    ReadOrZero(value, "feed_back_cmd_run_time_guid", feed_back_cmd_run_time_guid);
    ReadOrZero(value, "ext_str", ext_str);
    return true;
}

ClearAssistCacheBufferCmd::ClearAssistCacheBufferCmd(const std::string& guidText)
    : DataCommand(guidText, "ClearAssistCacheBufferCmd", "ClearAssistCacheBufferCmd!", 10) {}

bool ClearAssistCacheBufferCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "master_time_stamp", master_time_stamp);
}

bool ClearAssistCacheBufferCmd::ConvertFromJsonValue(const Json::Value& value) {
    return reader::ReadEnvelopeAnd(*this, value, "master_time_stamp", master_time_stamp);
}

AssistSensorFpsCmd::AssistSensorFpsCmd(const std::string& guidText)
    : DataCommand(guidText, "AssistSensorFpsCmd", "AssistSensorFpsCmd!", 10) {}

bool AssistSensorFpsCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "fps", fps);
}

bool AssistSensorFpsCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value)) {
        return false;
    }
    ReadOrZero(value, "fps", fps);
    return true;
}

namespace MasterLink {

// All or nothing: one null command or one failed conversion yields an empty text, even if earlier
// commands were already converted. An empty list gives an empty text too, so callers can take that
// as "nothing to send".
std::string MessageText(const std::vector<std::shared_ptr<const Command>>& commands) {
    Json::Value message(Json::arrayValue);
    for (const auto& command : commands) {
        // A fresh object for each command, so that no key of the previous one is carried over.
        Json::Value object(Json::objectValue);
        if (!command || !command->ConvertToJsonValue(object)) {
            return {};
        }
        message.append(object);
    }
    if (message.empty()) {
        return {};
    }
    // A single command goes out as a bare object and two or more as an array, so a reader has to
    // accept both forms.
    return utility::JsonToStdString(message.size() == 1 ? message[0] : message);
}

bool IsAnswerTo(const MasterSettingNotifyCmd& answer, const std::string& controlGuid,
                const std::vector<std::string>& sentGuids) {
    // An answer without a run-time GUID is read as an empty one, which would equal an empty
    // controlGuid; hence the test for empty first.
    if (controlGuid.empty() || answer.feed_back_cmd_run_time_guid != controlGuid) {
        return false;
    }
    // An empty sentGuids means that any command of this control will do. With controlGuid "R-1"
    // and sentGuids "A" and "B", an answer naming "R-1" and "B" matches, while "R-1" with "C" or
    // "R-2" with "B" does not.
    return sentGuids.empty() ||
           std::find(sentGuids.begin(), sentGuids.end(), answer.feed_back_cmd_guid) != sentGuids.end();
}

// Assists are told apart by device id, not by the command they answer. An empty awaitedDeviceIds
// matches nothing here, the reverse of the empty list in the overload for the master, so a caller
// may remove each device as it answers and later repeats no longer match.
bool IsAnswerTo(const AssistSettingNotifyCmd& answer, const std::string& controlGuid,
                const std::vector<std::string>& awaitedDeviceIds) {
    return !controlGuid.empty() && answer.feed_back_cmd_run_time_guid == controlGuid &&
           std::find(awaitedDeviceIds.begin(), awaitedDeviceIds.end(), answer.device_id) !=
               awaitedDeviceIds.end();
}

}  // namespace MasterLink

}  // namespace Quorvane::command
