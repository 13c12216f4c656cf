#pragma once

// Test support for the batch module and the command visitors: a hub that
// records what reaches it, commands whose hooks write into a shared log, and
// a walk that takes a visitor through its route on the test's thread.

#include "Quorvane/command/Command.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/ActorSystemConfig.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/HandOffActor.h"
#include "common/utility/MsgPackSequence.h"

#include <caf/all.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quorvane::testing {

struct RecordedHubMessage {
    enum Kind { Notify, Visitor, PubJson, PubPack };
    Kind kind;
    StateNotifySharePtr notify;
    IModuleVisitorSharedPtr visitor;
    std::string text;
};

class RecordingHub {
public:
    RecordingHub() {
        system_ = std::make_unique<caf::actor_system>(config_);
        ActorManagerModule::SetRouteManagerFactory([this](caf::actor_system& sys, ActorSystemConfig&) {
            return sys.spawn<FunctionHandOffActor>([this](caf::event_based_actor*) -> caf::behavior { return Behavior(); });
        });
        utility::Module<ActorManagerModule>::StartUp(*system_, config_);
    }
    ~RecordingHub() {
        utility::Module<ActorManagerModule>::ShutDown();
        ActorManagerModule::SetRouteManagerFactory({});
        {
            // Recorded visitors may hold their cycle; let go of them first.
            std::lock_guard<std::mutex> lock(mutex_);
            messages_.clear();
        }
        system_.reset();
    }

    // The next message of the kind, taken out; empty when none came in time.
    std::optional<RecordedHubMessage> Next(RecordedHubMessage::Kind kind,
                                           std::chrono::seconds limit = std::chrono::seconds(60)) {
        std::unique_lock<std::mutex> lock(mutex_);
        std::optional<RecordedHubMessage> found;
        changed_.wait_for(lock, limit, [&] {
            for (auto it = messages_.begin(); it != messages_.end(); ++it) {
                if (it->kind == kind) {
                    found = std::move(*it);
                    messages_.erase(it);
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    // Waits until every message sent so far has been recorded: a marker
    // goes through the same mailbox behind them.
    void Settle() {
        auto marker = std::make_shared<IStateNotify>("settle-marker");
        ActorManagerModule::Instance().RouteMsg(StateNotifySharePtr(marker));
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(60), [&] {
            for (auto it = messages_.begin(); it != messages_.end(); ++it) {
                if (it->notify == marker) {
                    messages_.erase(it);
                    return true;
                }
            }
            return false;
        });
    }
    // How many messages of the kind are recorded now.
    std::size_t Count(RecordedHubMessage::Kind kind) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t count = 0;
        for (const auto& message : messages_) {
            count += message.kind == kind ? 1 : 0;
        }
        return count;
    }

private:
    void Add(RecordedHubMessage message) {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back(std::move(message));
        changed_.notify_all();
    }
    static RecordedHubMessage Text(RecordedHubMessage::Kind kind, const CommonNetMsgPtr& text) {
        return RecordedHubMessage{kind, nullptr, nullptr, text ? *text : std::string()};
    }
    caf::behavior Behavior() {
        return {
            [this](StateNotifySharePtr notify) {
                Add(RecordedHubMessage{RecordedHubMessage::Notify, std::move(notify), nullptr, {}});
            },
            [](std::uint32_t, try_init_state) {},
            [this](init_module_visitor, IModuleVisitorSharedPtr visitor) {
                Add(RecordedHubMessage{RecordedHubMessage::Visitor, nullptr, std::move(visitor), {}});
            },
            [this](backend_pub_to_frontend_json, CommonNetMsgPtr text) {
                Add(Text(RecordedHubMessage::PubJson, text));
            },
            [this](backend_pub_to_frontend_pack, CommonNetMsgPtr text) {
                Add(Text(RecordedHubMessage::PubPack, text));
            },
        };
    }

    ActorSystemConfig config_;
    std::unique_ptr<caf::actor_system> system_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<RecordedHubMessage> messages_;
};

// A command whose hooks append "<name>:<hook>" to a shared log.
class LoggingVekCommand : public command::VekCommand {
public:
    using Log = std::vector<std::string>;

    LoggingVekCommand(std::string guid, std::string name, std::shared_ptr<Log> log, bool corePending = true,
                      bool logicPending = false)
        : VekCommand(std::move(guid), std::move(name), "", 7, corePending, logicPending, true, false, true),
          log_(std::move(log)) {}

    void VekInLogicMoule() override { Note("logic"); }
    void VekInCoreModulePre() override { Note("core-pre"); }
    void VekInCoreModulePost() override { Note("core-post"); }
    void VekInReconstructionModulePre() override { Note("recon-pre"); }
    void VekInReconstructionModulePost() override { Note("recon-post"); }
    void VekInPointGenModulePost() override { Note("cloud-post"); }
    std::shared_ptr<std::string> ConvertToBuffer() const override { return buffer; }
    bool ConvertToJsonValue(Json::Value& value) const override {
        return !json_fails && VekCommand::ConvertToJsonValue(value);
    }

    // Hooks named here throw instead of logging.
    std::vector<std::string> throwing_hooks;
    bool json_fails = false;
    std::shared_ptr<std::string> buffer;

private:
    void Note(const std::string& hook) {
        for (const auto& throwing : throwing_hooks) {
            if (throwing == hook) {
                throw std::runtime_error(hook + " broke");
            }
        }
        if (log_) {
            log_->push_back(name + ":" + hook);
        }
    }

    std::shared_ptr<Log> log_;
};

// Takes a visitor through its route as the hub and the modules would, on
// this thread: entry, the three phases, then the next module; returns the
// modules it ran in. Stops after maxSteps modules.
inline std::vector<EModuleTyp> WalkVisitor(IModuleVisitor& visitor, std::size_t maxSteps = 16) {
    std::vector<EModuleTyp> visited;
    EModuleTyp module = visitor.GetInitVekModule();
    while (module != EModuleTyp_None && visited.size() < maxSteps) {
        visited.push_back(module);
        visitor.EntranceModule(module);
        visitor.PreUpdate();
        visitor.FixedUpdate();
        visitor.PostUpdate();
        module = visitor.GetNexVekModule();
    }
    return visited;
}

// The four objects of a MessagePack batch.
struct DecodedPackBatch {
    std::string guid;
    std::string run_time_guid;
    std::vector<std::string> json_texts;
    std::vector<std::string> buffers;
    bool whole = false;  // read without error and nothing left over
};

inline DecodedPackBatch DecodePackBatch(const std::string& bytes) {
    DecodedPackBatch batch;
    utility::MsgPackSequence objects(bytes.data(), bytes.size(), 8);
    const auto str = [](const msgpack::object& object) {
        if (object.type != msgpack::type::STR) {
            throw msgpack::type_error();
        }
        return std::string(object.via.str.ptr, object.via.str.size);
    };
    auto readStrings = [&](std::vector<std::string>& out) {
        const msgpack::object_array& texts = utility::MsgPackSequence::Elements(objects.Next());
        out.clear();
        for (std::uint32_t i = 0; i < texts.size; ++i) {
            out.push_back(str(texts.ptr[i]));
        }
    };
    try {
        batch.guid = str(objects.Next());
        batch.run_time_guid = str(objects.Next());
        readStrings(batch.json_texts);
        readStrings(batch.buffers);
        batch.whole = objects.AtEnd();
    } catch (const std::exception&) {
        batch.whole = false;
    }
    return batch;
}

}  // namespace Quorvane::testing
