#pragma once

#include <chrono>

namespace Transport::v1 {

// How long a thread that found it lost its core while watching sleeps
// instead of watching: short after a lone loss, doubled for each loss
// within `recall` of the last, up to the longest.
class WatchRest {
public:
    using Clock = std::chrono::steady_clock;

    WatchRest(Clock::duration shortest, Clock::duration longest, Clock::duration recall);

    // The thread was kept from its core until now.
    void Lost(Clock::time_point now);
    // Whether the thread sleeps rather than watches at now.
    bool Resting(Clock::time_point now) const { return now < until_; }

private:
    Clock::duration shortest_;
    Clock::duration longest_;
    Clock::duration recall_;
    Clock::duration rest_;
    Clock::time_point until_{};
    // When the thread last lost its core; none yet at first.
    bool lost_ = false;
    Clock::time_point last_loss_{};
};

// Decides when the reception thread looks at its sockets again without
// sleeping. Waking a sleeping thread costs more than a short message, so while
// messages come close together the thread keeps looking for a while after
// the last one, giving its core to other runnable threads between looks. But a
// busy thread that takes the core keeps it for its whole time slice
// (milliseconds), where a sleeping thread is let back in as soon as it is
// woken. So once the thread finds it was kept from its core between two looks,
// it sleeps between messages for a rest period: on a shared core, watching
// only puts it behind the other thread. A rest starts short, so a thread that
// ran in between once costs little, and doubles while the core keeps being
// taken.
class FlowWatch {
public:
    using Clock = std::chrono::steady_clock;

    // watch: how long after the last message the thread keeps looking;
    // lostCore: a time between two looks that means the thread lost its core;
    // shortestRest, longestRest: how long it then sleeps between messages;
    // recall: a loss within this time of the last one doubles the rest.
    FlowWatch(Clock::duration watch, Clock::duration lostCore, Clock::duration shortestRest,
              Clock::duration longestRest, Clock::duration recall);

    // Messages were taken at now.
    void Received(Clock::time_point now);
    // The sockets had nothing at now. True when the thread should look again
    // without sleeping; false when it should sleep until woken.
    bool LookAgain(Clock::time_point now);

private:
    Clock::duration watch_;
    Clock::duration lost_core_;
    WatchRest rest_;
    Clock::time_point last_receipt_{};
    // Whether the last two messages came within the watch.
    bool flowing_ = false;
    // The previous look, when it was a look without sleeping and nothing
    // (no message, no sleep) came between it and the next.
    bool looked_ = false;
    Clock::time_point last_look_{};
};

}  // namespace Transport::v1
