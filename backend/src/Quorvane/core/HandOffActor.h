#pragma once

// CAF (not built with the thread sanitizer) hands each message from the
// sender's thread to the receiver's through its mailbox, an event-based actor
// from one worker thread to the next through its scheduler, and an actor to
// the thread that drops its last reference, all through the library's own
// atomics, which the sanitizer cannot see. An actor built on these marks each
// of those hand-offs on itself, so that what a handler reads of its message
// or of its own members is ordered after what the sender or the previous
// handler wrote. The marks compile to nothing in every other build. Include
// only where an actor class is defined.

#include "common/utility/SanitizerHandOff.h"

#include <caf/behavior.hpp>
#include <caf/blocking_actor.hpp>
#include <caf/detail/behavior_impl.hpp>
#include <caf/error.hpp>
#include <caf/event_based_actor.hpp>
#include <caf/mailbox_element.hpp>
#include <caf/make_counted.hpp>
#include <caf/resumable.hpp>
#include <caf/send.hpp>

#include <chrono>
#include <functional>
#include <utility>

namespace Quorvane {

// Where every hand-off of one actor is marked, whichever class names it.
inline const void* HandOffAddress(const caf::abstract_actor* actor) {
    return actor;
}

// A message that CAF's clock thread delivers later: built and handed over
// here, on the sender's thread, since the clock's own hand-off is not seen.
template <class... Ts>
void DelayedHandOffSend(const caf::actor& to, std::chrono::milliseconds delay, Ts&&... contents) {
    caf::message message = caf::make_message(std::forward<Ts>(contents)...);
    utility::MarkHandedOver(HandOffAddress(caf::actor_cast<caf::abstract_actor*>(to)));
    caf::delayed_anon_send(to, delay, std::move(message));
}

template <class Base>
class HandOffActor : public Base {
public:
    using Base::Base;

    // The message is whole once it reaches the mailbox.
    void enqueue(caf::mailbox_element_ptr what, caf::execution_unit* host) override {
        utility::MarkHandedOver(HandOffAddress(this));
        Base::enqueue(std::move(what), host);
    }

    // After the constructor, before the actor first runs elsewhere.
    void launch(caf::execution_unit* host, bool lazy, bool hide) override {
        utility::MarkHandedOver(HandOffAddress(this));
        Base::launch(host, lazy, hide);
    }

    // The actor's last work (its on_exit among it), for the destructor.
    bool cleanup(caf::error&& reason, caf::execution_unit* host) override {
        const bool cleaned = Base::cleanup(std::move(reason), host);
        utility::MarkHandedOver(HandOffAddress(this));
        return cleaned;
    }

    // Runs on the thread that drops the last reference, before the destructor.
    void on_destroy() override {
        utility::MarkTakenOver(HandOffAddress(this));
        Base::on_destroy();
    }
};

// Each message is taken over before CAF binds it to a handler, and the
// actor's state is handed to whichever worker thread runs the next one.
class HandOffEventBasedActor : public HandOffActor<caf::event_based_actor> {
public:
    using HandOffActor<caf::event_based_actor>::HandOffActor;

    caf::resumable::resume_result resume(caf::execution_unit* host, std::size_t maxThroughput) override {
        // What the constructor or the previous run on another worker set
        // (the behaviour, the exit and down handlers CAF runs outside consume).
        utility::MarkTakenOver(HandOffAddress(this));
        const caf::resumable::resume_result result =
            HandOffActor<caf::event_based_actor>::resume(host, maxThroughput);
        utility::MarkHandedOver(HandOffAddress(this));
        return result;
    }

protected:
    caf::invoke_message_result consume(caf::mailbox_element& element) override {
        utility::MarkTakenOver(HandOffAddress(this));
        const caf::invoke_message_result result = HandOffActor<caf::event_based_actor>::consume(element);
        utility::MarkHandedOver(HandOffAddress(this));
        return result;
    }
};

// A blocking actor's behaviour that takes each message over before CAF binds
// it to a handler.
class HandOffBehavior : public caf::detail::behavior_impl {
public:
    HandOffBehavior(const void* address, caf::behavior inner)
        : caf::detail::behavior_impl(inner.timeout()), address_(address), inner_(std::move(inner)) {}

    caf::match_case::result invoke(caf::detail::invoke_result_visitor& visitor,
                                   caf::type_erased_tuple& message) override {
        utility::MarkTakenOver(address_);
        return inner_(visitor, message);
    }
    void handle_timeout() override { inner_.handle_timeout(); }

private:
    const void* address_;
    caf::behavior inner_;
};

// A detached actor runs on a thread of its own; it takes each message over
// through the behaviour TakingOver wraps.
class HandOffBlockingActor : public HandOffActor<caf::blocking_actor> {
public:
    using HandOffActor<caf::blocking_actor>::HandOffActor;

protected:
    caf::behavior TakingOver(caf::behavior inner) {
        caf::behavior wrapped;
        wrapped.assign(caf::intrusive_ptr<caf::detail::behavior_impl>(
            caf::make_counted<HandOffBehavior>(HandOffAddress(this), std::move(inner))));
        return wrapped;
    }
    // First in act(), on the actor's own thread: what the constructor set.
    void TakeOverFromLaunch() { utility::MarkTakenOver(HandOffAddress(this)); }
};

// An event-based actor whose behaviour a function makes (a test's hub or
// probe worker), with the hand-offs marked.
class FunctionHandOffActor : public HandOffEventBasedActor {
public:
    using MakeBehavior = std::function<caf::behavior(caf::event_based_actor*)>;
    FunctionHandOffActor(caf::actor_config& config, MakeBehavior make)
        : HandOffEventBasedActor(config), make_(std::move(make)) {}

    caf::behavior make_behavior() override { return make_(this); }

private:
    MakeBehavior make_;
};

}  // namespace Quorvane
