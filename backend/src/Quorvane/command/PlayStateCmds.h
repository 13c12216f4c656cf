#pragma once

#include "Quorvane/command/Command.h"

#include <cstdint>
#include <memory>
#include <string>

// Play-back of recorded frames, the desktop program's display selection,
// the data filter, statistics pins and the periodic play-state report.
namespace Quorvane::command {

// Served under group 3, which its sender sets.
class PlayStateCmd : public DataCommand {
public:
    explicit PlayStateCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    // Reading replaces the text, not the object its holders share.
    std::shared_ptr<std::string> play_state_str = std::make_shared<std::string>();
};

class RemovePlayRecordDataCmd : public PlayStateCmd {
public:
    explicit RemovePlayRecordDataCmd(const std::string& guid);
};

// The thirteen fields of the play-back summary, in their order.
struct PlayStateRecord {
    std::uint8_t record_count_enable = 0;
    std::int32_t record_count = 0;
    std::uint8_t slider_enable = 0;
    std::int32_t frame_index = 0;
    std::uint8_t play_enable = 0;
    std::uint8_t play_state = 0;
    std::uint8_t next_enable = 0;
    std::uint8_t next_state = 0;
    std::uint8_t back_enable = 0;
    std::uint8_t back_state = 0;
    std::uint8_t playback_enable = 0;
    std::uint8_t playback_state = 0;
    std::uint8_t play_command = 0;
};

// Copies the play-back state at the start of a frame into the core
// settings after the frame and reports the play-state model.
class PlayStateParameterRealTimeCmd : public VekCommand {
public:
    explicit PlayStateParameterRealTimeCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    void VekInCoreModulePre() override;
    void VekInCoreModulePost() override;

    std::string output_play_state_batch_info;
    PlayStateRecord play_state;
};

class FilterDataCmd : public DataCommand {
public:
    explicit FilterDataCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string parameter_serialize_string;
};

class ShowProfileCmd : public DataCommand {
public:
    explicit ShowProfileCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    // Attached by the show-profile control; written empty until then.
    std::shared_ptr<std::string> project_info;
    std::string profile_name;
    std::uint32_t profile_type = 0;
    bool profile_show = false;
};

class StatisticsParamsPinCmd : public DataCommand {
public:
    explicit StatisticsParamsPinCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string tool_runtime_guid;
    std::string tool_param_runtime_guid;
    bool tool_param_pin = false;
    bool tool_param_pin_result = false;
};

}  // namespace Quorvane::command
