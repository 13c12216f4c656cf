/*
 * Turns the times of receipts and of empty looks into one answer, look again or sleep: Received
 * notes whether messages flow, and LookAgain passes an overlong gap between looks to WatchRest,
 * whose rest then rules out watching.
 */
#include "Quorvane/transport/FlowWatch.h"

#include <algorithm>

namespace Transport::v1 {

WatchRest::WatchRest(Clock::duration shortest, Clock::duration longest, Clock::duration recall)
    : shortest_(shortest), longest_(longest), recall_(recall), rest_(shortest) {}

void WatchRest::Lost(Clock::time_point now) {
    // With rests of 5 to 20 ms, losses within the recall give 5, 10, 20 and again 20 ms.
    rest_ = lost_ && now - last_loss_ < recall_ ? std::min(rest_ * 2, longest_) : shortest_;
    lost_ = true;
    last_loss_ = now;
    until_ = now + rest_;
}

FlowWatch::FlowWatch(Clock::duration watch, Clock::duration lostCore, Clock::duration shortestRest,
                     Clock::duration longestRest, Clock::duration recall)
    : watch_(watch), lost_core_(lostCore), rest_(shortestRest, longestRest, recall) {}

void FlowWatch::Received(Clock::time_point now) {
    flowing_ = now - last_receipt_ < watch_;
    last_receipt_ = now;
    // Handling the messages is not time between looks.
    looked_ = false;
}

bool FlowWatch::LookAgain(Clock::time_point now) {
    if (looked_ && now - last_look_ > lost_core_) {
        rest_.Lost(now);
    }
    // Evaluated after Lost, so the look that finds the core lost already answers false.
    looked_ = flowing_ && now - last_receipt_ < watch_ && !rest_.Resting(now);
    last_look_ = now;
    return looked_;
}

}  // namespace Transport::v1
