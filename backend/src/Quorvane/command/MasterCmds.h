#pragma once

#include "Quorvane/command/Command.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The exchange of a main sensor with its assist sensors and with the master,
// the trigger controller outside this system that owns the trigger settings
// shared by a multi-sensor layout. The master commands are only written, so
// they are not registered with the factory; the acknowledgements and the two
// assist commands are.
namespace Quorvane::command {

// Master commands: group 4, name and description the class name, each with
// its GUID as a fixed literal and one value under its key.
class MasterSetTrigModeCmd : public DataCommand {
public:
    MasterSetTrigModeCmd();
    bool ConvertToJsonValue(Json::Value& value) const override;
    std::uint8_t trigger_mode = 0;
};

class MasterSetDoorControlCmd : public DataCommand {
public:
    MasterSetDoorControlCmd();
    bool ConvertToJsonValue(Json::Value& value) const override;
    std::uint8_t door_control_state = 0;
};

class MasterSetTriggerDistanceCmd : public DataCommand {
public:
    MasterSetTriggerDistanceCmd();
    bool ConvertToJsonValue(Json::Value& value) const override;
    std::uint32_t trigger_distance = 0;
};

class MasterSetReverseModeCmd : public DataCommand {
public:
    MasterSetReverseModeCmd();
    bool ConvertToJsonValue(Json::Value& value) const override;
    std::uint32_t reverse_mode = 0;
};

class MasterSetReverseDistanceCmd : public DataCommand {
public:
    MasterSetReverseDistanceCmd();
    bool ConvertToJsonValue(Json::Value& value) const override;
    std::uint32_t reverse_distance = 0;
};

class MasterSetExtTrigDelayModeCmd : public DataCommand {
public:
    MasterSetExtTrigDelayModeCmd();
    bool ConvertToJsonValue(Json::Value& value) const override;
    std::uint32_t ext_trig_delay_mode = 0;
};

class MasterSetExtTrigDelayCmd : public DataCommand {
public:
    MasterSetExtTrigDelayCmd();
    bool ConvertToJsonValue(Json::Value& value) const override;
    std::uint32_t ext_trig_delay = 0;
};

class MasterSoftWareTriggerCmd : public DataCommand {
public:
    MasterSoftWareTriggerCmd();
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool software_trigger = false;
};

// Run state of the master: 0 stop, 1 run.
class MasterSetMasterStateCmd : public DataCommand {
public:
    MasterSetMasterStateCmd();
    bool ConvertToJsonValue(Json::Value& value) const override;
    std::uint32_t master_state = 0;
};

class MasterGroupConfigCmd : public DataCommand {
public:
    // Exposure group number and its delay time.
    using GroupConfig = std::vector<std::pair<std::uint32_t, std::uint64_t>>;

    MasterGroupConfigCmd();
    bool ConvertToJsonValue(Json::Value& value) const override;
    void SetGroupConfig(const GroupConfig& groups) { groups_ = groups; }
    const GroupConfig& GetGroupConfig() const { return groups_; }

    bool need = false;        // change the current frame distance
    std::uint32_t value = 0;  // the new frame distance

private:
    GroupConfig groups_;
};

// The master's acknowledgement of a master command.
class MasterSettingNotifyCmd : public DataCommand {
public:
    explicit MasterSettingNotifyCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    // "master_time_stamp" of "ext_str", when that is a JSON object holding
    // one as an unsigned 64-bit integer.
    std::optional<std::uint64_t> MasterTimeStamp() const;

    std::uint8_t device_type = 2;  // 0 main sensor, 1 assist sensor, 2 master
    std::string device_id;
    std::string feed_back_cmd_guid;
    std::string feed_back_cmd_run_time_guid;
    std::string ext_str;
};

// An assist sensor's acknowledgement of any command forwarded to it.
class AssistSettingNotifyCmd : public DataCommand {
public:
    explicit AssistSettingNotifyCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string device_id;
    std::string feed_back_cmd_guid;
    std::string feed_back_cmd_run_time_guid;
    std::string ext_str;
};

class ClearAssistCacheBufferCmd : public DataCommand {
public:
    explicit ClearAssistCacheBufferCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::uint64_t master_time_stamp = 0;
};

class AssistSensorFpsCmd : public DataCommand {
public:
    explicit AssistSensorFpsCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::uint64_t fps = 0;  // the main sensor's frame rate, rounded up
};

namespace MasterLink {
// One master command travels as its JSON object, several as one JSON array
// of their objects; empty text when a command cannot be written.
std::string MessageText(const std::vector<std::shared_ptr<const Command>>& commands);

// The master's answer completes a control's share when it names the
// control's run-time GUID and, when sentGuids is not empty, one of the
// commands the control sent.
bool IsAnswerTo(const MasterSettingNotifyCmd& answer, const std::string& controlGuid,
                const std::vector<std::string>& sentGuids = {});

// An assist sensor's answer counts when it names the control's run-time GUID
// and comes from one of the awaited sensors.
bool IsAnswerTo(const AssistSettingNotifyCmd& answer, const std::string& controlGuid,
                const std::vector<std::string>& awaitedDeviceIds);
}  // namespace MasterLink

}  // namespace Quorvane::command
