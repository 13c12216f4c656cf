#pragma once

// Test support for the run-time controls: a manual clock for their waits,
// numbered correlation GUIDs, scriptable master and assist sensors, and a
// driver that runs a run-time state against the recording hub, handing the
// notifications back, answering for the other backends and walking the
// visitors through a fake set of modules.

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/CommonControlBase.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/ControlVisitors.h"
#include "Quorvane/route/states/RunTimeState.h"
#include "Quorvane/route/testing/DesktopClientTestSupport.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <typeindex>
#include <utility>
#include <vector>

namespace Quorvane::testing {

// A digital output switched on or off for one event, the rest at its defaults.
inline setting::DigitalOutputSetting DigitalOutputFor(bool enable, std::uint32_t event) {
    setting::DigitalOutputSetting output;
    output.enable = enable;
    output.trigger_event = event;
    return output;
}

// Holds every time-out a control schedules until the test fires it, and
// numbers the correlation GUIDs ("CONTROL-1", ...). Undone on destruction.
class ManualControlClock {
public:
    ManualControlClock() {
        route::CommonControlBase::SetWaitScheduler(
            [this](std::chrono::milliseconds, std::shared_ptr<IStateNotify> notify) {
                std::lock_guard<std::mutex> lock(mutex_);
                pending_.push_back(std::move(notify));
            });
        route::CommonControlBase::SetGuidSource([this] { return "CONTROL-" + std::to_string(++guids_); });
    }
    ~ManualControlClock() {
        route::CommonControlBase::SetWaitScheduler({});
        route::CommonControlBase::SetGuidSource({});
    }
    ManualControlClock(const ManualControlClock&) = delete;
    ManualControlClock& operator=(const ManualControlClock&) = delete;

    // Every time-out scheduled so far, as if its time had come.
    std::vector<std::shared_ptr<IStateNotify>> Expire() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(pending_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<IStateNotify>> pending_;
    int guids_ = 0;
};

// Walks one visitor through the modules as their frame loops would, every
// phase on the test's thread; a module outside the mask drops it. The
// modules it visited, in order.
inline std::vector<EModuleTyp> WalkVisitor(IModuleVisitor& visitor, std::uint32_t presentModules) {
    std::vector<EModuleTyp> visited;
    EModuleTyp module = visitor.GetInitVekModule();
    while (module != EModuleTyp_None) {
        if ((module & presentModules) == 0) {
            visitor.OnDropped();
            break;
        }
        visited.push_back(module);
        visitor.EntranceModule(module);
        visitor.PreUpdate();
        visitor.FixedUpdate();
        visitor.PostUpdate();
        module = visitor.GetNexVekModule();
    }
    return visited;
}

// A play-back machine environment without a recording.
class QuietPlayBack : public PlayBackEnvironment {
public:
    void ClearRecords() override {}
    std::uint32_t RecordCount() override { return 0; }
    void NotifyBatch(const std::string&) override {}
    void NotifyReconstruction(std::shared_ptr<FrameVekStateNotify>) override {}
};

// A desktop request's envelope; the class's keys are added by the caller.
inline Json::Value DesktopRequest(const std::string& commandGuid, std::int32_t group, const std::string& name,
                                  const std::string& runTimeGuid) {
    Json::Value request;
    request["guid"] = commandGuid;
    request["group"] = group;
    request["name"] = name;
    request["description"] = name;
    request["run_time_guid"] = runTimeGuid;
    return request;
}

// A reply that carries an error.
inline bool ReplyFailed(const Json::Value& reply) {
    return reply["error"]["error_code"].asInt() != 0;
}

// How a peer answers a command.
enum class PeerBehaviour { Answer, Silent, Late, Twice, ForeignGuid, Refuse };

// The master and the assist sensors as the main sensor meets them: each text
// sent to the other backends is answered per device as scripted (the master
// answers every text, the assist sensors all but master commands); "ext_str"
// of an assist answer comes from the extension function.
class FakePeers {
public:
    static constexpr const char* kMaster = "";

    void Script(const std::string& device, PeerBehaviour behaviour) { behaviour_[device] = behaviour; }
    void SetMasterExtension(std::string text) { master_extension_ = std::move(text); }
    void SetAssistExtension(std::function<std::string(const std::string& device)> extension) {
        assist_extension_ = std::move(extension);
    }
    void AddAssist(const std::string& device) { assists_.push_back(device); }
    void SetMaster(bool present) { master_ = present; }

    // The answers to one published text (a command or an array of commands).
    std::vector<std::shared_ptr<IStateNotify>> Answer(const std::string& text) {
        Json::Value value;
        std::vector<std::shared_ptr<IStateNotify>> answers;
        if (!utility::ParseJsonText(text, value)) {
            return answers;
        }
        const Json::Value first = value.isArray() ? value[0] : value;
        const std::string runTimeGuid = first["run_time_guid"].asString();
        const bool masterCommand = first["group"].asInt() == 4;
        published_.push_back(value);
        // The master answers every text it receives, naming one of its
        // commands; the assist sensors act on everything but master commands.
        if (master_) {
            Reply(kMaster, runTimeGuid, answers, first["guid"].asString());
        }
        if (masterCommand) {
            return answers;
        }
        for (const std::string& device : assists_) {
            Reply(device, runTimeGuid, answers);
        }
        return answers;
    }
    // The answers held back as late, handed out now.
    std::vector<std::shared_ptr<IStateNotify>> ReleaseLate() { return std::exchange(late_, {}); }
    bool HasLate() const { return !late_.empty(); }
    const std::vector<Json::Value>& Published() const { return published_; }
    // The single commands of commandGuid among them, in order; the master's
    // command arrays are passed over.
    std::vector<Json::Value> PublishedOf(const std::string& commandGuid) const {
        std::vector<Json::Value> commands;
        for (const Json::Value& sent : published_) {
            if (sent.isObject() && sent["guid"].asString() == commandGuid) {
                commands.push_back(sent);
            }
        }
        return commands;
    }

    static std::shared_ptr<IStateNotify> Text(const std::string& text) {
        return std::make_shared<BackendRequstNotify>(std::make_shared<std::string>(text));
    }
    static std::string AnswerText(const std::string& device, const std::string& runTimeGuid,
                                  const std::string& extension, const std::string& commandGuid = {}) {
        Json::Value answer;
        answer["guid"] = device == kMaster ? "400C46D4-3876-4A1F-B532-A485BD47C60C"
                                           : "113E514A-2D14-4093-9941-A9DF9680CD4D";
        answer["group"] = 4;
        answer["device_id"] = device;
        answer["feed_back_cmd_guid"] = commandGuid;
        answer["feed_back_cmd_run_time_guid"] = runTimeGuid;
        answer["ext_str"] = extension;
        return utility::JsonToStdString(answer);
    }

private:
    void Reply(const std::string& device, const std::string& runTimeGuid,
               std::vector<std::shared_ptr<IStateNotify>>& answers, const std::string& commandGuid = {}) {
        const auto scripted = behaviour_.find(device);
        const PeerBehaviour behaviour =
            scripted == behaviour_.end() ? PeerBehaviour::Answer : scripted->second;
        const std::string extension =
            device == kMaster ? master_extension_ : (assist_extension_ ? assist_extension_(device) : "");
        const auto answer = Text(AnswerText(device, runTimeGuid, extension, commandGuid));
        switch (behaviour) {
            case PeerBehaviour::Answer:
                answers.push_back(answer);
                break;
            case PeerBehaviour::Silent:
                break;
            case PeerBehaviour::Late:
                late_.push_back(answer);
                break;
            case PeerBehaviour::Twice:
                answers.push_back(answer);
                answers.push_back(answer);
                break;
            case PeerBehaviour::ForeignGuid:
                answers.push_back(Text(AnswerText(device, runTimeGuid + "-OTHER", extension, commandGuid)));
                break;
            case PeerBehaviour::Refuse: {
                Json::Value refused;
                utility::ParseJsonText(AnswerText(device, runTimeGuid, extension, commandGuid), refused);
                refused["error"]["error_level"] = 2;
                refused["error"]["error_code"] = -1;
                refused["error"]["error_msg"] = "refused by " + (device == kMaster ? "the master" : device);
                answers.push_back(Text(utility::JsonToStdString(refused)));
                break;
            }
        }
    }

    std::map<std::string, PeerBehaviour> behaviour_;
    std::vector<std::string> assists_;
    bool master_ = true;
    std::string master_extension_;
    std::function<std::string(const std::string&)> assist_extension_;
    std::vector<std::shared_ptr<IStateNotify>> late_;
    std::vector<Json::Value> published_;
};

// Runs a run-time state against the recording hub: requests go in as desktop
// texts, every message the hub records is handled in turn (notifications
// back to the state, texts for other backends answered by the peers, visitors
// walked through the modules), until the test's condition holds.
//
// The modules are fake: a visitor whose type has a handler is given to it;
// the preparation and restoring visitors of the control base are dropped (as
// on a device without the modules), which makes them report at once, and the
// driver counts the camera batches they open and close. Any other visitor is
// dropped.
class ControlDriver {
public:
    ControlDriver(RouteTestHub& hub, SensorLayoutInfoType layout, FakePeers& peers)
        : hub_(hub), peers_(peers), state_(std::move(layout)) {
        state_.InitState();
    }

    template <class VisitorT>
    void Handle(std::function<void(VisitorT&)> handler) {
        handlers_[std::type_index(typeid(VisitorT))] = [handler](IModuleVisitor& visitor) {
            handler(static_cast<VisitorT&>(visitor));
        };
    }

    // From the connected desktop program, as the tests' requests are unless
    // they name another sender.
    void Request(const std::string& text) { RequestFrom(text, kTestDesktopNode); }
    void RequestFrom(const std::string& text, const std::string& senderNode) {
        state_.ProcessStateNotify(
            std::make_shared<FrontendRequstNotify>(std::make_shared<std::string>(text), senderNode));
    }
    void Deliver(std::shared_ptr<IStateNotify> notify) { state_.ProcessStateNotify(std::move(notify)); }
    void Deliver(const std::vector<std::shared_ptr<IStateNotify>>& notifies) {
        for (const auto& notify : notifies) {
            Deliver(notify);
        }
    }

    // Handles recorded messages until the condition holds; false when it
    // did not within the limit.
    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            HandleOne(poll_);
        }
        return true;
    }
    // Runs until a reply to the desktop program came.
    bool RunUntilReplied(std::chrono::seconds limit = std::chrono::seconds(60)) {
        const std::size_t before = replies_.size();
        return RunUntil([&] { return replies_.size() > before; }, limit);
    }
    // Handles what comes within the short window (for checking that nothing
    // more happens).
    void Settle(std::chrono::milliseconds window = std::chrono::milliseconds(300)) {
        const auto end = std::chrono::steady_clock::now() + window;
        while (std::chrono::steady_clock::now() < end) {
            HandleOne(poll_);
        }
    }

    const std::vector<Json::Value>& Replies() const { return replies_; }
    // What this sensor, as an assist sensor, answered its main sensor.
    const std::vector<Json::Value>& MainAnswers() const { return main_answers_; }
    const std::vector<std::string>& Walk() const { return walk_; }
    // How long to sleep when no message waits.
    void SetPollInterval(std::chrono::microseconds poll) { poll_ = poll; }
    // The time camera batches stayed open (capture off), summed.
    std::chrono::steady_clock::duration CaptureOffTime() const { return capture_off_; }
    // Camera batches opened by preparations and not closed by restoring steps.
    int OpenBatches() const { return open_batches_; }
    route::RunTimeState& State() { return state_; }

private:
    bool HandleOne(std::chrono::microseconds wait) {
        using K = HubMessage::Kind;
        for (K kind : {K::Notify, K::ToOtherBackends, K::ToFrontend, K::ToMainBackend, K::Visitor}) {
            if (!hub_.Has(kind)) {
                continue;
            }
            auto message = hub_.Next(kind, {}, std::chrono::seconds(0));
            if (message) {
                Handle(*message);
                return true;
            }
        }
        std::this_thread::sleep_for(wait);
        return false;
    }
    void Handle(HubMessage& message) {
        switch (message.kind) {
            case HubMessage::Notify:
                Deliver(message.notify);
                break;
            case HubMessage::ToOtherBackends:
                Deliver(peers_.Answer(message.text));
                break;
            case HubMessage::ToFrontend: {
                Json::Value reply;
                utility::ParseJsonText(message.text, reply);
                replies_.push_back(reply);
                break;
            }
            case HubMessage::ToMainBackend: {
                Json::Value answer;
                utility::ParseJsonText(message.text, answer);
                main_answers_.push_back(answer);
                break;
            }
            case HubMessage::Visitor:
                Walk(message.visitor);
                break;
            default:
                break;
        }
    }
    void Walk(const IModuleVisitorSharedPtr& visitor) {
        if (!visitor) {
            return;
        }
        IModuleVisitor& walked = *visitor;
        walk_.push_back(typeid(walked).name());
        if (dynamic_cast<PreControlVisitor*>(&walked) != nullptr) {
            if (open_batches_++ == 0) {
                opened_at_ = std::chrono::steady_clock::now();
            }
        } else if (dynamic_cast<PostControlVisitor*>(&walked) != nullptr &&
                   walked.GetInitVekModule() == EModuleTyp_ReConstruction) {
            if (--open_batches_ == 0) {
                capture_off_ += std::chrono::steady_clock::now() - opened_at_;
            }
        }
        const auto handler = handlers_.find(std::type_index(typeid(walked)));
        if (handler != handlers_.end()) {
            handler->second(walked);
        } else {
            walked.OnDropped();
        }
    }

    RouteTestHub& hub_;
    FakePeers& peers_;
    RecordedDesktopClient desktop_;
    route::RunTimeState state_;
    std::map<std::type_index, std::function<void(IModuleVisitor&)>> handlers_;
    std::vector<Json::Value> replies_;
    std::vector<Json::Value> main_answers_;
    std::vector<std::string> walk_;
    int open_batches_ = 0;
    std::chrono::microseconds poll_{5000};
    std::chrono::steady_clock::time_point opened_at_;
    std::chrono::steady_clock::duration capture_off_{};
};

// The point-cloud generator running for one test, generating clouds or not.
class PointCloudGenScope {
public:
    explicit PointCloudGenScope(const SensorLayoutInfoType& layout, bool generating = false) {
        PointCloudGenModule::StartUp(layout);
        PointCloudGenModule::Instance().generation_enabled_ = generating;
    }
    ~PointCloudGenScope() { PointCloudGenModule::ShutDown(); }
    PointCloudGenScope(const PointCloudGenScope&) = delete;
    PointCloudGenScope& operator=(const PointCloudGenScope&) = delete;
};

// A main sensor and its assist sensors in one process, each a run-time state
// of its own, wired through the recording hub: desktop requests come from
// the connected desktop program, notices reach every state (each control
// takes only its own), texts for other backends reach every assist sensor
// named by the main sensor's id, as its logic module publishes them, and the
// master (when one answers), the assist sensors' answers reach the main
// sensor and visitors go to the test's walk. The sensors share the process's
// modules.
class SensorsInOneProcess {
public:
    SensorsInOneProcess(RouteTestHub& hub, SensorLayoutInfoType mainLayout,
                        const std::vector<SensorLayoutInfoType>& assistLayouts, FakePeers* master,
                        std::function<void(IModuleVisitor&)> walk)
        : hub_(hub),
          main_id_(std::get<1>(mainLayout)),
          main_(std::move(mainLayout)),
          master_(master),
          walk_(std::move(walk)) {
        main_.InitState();
        for (const SensorLayoutInfoType& layout : assistLayouts) {
            assists_.push_back(std::make_unique<route::RunTimeState>(layout));
            assists_.back()->InitState();
        }
    }

    // A desktop request to the main sensor.
    void Request(const std::string& text) {
        main_.ProcessStateNotify(
            std::make_shared<FrontendRequstNotify>(std::make_shared<std::string>(text), kTestDesktopNode));
    }
    // Handles recorded messages until the condition holds; false when it did
    // not within the limit.
    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            if (!HandleOne()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        return true;
    }

    const std::vector<Json::Value>& Replies() const { return replies_; }
    // The main sensor's texts to the other backends.
    const std::vector<Json::Value>& Forwarded() const { return forwarded_; }
    // The assist sensors' answers to the main sensor.
    const std::vector<Json::Value>& Acknowledgements() const { return acknowledgements_; }
    route::RunTimeState& Main() { return main_; }

private:
    bool HandleOne() {
        using K = HubMessage::Kind;
        for (K kind : {K::Notify, K::ToOtherBackends, K::ToMainBackend, K::ToFrontend, K::Visitor}) {
            if (auto message = hub_.Next(kind, {}, std::chrono::seconds(0))) {
                Handle(*message);
                return true;
            }
        }
        return false;
    }
    void Handle(HubMessage& message) {
        Json::Value text;
        switch (message.kind) {
            case HubMessage::Notify:
                main_.ProcessStateNotify(message.notify);
                for (auto& assist : assists_) {
                    assist->ProcessStateNotify(message.notify);
                }
                break;
            case HubMessage::ToOtherBackends:
                utility::ParseJsonText(message.text, text);
                forwarded_.push_back(text);
                if (master_ != nullptr) {
                    for (const auto& answer : master_->Answer(message.text)) {
                        main_.ProcessStateNotify(answer);
                    }
                }
                for (auto& assist : assists_) {
                    assist->ProcessStateNotify(PublishedBy(main_id_, message.text));
                }
                break;
            case HubMessage::ToMainBackend:
                utility::ParseJsonText(message.text, text);
                acknowledgements_.push_back(text);
                main_.ProcessStateNotify(FakePeers::Text(message.text));
                break;
            case HubMessage::ToFrontend:
                utility::ParseJsonText(message.text, text);
                replies_.push_back(text);
                break;
            case HubMessage::Visitor:
                if (message.visitor) {
                    walk_(*message.visitor);
                }
                break;
            default:
                break;
        }
    }

    RouteTestHub& hub_;
    RecordedDesktopClient desktop_;
    std::string main_id_;
    route::RunTimeState main_;
    std::vector<std::unique_ptr<route::RunTimeState>> assists_;
    FakePeers* master_;
    std::function<void(IModuleVisitor&)> walk_;
    std::vector<Json::Value> replies_;
    std::vector<Json::Value> forwarded_;
    std::vector<Json::Value> acknowledgements_;
};

}  // namespace Quorvane::testing
