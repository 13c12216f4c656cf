#include "Quorvane/transport/FlowWatch.h"

namespace Transport::v1 {

FlowWatch::FlowWatch(Clock::duration watch, Clock::duration lostCore, Clock::duration rest)
    : watch_(watch), lost_core_(lostCore), rest_(rest) {}

void FlowWatch::Received(Clock::time_point now) {
    flowing_ = now - last_receipt_ < watch_;
    last_receipt_ = now;
    // Handling the messages is not time between looks.
    looked_ = false;
}

bool FlowWatch::LookAgain(Clock::time_point now) {
    if (looked_ && now - last_look_ > lost_core_) {
        rest_until_ = now + rest_;
    }
    looked_ = flowing_ && now - last_receipt_ < watch_ && now >= rest_until_;
    last_look_ = now;
    return looked_;
}

}  // namespace Transport::v1
