#include "Quorvane/transport/FlowWatch.h"

#include <algorithm>

namespace Transport::v1 {

FlowWatch::FlowWatch(Clock::duration watch, Clock::duration lostCore, Clock::duration shortestRest,
                     Clock::duration longestRest, Clock::duration recall)
    : watch_(watch),
      lost_core_(lostCore),
      shortest_rest_(shortestRest),
      longest_rest_(longestRest),
      recall_(recall),
      rest_(shortestRest) {}

void FlowWatch::Received(Clock::time_point now) {
    flowing_ = now - last_receipt_ < watch_;
    last_receipt_ = now;
    // Handling the messages is not time between looks.
    looked_ = false;
}

bool FlowWatch::LookAgain(Clock::time_point now) {
    if (looked_ && now - last_look_ > lost_core_) {
        rest_ = lost_ && now - last_loss_ < recall_ ? std::min(rest_ * 2, longest_rest_) : shortest_rest_;
        lost_ = true;
        last_loss_ = now;
        rest_until_ = now + rest_;
    }
    looked_ = flowing_ && now - last_receipt_ < watch_ && now >= rest_until_;
    last_look_ = now;
    return looked_;
}

}  // namespace Transport::v1
