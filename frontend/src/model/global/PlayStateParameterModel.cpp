/*
 * Mirrors the recording and playback fields into a group of 13 members and sends that whole tree
 * as text in one command. A send checks the frame numbers, copies the fields into the tree,
 * converts it to JSON and only then makes the command. Frame numbers are 64-bit in the fields and
 * 32-bit in the tree, while states are 8-bit in the fields and wider in the tree, so each
 * direction has its own range check.
 */
#include "model/global/PlayStateParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "Quorvane/parameter/ParameterTree.h"
#include "command/PlayJobCommands.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <limits>

namespace Quorvane {

using namespace parameter::access;
using parameter::tree::At;

namespace {

// Group members: the request, then the flag and state of each control.
enum : std::uint32_t {
    // These numbers are places in the group the constructor builds and the "index" values in the
    // JSON; moving one means changing the constructor too.
    kPlayRequest = 0,
    kPlaybackEnabled = 1,
    kPlaybackState = 2,
    kBackEnabled = 3,
    kRecordState = 4,
    kFrontEnabled = 5,
    kFrontState = 6,
    kPlayEnabled = 7,
    kPlayState = 8,
    kFramePositionEnabled = 9,
    kFramePosition = 10,
    kFrameCountEnabled = 11,
    kFrameCount = 12,
};

bool Fits32(std::int64_t value) {
    // Both ends are included: 2147483647 fits and 2147483648 does not.
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

// A state member of the sensor outside 0-255 is no state.
std::uint8_t State(int value) {
    // 255 is kept, while 256 and -1 become 0; a bare cast would turn 257 into 1.
    return value < 0 || value > 0xFF ? 0 : static_cast<std::uint8_t>(value);
}

}  // namespace

PlayStateParameterModel::PlayStateParameterModel(std::string guid) : GlobalParameterModel(std::move(guid)) {
    parameter_ = MakeGroup(
        {MakeWith<Int32ValueParameter>(play_request), MakeWith<BooleanValueParameter>(playback_enabled),
         MakeWith<Int32ValueParameter>(playback_state), MakeWith<BooleanValueParameter>(back_enabled),
         MakeWith<Int32ValueParameter>(record_state), MakeWith<BooleanValueParameter>(front_enabled),
         MakeWith<Int32ValueParameter>(front_state), MakeWith<BooleanValueParameter>(play_enabled),
         MakeWith<Int32ValueParameter>(play_state), MakeWith<BooleanValueParameter>(frame_position_enabled),
         MakeWith<Int32ValueParameter>(static_cast<int>(frame_position)),
         MakeWith<BooleanValueParameter>(frame_count_enabled),
         MakeWith<Int32ValueParameter>(static_cast<int>(frame_count))});
}

void PlayStateParameterModel::UpdateModelToParameter() {
    // The return type must be a reference, since the assignments below write through it into the
    // tree; a plain auto return would give a copy.
    const auto integer = [this](std::uint32_t index) -> int& {
        return ValueOf(*At<Int32ValueParameter>(parameter_, {index}));
    };
    const auto flag = [this](std::uint32_t index) -> bool& {
        return ValueOf(*At<BooleanValueParameter>(parameter_, {index}));
    };
    integer(kPlayRequest) = play_request;
    flag(kPlaybackEnabled) = playback_enabled;
    integer(kPlaybackState) = playback_state;
    flag(kBackEnabled) = back_enabled;
    integer(kRecordState) = record_state;
    flag(kFrontEnabled) = front_enabled;
    integer(kFrontState) = front_state;
    flag(kPlayEnabled) = play_enabled;
    integer(kPlayState) = play_state;
    flag(kFramePositionEnabled) = frame_position_enabled;
    flag(kFrameCountEnabled) = frame_count_enabled;
    // The members are 32-bit; the caller checked the frames fit.
    if (Fits32(frame_position)) {
        integer(kFramePosition) = static_cast<int>(frame_position);
    }
    if (Fits32(frame_count)) {
        integer(kFrameCount) = static_cast<int>(frame_count);
    }
}

void PlayStateParameterModel::UpdateParameterToModel() {
    // Returns a copy here, as the tree is only read.
    const auto integer = [this](std::uint32_t index) {
        return ValueOf(*At<Int32ValueParameter>(parameter_, {index}));
    };
    const auto flag = [this](std::uint32_t index) {
        return ValueOf(*At<BooleanValueParameter>(parameter_, {index}));
    };
    play_request = State(integer(kPlayRequest));
    playback_enabled = flag(kPlaybackEnabled);
    playback_state = State(integer(kPlaybackState));
    back_enabled = flag(kBackEnabled);
    record_state = State(integer(kRecordState));
    front_enabled = flag(kFrontEnabled);
    front_state = State(integer(kFrontState));
    play_enabled = flag(kPlayEnabled);
    play_state = State(integer(kPlayState));
    frame_position_enabled = flag(kFramePositionEnabled);
    // Widening from 32 to 64 bits loses nothing, so the frame numbers need no check in this
    // direction.
    frame_position = integer(kFramePosition);
    frame_count_enabled = flag(kFrameCountEnabled);
    frame_count = integer(kFrameCount);
}

bool PlayStateParameterModel::SendModelToBackend(Done done) {
    // Used on the paths that end before Queue, which calls done itself; so done is called once
    // whichever way the send ends.
    const auto finish = [&done](bool result) {
        if (done) {
            done(result);
        }
        return result;
    };
    // Must come before the tree is updated: a refused send then leaves the tree wholly as it was.
    if (!Fits32(frame_position) || !Fits32(frame_count)) {
        ReportGlobalModelProblem("play state: frame position " + std::to_string(frame_position) +
                                 " or count " + std::to_string(frame_count) + " beyond 32 bits not sent");
        return finish(false);
    }
    // From here on the tree holds the new request, even if making or sending the command fails.
    UpdateModelToParameter();
    Json::Value json;
    if (!ConvertParameterToJson(json)) {
        return finish(false);
    }
    const auto command = std::dynamic_pointer_cast<command::PlayStateCmd>(CreateCommand(kCommandGuid));
    const std::string text = utility::JsonToStdString(json);
    // A command of another class is null after the cast and ends here like one that was not made.
    if (!command || text.empty()) {
        return finish(false);
    }
    command->SetPlayState(text);
    return Queue(command, done);
}

}  // namespace Quorvane
