#pragma once

#include "Quorvane/core/IStateNotify.h"

#include <cstdint>

namespace Quorvane {

// What the next frames execute: a recorded frame or live acquisition, with
// or without recording, and whether one single live frame is pending.
class FrameVekStateNotify : public IStateNotify {
public:
    FrameVekStateNotify(bool replayFrame, std::uint32_t replayIndex, bool liveRunning, bool isRecording,
                        bool singleFrame)
        : IStateNotify(CommonNotifyName::frame_vek_state_notify_),
          replay_frame(replayFrame),
          replay_index(replayIndex),
          live_running(liveRunning),
          recording(isRecording),
          single_frame(singleFrame) {}

    bool replay_frame;
    std::uint32_t replay_index;  // 1-based record to execute
    bool live_running;
    bool recording;
    bool single_frame;
};

}  // namespace Quorvane
