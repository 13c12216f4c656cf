/*
 * Turns the play-back, filter, profile and pin commands into JSON and back, and gathers the
 * play-state report around a frame. Reading starts with the common envelope and then requires the
 * command's own keys; writing adds a single result or payload key to the envelope. The report
 * works in two steps on the same command object: the step before the frame takes a snapshot, and
 * the step after it stores that snapshot in the core settings and renders the play-state model as
 * text.
 */
#include "Quorvane/command/PlayStateCmds.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/CommandJsonReader.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GlobalParameterManager.h"
#include "Quorvane/parameter/GlobalParameterModel.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

namespace Quorvane::command {

PlayStateCmd::PlayStateCmd(const std::string& guid) : DataCommand(guid, "PlayStateCmd", "PlayStateCmd", 2) {}

bool PlayStateCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "play_state_str", play_state_str);
}

bool PlayStateCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) || !reader::CarriesAll(value, {"play_state_str"})) {
        return false;
    }
    // The pointer is public and may have been cleared by a holder, so a new string is made just in
    // that case. Otherwise the existing string is overwritten in place, and whoever shares it sees
    // the new text.
    if (!play_state_str) {
        play_state_str = std::make_shared<std::string>();
    }
    reader::ReadScalarText(value["play_state_str"], "play_state_str", *play_state_str);
    return true;
}

// The base constructor takes only the GUID and fills in its own name, description and group 2, so
// the three are replaced in the body. Both JSON conversions are inherited, and the text still
// travels under "play_state_str".
RemovePlayRecordDataCmd::RemovePlayRecordDataCmd(const std::string& guid) : PlayStateCmd(guid) {
    name = "RemovePlayRecordDataCmd";
    description = "RemovePlayRecordDataCmd";
    group = 18;
}

PlayStateParameterRealTimeCmd::PlayStateParameterRealTimeCmd(const std::string& guid)
    : VekCommand(guid, "PlayStateParameterRealTimeCmd", "PlayStateParameterRealTimeCmd", 5, true, false, true, false,
                 false) {}

bool PlayStateParameterRealTimeCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "output_play_state_batch_info", output_play_state_batch_info);
}

void PlayStateParameterRealTimeCmd::VekInCoreModulePre() {
    // Without a running play-back manager the snapshot keeps what it held, zeros in a new command,
    // and the step after the frame stores those values.
    if (!RecordPlayBackStateManager::IsStartedUp()) {
        return;
    }
    // The fields are copied, not referenced, because the frame's work may change the play-back
    // data before the report is made.
    const PlayData& data = RecordPlayBackStateManager::Instance().GetPlayData();
    play_state.record_count_enable = data.record_count_enable;
    play_state.record_count = static_cast<std::int32_t>(data.record_count);
    play_state.slider_enable = data.slider_enable;
    play_state.frame_index = static_cast<std::int32_t>(data.frame_index);
    play_state.play_enable = data.play_enable;
    play_state.play_state = data.play_state;
    play_state.next_enable = data.next_enable;
    play_state.next_state = data.next_state;
    play_state.back_enable = data.back_enable;
    play_state.back_state = data.back_state;
    play_state.playback_enable = data.playback_enable;
    play_state.playback_state = data.playback_state;
    play_state.play_command = data.play_command;
}

void PlayStateParameterRealTimeCmd::VekInCoreModulePost() {
    // The values come from the snapshot and not from the play-back manager: a count of 7 at the
    // start is stored as 7 even if the manager holds 9 by now.
    auto& settings = setting::CoreSettingManager::Instance();
    {
        // One lock spans all the fields, so another thread that takes it never sees half of one
        // frame's state and half of another's. The block ends before the parameter model is
        // updated, so the lock is not held during that work.
        const auto lock = settings.Lock();
        auto& block = settings.PlayState;
        block.record_count_enable = play_state.record_count_enable;
        block.record_count = play_state.record_count;
        block.slider_enable = play_state.slider_enable;
        block.frame_index = play_state.frame_index;
        block.play_enable = play_state.play_enable;
        block.play_state = play_state.play_state;
        block.next_enable = play_state.next_enable;
        block.next_state = play_state.next_state;
        block.back_enable = play_state.back_enable;
        block.back_state = play_state.back_state;
        block.playback_enable = play_state.playback_enable;
        block.playback_state = play_state.playback_state;
        block.play_command = play_state.play_command;
    }
    // The settings are already stored at this point. If the manager is not running or has no such
    // model, only the report text stays as it was.
    if (!project::GlobalParameterManager::IsStartedUp()) {
        return;
    }
    const auto model = project::GlobalParameterManager::Instance().GetParameterModelByGuid(
        project::GlobalParameterModelCommonGuid::PlayStateModelGuid_);
    if (!model) {
        return;
    }
    // The model has to take over the settings before it is written out, or the text would describe
    // the state before this frame.
    model->UpdateSettingToParameter();
    Json::Value written;
    model->ConvertParameterToJson(written);
    output_play_state_batch_info = utility::JsonToStdString(written);
}

FilterDataCmd::FilterDataCmd(const std::string& guid) : DataCommand(guid, "FilterDataCmd", "FilterDataCmd!", 14) {}

bool FilterDataCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "parameter_serialize_string", parameter_serialize_string);
}

bool FilterDataCmd::ConvertFromJsonValue(const Json::Value& value) {
    return reader::ReadEnvelopeAnd(*this, value, "parameter_serialize_string", parameter_serialize_string);
}

// The registered name is "ProfileShowCmd", not the class name, so a lookup by name has to use that
// spelling.
ShowProfileCmd::ShowProfileCmd(const std::string& guid) : DataCommand(guid, "ProfileShowCmd", "ProfileShowCmd", 38) {}

// Only the attached project text goes out; the profile's type, name and show flag are input and
// are not echoed.
bool ShowProfileCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "project_info", project_info);
}

bool ShowProfileCmd::ConvertFromJsonValue(const Json::Value& value) {
    // The keys are checked and read one after another, so a refusal can come after some members
    // have changed: when "profile_show" is absent, profile_type already holds the new value. A
    // caller should use the members only after a true return.
    if (!Command::ConvertFromJsonValue(value) || !reader::CarriesAll(value, {"profile_type"})) {
        return false;
    }
    reader::Read(value["profile_type"], "profile_type", profile_type);
    if (!reader::CarriesAll(value, {"profile_show"})) {
        return false;
    }
    reader::Read(value["profile_show"], "profile_show", profile_show);
    if (!reader::CarriesAll(value, {"profile_name"})) {
        return false;
    }
    reader::Read(value["profile_name"], "profile_name", profile_name);
    return true;
}

StatisticsParamsPinCmd::StatisticsParamsPinCmd(const std::string& guid)
    : DataCommand(guid, "StatisticsParamsPinCmd", "StatisticsParamsPinCmd", 52) {}

// The answer carries just the outcome. Reading a request does not touch it, so it stays false
// until the code that handles the pin sets it.
bool StatisticsParamsPinCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "tool_param_pin_result", tool_param_pin_result);
}

bool StatisticsParamsPinCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) ||
        !reader::CarriesAll(value, {"tool_runtime_guid", "tool_param_runtime_guid", "tool_param_pin"})) {
        return false;
    }
    reader::Read(value["tool_runtime_guid"], "tool_runtime_guid", tool_runtime_guid);
    reader::Read(value["tool_param_runtime_guid"], "tool_param_runtime_guid", tool_param_runtime_guid);
    reader::Read(value["tool_param_pin"], "tool_param_pin", tool_param_pin);
    return true;
}

}  // namespace Quorvane::command
