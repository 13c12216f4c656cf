#pragma once

// Test support: a hub that only records what states, controls and visitors
// send it, so that a test can run them on its own thread and feed the
// notifications back itself.

#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/ActorSystemConfig.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/HandOffActor.h"

#include <caf/all.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Quorvane::testing {

struct HubMessage {
    enum Kind { Notify, WorkerNotify, Visitor, ToOtherBackends, ToFrontend, ToMainBackend, Atom, WorkerTryInit, Layout };
    explicit HubMessage(Kind what, StateNotifySharePtr notification = nullptr)
        : kind(what), notify(std::move(notification)) {}
    Kind kind;
    StateNotifySharePtr notify;
    std::uint32_t mask = 0;
    IModuleVisitorSharedPtr visitor;
    std::string text;  // the JSON text, or the atom's name
    SensorLayoutInfoType layout;
};

class RouteTestHub {
public:
    RouteTestHub() {
        system_ = std::make_unique<caf::actor_system>(config_);
        ActorManagerModule::SetRouteManagerFactory([this](caf::actor_system& sys, ActorSystemConfig&) {
            return sys.spawn<FunctionHandOffActor>([this](caf::event_based_actor*) -> caf::behavior { return Behavior(); });
        });
        utility::Module<ActorManagerModule>::StartUp(*system_, config_);
        // The start-up's own masked try_init_state.
        Next(HubMessage::WorkerTryInit);
    }
    ~RouteTestHub() {
        utility::Module<ActorManagerModule>::ShutDown();
        ActorManagerModule::SetRouteManagerFactory({});
        system_.reset();
    }

    // The first message of the kind that passes the filter, taken out; the
    // others stay. Empty when none came within the limit.
    std::optional<HubMessage> Next(HubMessage::Kind kind, std::function<bool(const HubMessage&)> filter = {},
                                   std::chrono::seconds limit = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(mutex_);
        std::optional<HubMessage> found;
        changed_.wait_for(lock, limit, [&] {
            for (auto it = messages_.begin(); it != messages_.end(); ++it) {
                if (it->kind == kind && (!filter || filter(*it))) {
                    found = std::move(*it);
                    messages_.erase(it);
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // The next notification for the hub's state with that name.
    StateNotifySharePtr NextNotify(const std::string& name, std::chrono::seconds limit = std::chrono::seconds(20)) {
        auto message = Next(
            HubMessage::Notify, [&](const HubMessage& m) { return m.notify && m.notify->GetNotifyName() == name; },
            limit);
        return message ? message->notify : nullptr;
    }
    // Whether a message of the kind is waiting now (no wait).
    bool Has(HubMessage::Kind kind, std::function<bool(const HubMessage&)> filter = {}) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& message : messages_) {
            if (message.kind == kind && (!filter || filter(message))) return true;
        }
        return false;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.clear();
    }

private:
    void Add(HubMessage message) {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back(std::move(message));
        changed_.notify_all();
    }
    HubMessage Text(HubMessage::Kind kind, const CommonNetMsgPtr& text) {
        HubMessage message(kind, nullptr);
        message.text = text ? *text : std::string();
        return message;
    }
    HubMessage AtomMessage(const char* name) {
        HubMessage message(HubMessage::Atom, nullptr);
        message.text = name;
        return message;
    }
    caf::behavior Behavior() {
        return {
            [this](StateNotifySharePtr notify) { Add(HubMessage(HubMessage::Notify, std::move(notify))); },
            [this](std::uint32_t mask, StateNotifySharePtr notify) {
                HubMessage message(HubMessage::WorkerNotify, std::move(notify));
                message.mask = mask;
                Add(std::move(message));
            },
            [this](std::uint32_t mask, try_init_state) {
                HubMessage message(HubMessage::WorkerTryInit, nullptr);
                message.mask = mask;
                Add(std::move(message));
            },
            [this](init_module_visitor, IModuleVisitorSharedPtr visitor) {
                HubMessage message(HubMessage::Visitor, nullptr);
                message.visitor = std::move(visitor);
                Add(std::move(message));
            },
            [this](main_backend_to_other_backend_json, CommonNetMsgPtr text) {
                Add(Text(HubMessage::ToOtherBackends, text));
            },
            [this](main_request_to_frontend, CommonNetMsgPtr text) { Add(Text(HubMessage::ToFrontend, text)); },
            [this](assist_request_to_main_backend, CommonNetMsgPtr text) {
                Add(Text(HubMessage::ToMainBackend, text));
            },
            [this](const SensorLayoutInfoType& layout) {
                HubMessage message(HubMessage::Layout, nullptr);
                message.layout = layout;
                Add(std::move(message));
            },
            [this](try_init_state) { Add(AtomMessage("try_init_state")); },
            [this](switch_to_hand_shake_state) { Add(AtomMessage("switch_to_hand_shake_state")); },
            [this](switch_to_job_sync_state) { Add(AtomMessage("switch_to_job_sync_state")); },
            [this](switch_run_time_state) { Add(AtomMessage("switch_run_time_state")); },
        };
    }

    ActorSystemConfig config_;
    std::unique_ptr<caf::actor_system> system_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<HubMessage> messages_;
};

}  // namespace Quorvane::testing
