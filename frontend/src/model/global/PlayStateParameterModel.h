#pragma once

#include "model/global/GlobalParameterModel.h"

#include <cstdint>

namespace Quorvane {

// Recording and playback: what the sensor allows (the enabled flags), where
// it is (the states, the frame position and count), and what the panel
// asks (play_request: 0 go to frame_position, 2 back, 3 front, 4 play).
class PlayStateParameterModel : public GlobalParameterModel {
public:
    static constexpr const char* kCommandGuid = "33F4DBEE-0F49-4981-9AFA-02FEB88BA8B7";

    explicit PlayStateParameterModel(std::string guid);

    void UpdateModelToParameter() override;
    void UpdateParameterToModel() override;
    // The tree's JSON as the play-state command's text. A frame count or
    // position beyond 32 bits is refused with a log line, never wrapped;
    // done gets the result.
    bool SendModelToBackend(Done done) override;

    bool frame_count_enabled = false;
    std::int64_t frame_count = 0;
    bool frame_position_enabled = false;
    std::int64_t frame_position = 0;
    bool play_enabled = true;
    std::uint8_t play_state = 0;
    bool front_enabled = true;
    std::uint8_t front_state = 0;
    bool back_enabled = true;
    std::uint8_t record_state = 3;
    bool playback_enabled = true;
    std::uint8_t playback_state = 0;
    std::uint8_t play_request = 0;
};

}  // namespace Quorvane
