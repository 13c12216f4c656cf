/*
 * Converts the play state between the settings, the play-back machine's PlayData and the neutral
 * PlayStateRecordFields that lies between them, and builds the play-state model text from the
 * result. For that text the machine's published record is copied into the settings first, then
 * taken over into the parameter model and written as JSON. The conversions are plain field copies
 * that keep no state; the last two functions need the modules to run.
 */
#include "Quorvane/route/job_system/PlayStateRecordFields.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GlobalParameterManager.h"
#include "Quorvane/route/control/RunningModule.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

#include <algorithm>
#include <limits>

namespace Quorvane::route {
namespace {

// A plain cast would wrap a negative number around: -3 would become 4294967293, while here it
// becomes 0.
std::uint32_t NonNegative(std::int32_t value) {
    return value < 0 ? 0U : static_cast<std::uint32_t>(value);
}

// Limits the value before the cast, so 3000000000 becomes 2147483647 and not a negative number.
std::int32_t Narrowed(std::uint32_t value) {
    return static_cast<std::int32_t>(
        std::min<std::uint32_t>(value, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// The flags count as set for any value but 0, while running needs play_state to be exactly 1. A
// next_state of 2 therefore comes back as 1 after a round trip, whereas back_state and
// playback_state are passed on as they are.
PlayStateRecordFields PlayRecordFromSettings(const setting::PlayStateSetting& play) {
    PlayStateRecordFields record;
    record.count_enabled = play.record_count_enable != 0;
    record.frame_count = NonNegative(play.record_count);
    record.index_enabled = play.slider_enable != 0;
    record.frame_index = NonNegative(play.frame_index);
    record.play_enabled = play.play_enable != 0;
    record.running = play.play_state == 1;
    record.step_enabled = play.next_enable != 0;
    record.step_requested = play.next_state != 0;
    record.back_enabled = play.back_enable != 0;
    record.back_state = play.back_state;
    record.playback_enabled = play.playback_enable != 0;
    record.playback_on = play.playback_state;
    record.event_code = play.play_command;
    return record;
}

// Overwrites only the fields named here in the caller's object; anything else it holds stays. For
// the shared settings the caller has to hold their lock.
void PlayRecordToSettings(const PlayStateRecordFields& record, setting::PlayStateSetting& play) {
    play.record_count_enable = record.count_enabled ? 1 : 0;
    play.record_count = Narrowed(record.frame_count);
    play.slider_enable = record.index_enabled ? 1 : 0;
    play.frame_index = Narrowed(record.frame_index);
    play.play_enable = record.play_enabled ? 1 : 0;
    play.play_state = record.running ? 1 : 0;
    play.next_enable = record.step_enabled ? 1 : 0;
    play.next_state = record.step_requested ? 1 : 0;
    play.back_enable = record.back_enabled ? 1 : 0;
    play.back_state = record.back_state;
    play.playback_enable = record.playback_enabled ? 1 : 0;
    play.playback_state = record.playback_on;
    play.play_command = record.event_code;
}

PlayStateRecordFields PlayRecordFromPlayData(const PlayData& data) {
    PlayStateRecordFields record;
    record.count_enabled = data.record_count_enable;
    record.frame_count = data.record_count;
    record.index_enabled = data.slider_enable;
    record.frame_index = data.frame_index;
    record.play_enabled = data.play_enable;
    record.running = data.play_state == 1;
    record.step_enabled = data.next_enable;
    record.step_requested = data.next_state != 0;
    record.back_enabled = data.back_enable;
    record.back_state = data.back_state;
    record.playback_enabled = data.playback_enable;
    record.playback_on = data.playback_state;
    record.event_code = data.play_command;
    return record;
}

// Starts from a default PlayData, so a field without a counterpart in the record gets its default
// and not the machine's current value.
PlayData PlayRecordToPlayData(const PlayStateRecordFields& record) {
    PlayData data;
    data.record_count_enable = record.count_enabled;
    data.record_count = record.frame_count;
    data.slider_enable = record.index_enabled;
    data.frame_index = record.frame_index;
    data.play_enable = record.play_enabled;
    data.play_state = record.running ? 1 : 0;
    data.next_enable = record.step_enabled;
    data.next_state = record.step_requested ? 1 : 0;
    data.back_enable = record.back_enabled;
    data.back_state = record.back_state;
    data.playback_enable = record.playback_enabled;
    data.playback_state = record.playback_on;
    data.play_command = record.event_code;
    return data;
}

// Returns false and leaves the settings untouched when either module does not run. It takes the
// settings lock itself, so a caller must not rely on holding it already.
bool CopyPublishedPlayRecordToSettings() {
    auto* settings = RunningModule<setting::CoreSettingManager>();
    auto* machine = RunningModule<RecordPlayBackStateManager>();
    if (settings == nullptr || machine == nullptr) {
        return false;
    }
    // Held until the return, so other users of the lock never see a half-copied play state.
    auto lock = settings->Lock();
    PlayRecordToSettings(PlayRecordFromPlayData(machine->GetPublished()), settings->PlayState);
    return true;
}

// Returns the text, or an empty string with the reason in failure. On success failure is not
// written, so the caller should pass it in empty.
std::string PublishedPlayStateModelText(std::string& failure) {
    auto* models = RunningModule<project::GlobalParameterManager>();
    if (models == nullptr || !CopyPublishedPlayRecordToSettings()) {
        failure = "the play-back modules do not run";
        return {};
    }
    auto model =
        models->GetParameterModelByGuid(project::GlobalParameterModelCommonGuid::PlayStateModelGuid_);
    if (!model) {
        failure = "no play-state model";
        return {};
    }
    // Has to come after the copy into the settings and before the conversion, or the JSON would
    // carry the model's earlier values.
    model->UpdateSettingToParameter();
    Json::Value json;
    model->ConvertParameterToJson(json);
    return utility::JsonToStdString(json);
}

}  // namespace Quorvane::route
