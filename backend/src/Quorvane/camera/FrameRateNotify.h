#pragma once

#include "Quorvane/core/IStateNotify.h"

#include <cstdint>

namespace Quorvane {

// A new acquisition frame rate, for every module whose main loop is paced by it.
class FrameRateNotify : public IStateNotify {
public:
    explicit FrameRateNotify(std::uint32_t rate = 200)
        : IStateNotify(CommonNotifyName::frame_rate_notify_), frame_rate(rate) {}
    std::uint32_t frame_rate;  // frames per second
};

}  // namespace Quorvane
