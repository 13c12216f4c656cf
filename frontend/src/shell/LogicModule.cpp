/*
 * Runs the logic thread that carries traffic between a transport node and the command objects.
 * Callers and the node's callbacks only put entries into four concurrent queues and wake the loop;
 * the frame does the rest. A frame sends requests and checks the connection, then runs the logic
 * of queued commands, then matches answers and publications to commands and queues those again for
 * the next frame. The command queue, factory and manager must exist before the thread starts and
 * may go only after it has been joined. The node lives between BeginMainLoop and EndMainLoop.
 */
#include "shell/LogicModule.h"

#include "shell/AnswerRunTimeGuid.h"

#include "Quorvane/transport/Node.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/JobCommands.h"
#include "command/VekCommand.h"
#include "common/desktop/TextUtility.h"
#include "common/utility/LongJsonText.h"
#include "shell/UICmdRouter.h"
#include "shell/UISignalsAndSlots.h"
#include "shell/UnpackMsgPackStringPair.h"

#include <concurrentqueue/concurrentqueue.h>
#include <json/value.h>

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

namespace Quorvane::logic {

using command::VekCommand;
using namespace command::CommandObjectType;

namespace {

constexpr const char* kPrefix = "/Quorvane/frontend/";
constexpr auto kExpiryCheckPeriod = std::chrono::milliseconds(100);
// Limits the log to one summary a second, so a flood of dropped entries does not become a flood of
// messages.
constexpr auto kDropReportPeriod = std::chrono::seconds(1);

// Commands travel as shared pointers; blocks of 32 as the other queues.
struct VekCmdTraits : moodycamel::ConcurrentQueueDefaultTraits {
    static const size_t BLOCK_SIZE = 32;
};

// Both halves are needed before Instance() is used: the hub may not have been started yet, or may
// already be gone during shutdown.
bool HubAlive() {
    return ui::UISignalsAndSlots::IsStartedUp() && !ui::UISignalsAndSlots::IsDestroyed();
}

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the suffix.
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// The first three queues exist from construction, so entries are accepted before the start. The
// command queue and its token are made in OnStartUp, and code that can run earlier has to check
// the pointer.
struct LogicModule::Queues {
    // First the command's run-time GUID, then the request's JSON text.
    moodycamel::ConcurrentQueue<std::pair<std::string, std::string>> requests{192};
    moodycamel::ConcurrentQueue<std::pair<MsgFromSocketType, std::string>> answers{192};
    moodycamel::ConcurrentQueue<std::pair<MsgFromSocketType, std::shared_ptr<std::string>>> messages{192};
    std::unique_ptr<moodycamel::ConcurrentQueue<std::shared_ptr<VekCommand>, VekCmdTraits>> commands;
    // The logic thread's own token, for commands it queues again.
    std::unique_ptr<moodycamel::ProducerToken> requeue_token;
};

LogicModule::LogicModule(const std::shared_ptr<StartUpDesc>& desc)
    : PersistentRunModule(desc), queues_(std::make_unique<Queues>()) {
    // The descriptor is copied only if it has this module's type; otherwise desc_ keeps its
    // defaults.
    if (const auto* logic = dynamic_cast<const LogicSatrtUpDesc*>(desc.get())) {
        desc_ = *logic;
    }
}

LogicModule::~LogicModule() {
    // Covers a module destroyed without OnShutDown. Destroying a std::thread that is still
    // joinable would terminate the process.
    if (worker_.joinable()) {
        StopLoop();
        worker_.join();
    }
}

void LogicModule::OnStartUp() {
    queues_->commands =
        std::make_unique<moodycamel::ConcurrentQueue<std::shared_ptr<VekCommand>, VekCmdTraits>>(128);
    // A producer token belongs to one queue, so it is made anew after the queue it refers to.
    queues_->requeue_token = std::make_unique<moodycamel::ProducerToken>(*queues_->commands);
    command::CommandFactory::StartUp();
    command::CommandManager::StartUp();
    SetFPSLimit(100);
    // All timers start from the same moment, so the first expiry check comes 100 ms after the
    // start and not in the first frame.
    const auto now = std::chrono::steady_clock::now();
    last_check_ = now;
    last_drop_report_ = now;
    last_expiry_check_ = now;
    PrepareRun();
    // Last on purpose: the thread uses the queues, the factory, the manager and the time stamps
    // set above.
    worker_ = std::thread([this] { RunLoop(); });
}

void LogicModule::OnShutDown() {
    StopLoop();
    if (worker_.joinable()) {
        // The join must come before the shutdowns below, since a frame still running may be using
        // the manager or the factory.
        worker_.join();
    }
    command::CommandManager::ShutDown();
    command::CommandFactory::ShutDown();
}

// The order matters: a command queued again in PostUpdate runs its logic in the FixedUpdate of the
// next frame, not in this one.
void LogicModule::RunOneFrame() {
    PreUpdate();
    FixedUpdate();
    PostUpdate();
}

// Returns false for a null command and before OnStartUp. True means queued, not run.
bool LogicModule::PushCommand(const std::shared_ptr<VekCommand>& command) {
    if (!queues_->commands || !command) {
        return false;
    }
    const bool queued = queues_->commands->enqueue(command);
    // Woken after the enqueue, so that the loop finds the command when it looks.
    WakeLoop();
    return queued;
}

// For the logic thread only, because a producer token must not be used by two threads at once.
// That thread needs no wake-up: HasWork counts the entry.
void LogicModule::Requeue(const std::shared_ptr<VekCommand>& command) {
    if (!queues_->commands) {
        NoteDrop("command " + command->GetName() + " dropped: the module is not started");
        return;
    }
    queues_->commands->enqueue(*queues_->requeue_token, command);
}

// True means that the text was queued. Whether it could be sent shows only later, in PreUpdate.
bool LogicModule::SendRequestJson(const std::string& runTimeGuid, const std::string& requestJson) {
    const bool queued = queues_->requests.enqueue({runTimeGuid, requestJson});
    WakeLoop();
    return queued;
}

// Valid only after OnStartUp, as the command queue is used without a check. The sizes are
// approximate while other threads enqueue, which is why the producers also wake the loop.
bool LogicModule::HasWork() const {
    return queues_->requests.size_approx() > 0 || queues_->commands->size_approx() > 0 ||
           queues_->answers.size_approx() > 0 || queues_->messages.size_approx() > 0;
}

// The connection check (due once more than its period has passed, in whole
// milliseconds), the watch on overdue commands and a pending drop report.
std::chrono::steady_clock::time_point LogicModule::NextTimedWork() const {
    const auto period = std::chrono::milliseconds(connect_state_.load() == 0 ? 10 : 1000);
    // The extra millisecond matches CheckConnection, which cuts the elapsed time to whole
    // milliseconds and skips while that is not above the period. After 10.7 ms it still reads 10
    // and does nothing; from 11 ms on it checks. Without the extra one the loop would wake too
    // early for nothing.
    auto due = last_check_ + period + std::chrono::milliseconds(1);
    if (command::CommandManager::IsStartedUp() && !command::CommandManager::IsDestroyed()) {
        due = std::min(due, last_expiry_check_ + kExpiryCheckPeriod);
    }
    if (dropped_publications_.load() + dropped_entries_.load() != reported_drops_) {
        due = std::min(due, last_drop_report_ + kDropReportPeriod);
    }
    return due;
}

// The accelerator flag wins over the ids. Otherwise, partition "A" with device "B" gives
// "/Quorvane/frontend/B/json_req_rep", and equal ids leave the device part out.
std::string LogicModule::RequestServiceName() const {
    if (desc_.is_accelerator) {
        return std::string(kPrefix) + "accelerator/json_req_rep";
    }
    if (desc_.partition_id == desc_.device_id) {
        return std::string(kPrefix) + "json_req_rep";
    }
    return kPrefix + desc_.device_id + "/json_req_rep";
}

// Follows the same naming as the request service, except that an accelerator with equal ids
// answers under two names, its own and the plain one.
std::vector<std::string> LogicModule::ResponseServiceNames() const {
    const bool sameIds = desc_.partition_id == desc_.device_id;
    if (desc_.is_accelerator) {
        std::vector<std::string> names{std::string(kPrefix) +
                                       "accelerator/json_frontend_response_to_backend"};
        if (sameIds) {
            names.push_back(std::string(kPrefix) + "json_frontend_response_to_backend");
        }
        return names;
    }
    if (sameIds) {
        return {std::string(kPrefix) + "json_frontend_response_to_backend"};
    }
    return {kPrefix + desc_.device_id + "/json_frontend_response_to_backend"};
}

// The ending of each name matters: BeginMainLoop takes "/json" as JSON text and everything else as
// message-pack.
std::vector<std::string> LogicModule::SubscribedTopics() const {
    if (desc_.is_accelerator) {
        return {std::string(kPrefix) + "accelerator/json", std::string(kPrefix) + "accelerator/msg_pack",
                std::string(kPrefix) + "msg_pack"};
    }
    return {std::string(kPrefix) + "json", std::string(kPrefix) + "msg_pack"};
}

void LogicModule::SetConnectionProperties(const std::string& model, const std::string& info,
                                          bool announcementFlag, bool readOnly) {
    sensor_model_ = model;
    sensor_info_ = info;
    announcement_flag_ = announcementFlag;
    read_only_ = readOnly;
}

std::size_t LogicModule::GetQueuedPublications() const {
    return queues_->messages.size_approx();
}

std::size_t LogicModule::GetQueuedRequests() const {
    return queues_->requests.size_approx();
}

std::size_t LogicModule::GetQueuedAnswers() const {
    return queues_->answers.size_approx();
}

std::size_t LogicModule::GetQueuedCommands() const {
    // The queue does not exist before OnStartUp, which reads as 0 here.
    return queues_->commands ? queues_->commands->size_approx() : 0;
}

void LogicModule::EnqueueAnswer(MsgFromSocketType kind, std::string text) {
    // A backend that floods the response service cannot grow the queue without end.
    while (queues_->answers.size_approx() >= kMaxQueuedPublications) {
        std::pair<MsgFromSocketType, std::string> oldest;
        // The logic thread may have emptied the queue since the size was read; then there is
        // nothing left to remove and the loop has to end.
        if (!queues_->answers.try_dequeue(oldest)) {
            break;
        }
        // Answers and publications share this counter, and the drop report calls both arrivals.
        ++dropped_publications_;
    }
    queues_->answers.enqueue({kind, std::move(text)});
    WakeLoop();
}

// Makes room by removing queued entries, so the new one is the one that stays. The limit is
// approximate, because several threads can pass the size test at the same time.
void LogicModule::EnqueuePublication(MsgFromSocketType kind, std::string bytes) {
    while (queues_->messages.size_approx() >= kMaxQueuedPublications) {
        std::pair<MsgFromSocketType, std::shared_ptr<std::string>> oldest;
        if (!queues_->messages.try_dequeue(oldest)) {
            break;
        }
        ++dropped_publications_;
    }
    // Held by shared pointer so that the same bytes can later be handed to the command without
    // copying them.
    queues_->messages.enqueue({kind, std::make_shared<std::string>(std::move(bytes))});
    WakeLoop();
}

void LogicModule::BeginMainLoop() {
    Transport::v1::NodeOptions options;
    options.SetPartition(desc_.partition_id);
    options.SetBindAddress(desc_.local_address);
    node_ = std::make_shared<Transport::v1::Node>(options);
    for (const std::string& topic : SubscribedTopics()) {
        // Decided once per topic and captured by value, so the callback does not look at the name
        // again for each message.
        const MsgFromSocketType kind = EndsWith(topic, "/json") ? kJsonPublication : kPackPublication;
        node_->SubscribeRaw(
            topic,
            [this, kind](const char* data, std::uint32_t size, const Transport::v1::MessageInfo&) {
                try {
                    // Copies the bytes, because the entry is handled later on another thread,
                    // after this callback has returned.
                    EnqueuePublication(kind, std::string(data, size));
                } catch (...) {
                    // A reception thread only enqueues; nothing it meets may end it.
                }
            },
            Transport::v1::kGenericMessageType);
    }
    for (const std::string& service : ResponseServiceNames()) {
        // Results arrive as requests to this service. The reply tells the sender only whether the
        // text was queued, not whether a command took it.
        node_->Advertise(service, std::function<bool(const std::string&, std::string&)>(
                                      [this](const std::string& request, std::string& reply) {
                                          try {
                                              EnqueueAnswer(kResultRequest, request);
                                              reply = "Success";
                                          } catch (...) {
                                              reply = "Failed";
                                          }
                                          // True even after "Failed", so the sender receives that
                                          // text as a regular reply.
                                          return true;
                                      }));
    }
}

void LogicModule::EndMainLoop() {
    // From here on PreUpdate has no node to send with, and CheckConnection finds the state to be
    // disconnected.
    node_.reset();
}

// The reply to a sent request comes back here and is only queued; HandleAnswer judges it on the
// logic thread. The result flag is not looked at, so the text alone decides. Exceptions are held
// back from the transport that makes the call.
void LogicModule::OnRequestReply(const std::string& reply, bool /*result*/) {
    try {
        EnqueueAnswer(kStatusAnswer, reply);
    } catch (...) {
    }
}

// The text reaches the log on the GUI thread, in order with the commands.
void LogicModule::Log(const std::string& text) {
    // The router is preferred because it keeps the order with other commands. Without it the hub's
    // signal is emitted directly, and with neither the text is discarded.
    if (ui::UICmdRouter::IsStartedUp() && !ui::UICmdRouter::IsDestroyed()) {
        auto message = std::make_shared<command::LogMsgCmd>(command::LogMsgCmd::kLogText);
        message->SetText(std::make_shared<QString>(QString::fromStdString(text)));
        ui::UICmdRouter::Instance().PushCommand(message);
    } else if (HubAlive()) {
        emit ui::UISignalsAndSlots::Instance().LogMsg(QString::fromStdString(text));
    }
}

// Keeps a running count but only the latest reason; PreUpdate puts both into its next report.
void LogicModule::NoteDrop(const std::string& reason) {
    ++dropped_entries_;
    last_drop_reason_ = reason;
}

void LogicModule::PreUpdate() {
    std::array<std::pair<std::string, std::string>, kBatch> requests;
    // Takes at most kBatch requests; the rest wait for the next frame, so a long queue cannot hold
    // up the commands and answers.
    const std::size_t count = queues_->requests.try_dequeue_bulk(requests.begin(), kBatch);
    const bool managerAlive =
        command::CommandManager::IsStartedUp() && !command::CommandManager::IsDestroyed();
    for (std::size_t i = 0; i < count && node_; ++i) {
        try {
            node_->Request<LogicModule, std::string, std::string>(RequestServiceName(), requests[i].second,
                                                                  &LogicModule::OnRequestReply, this);
            // The request has been sent by now; without the manager there is just no command to
            // mark.
            if (!managerAlive) {
                continue;
            }
            const auto found =
                command::CommandManager::Instance().FindCommandByRunTimeGuid(requests[i].first);
            if (found) {
                // Marked only after Request returned without throwing. A quick reply cannot
                // overtake this step, as it waits in the answer queue until PostUpdate on this
                // same thread.
                found->SetSendStatus(true);
                found->AppendStep(NET_REQUEST);
                found->CallFinishCallback();
            }
        } catch (const std::exception& error) {
            // Caught for each request, so one that fails does not keep the rest of the batch from
            // being sent.
            NoteDrop(std::string("request not sent: ") + error.what());
            Log(std::string("request not sent: ") + error.what());
        }
    }
    CheckConnection();

    const auto now = std::chrono::steady_clock::now();
    if (managerAlive && now - last_expiry_check_ >= kExpiryCheckPeriod) {
        // Set before the call, so that a check that throws is tried again after 100 ms and not in
        // the very next frame.
        last_expiry_check_ = now;
        try {
            command::CommandManager::Instance().ExpireOverdueCommands(now);
        } catch (const std::exception& error) {
            Log(std::string("command watch: ") + error.what());
        }
    }
    if (now - last_drop_report_ >= kDropReportPeriod) {
        last_drop_report_ = now;
        const std::uint64_t dropped = dropped_publications_.load() + dropped_entries_.load();
        // The counters are totals since construction. With 3 arrivals and 2 entries dropped the
        // sum is 5; nothing more is logged until it differs from the 5 last reported.
        if (dropped != reported_drops_) {
            Log("logic thread: " + std::to_string(dropped_publications_.load()) +
                " arrivals dropped on a full queue, " + std::to_string(dropped_entries_.load()) +
                " entries dropped as unusable so far; last: " + last_drop_reason_);
            reported_drops_ = dropped;
        }
    }
}

// Looks for the backend in the node's lists and announces changes only. While disconnected it
// looks about every 10 ms, to notice the backend quickly, and once connected about once a second.
void LogicModule::CheckConnection() {
    const auto now = std::chrono::steady_clock::now();
    const int state = connect_state_.load();
    const std::int64_t period = state == 0 ? 10 : 1000;
    if (std::chrono::duration_cast<std::chrono::milliseconds>(now - last_check_).count() <= period) {
        return;
    }
    int result = 0;
    if (node_) {
        std::vector<std::string> services;
        node_->ServiceList(services);
        const auto listed = [](const std::vector<std::string>& names, const std::string& name) {
            return std::find(names.begin(), names.end(), name) != names.end();
        };
        if (desc_.is_accelerator) {
            // An accelerator whose partition and device ids differ counts as connected as soon as
            // there is a node. With equal ids its request service must be listed.
            result = desc_.partition_id != desc_.device_id ||
                     listed(services, std::string(kPrefix) + "accelerator/json_req_rep");
        } else if (listed(services, RequestServiceName())) {
            // For a master the request service is enough. Others also need the JSON topic to be
            // published before they count as connected.
            if (desc_.is_master) {
                result = 1;
            } else {
                std::vector<std::string> topics;
                node_->TopicList(topics);
                result = listed(topics, std::string(kPrefix) + "json");
            }
        }
    }
    if (result != state) {
        connect_state_ = result;
        // Numbers the changes from 1. If the 64-bit count wraps it goes on with 1 instead of 0,
        // and the signal carries its low 32 bits.
        std::uint64_t count = change_count_.load() + 1;
        if (count == 0) {
            count = 1;
        }
        change_count_ = count;
        const QString text = QString("Net state:\t") + (result == 1 ? "connected" : "Disconnected");
        if (HubAlive()) {
            emit ui::UISignalsAndSlots::Instance().ConnectionStatusChanged(
                static_cast<uint>(count & 0xFFFFFFFFu),
                static_cast<port::CommuStatusObject::ConnectState>(result), text);
        }
    }
    // Read anew, so that the time spent on listing services and topics does not shorten the wait
    // until the next check.
    last_check_ = std::chrono::steady_clock::now();
}

// Runs the logic step of up to kBatch commands and then hands those that want it to the GUI
// through the router. Both freshly pushed commands and ones queued again after an answer pass
// through here.
void LogicModule::FixedUpdate() {
    if (!queues_->commands) {
        return;
    }
    std::array<std::shared_ptr<VekCommand>, kBatch> commands;
    const std::size_t count = queues_->commands->try_dequeue_bulk(commands.begin(), kBatch);
    const bool routerAlive = ui::UICmdRouter::IsStartedUp() && !ui::UICmdRouter::IsDestroyed();
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<VekCommand>& command = commands[i];
        if (!command) {
            continue;
        }
        try {
            if (command->IsNeedRunLogic()) {
                command->RunLogic();
                command->CallFinishCallback();
            }
        } catch (const std::exception& error) {
            NoteDrop("command " + command->GetName() + " dropped: " + error.what());
            // The callback runs only if EndAsFailed reports that this call ended the command. The
            // continue then keeps the failed command away from the GUI step below.
            if (command->EndAsFailed(std::string("logic step threw: ") + error.what())) {
                command->CallFinishCallback();
            }
            continue;
        } catch (...) {
            NoteDrop("command " + command->GetName() + " dropped: unknown error");
            if (command->EndAsFailed("logic step threw")) {
                command->CallFinishCallback();
            }
            continue;
        }
        if (command->IsNeedUpdateUI() && routerAlive) {
            ui::UICmdRouter::Instance().PushCommand(command);
        }
    }
}

// Matches one answer to the command that waits for it. Texts that are not a JSON object, or that
// name no waiting command, are ignored here without being counted as drops.
void LogicModule::HandleAnswer(MsgFromSocketType kind, std::string text) {
    if (text.size() > utility::kMaxJsonTextBytes) {
        HandleLongAnswer(kind, std::move(text));
        return;
    }
    const auto [parsed, value] = utility::StdStringToJson(text);
    if (!parsed || !value->isObject()) {
        return;
    }
    const utility::CommandGuids guids = utility::GetCommandGuidsFromJson(*value);
    const auto command = WaitingCommand(guids.run_time_guid);
    if (!command) {
        return;
    }
    if (kind == kStatusAnswer) {
        command->AppendStep(NET_STATUS_REPLY);
        const Json::Value& code = (*value)["err_code"];
        // A missing, non-integral or zero code counts as accepted. For example, code 5 with the
        // message "busy" ends the command with "err_code 5: busy"; a message that is not a string
        // leaves the part after the colon empty.
        if (code.isIntegral() && code.asInt64() != 0) {
            // The backend refused the request: no result will come.
            const Json::Value& message = (*value)["err_msg"];
            const std::string reason = "err_code " + std::to_string(code.asInt64()) + ": " +
                                       (message.isString() ? message.asString() : std::string());
            if (command->EndAsFailed(reason)) {
                command->CallFinishCallback();
            }
            return;
        }
        command->CallFinishCallback();
        // Accepted, so the command gets another logic step, which can see the status step added
        // above.
        Requeue(command);
        return;
    }
    // The tree goes along, so that the logic step does not parse the text again.
    HandOverResult(command, std::make_shared<std::string>(std::move(text)), value);
}

// Only a result may be this long, and only the commands that say so read
// one: the text is parsed up to the command's own limit; past it, the
// command gets the text alone and reports what it could not read.
void LogicModule::HandleLongAnswer(MsgFromSocketType kind, std::string text) {
    // The GUID is taken from the raw text first, because the command it names sets how much may be
    // parsed at all.
    const std::string runTimeGuid = AnswerRunTimeGuid(text);
    const auto command = WaitingCommand(runTimeGuid);
    if (!command || kind == kStatusAnswer) {
        // The shift by 20 turns bytes into whole MiB: 209715200 bytes are reported as 200.
        NoteDrop("an answer of " + std::to_string(text.size() >> 20) +
                 " MiB names no command that waits for it");
        return;
    }
    // Stays null when the text is over the command's limit, does not parse to an object or carries
    // another GUID inside. The command still receives the text.
    std::shared_ptr<Json::Value> value;
    if (text.size() <= command->MaxAnswerBytes()) {
        auto [parsed, tree] = utility::LongStdStringToJson(text, command->MaxAnswerBytes());
        if (parsed && tree->isObject() &&
            utility::GetCommandGuidsFromJson(*tree).run_time_guid == runTimeGuid) {
            value = std::move(tree);
        }
    }
    HandOverResult(command, std::make_shared<std::string>(std::move(text)), std::move(value));
}

std::shared_ptr<command::VekCommand> LogicModule::WaitingCommand(const std::string& runTimeGuid) const {
    // An empty GUID is turned away before the lookup, and a manager that is not running means that
    // nothing waits.
    if (runTimeGuid.empty() || !command::CommandManager::IsStartedUp() ||
        command::CommandManager::IsDestroyed()) {
        return nullptr;
    }
    return command::CommandManager::Instance().FindCommandByRunTimeGuid(runTimeGuid);
}

void LogicModule::HandOverResult(const std::shared_ptr<command::VekCommand>& command,
                                 std::shared_ptr<std::string> text, std::shared_ptr<Json::Value> value) {
    // The step and the reply are set before the callback and the requeue, so both the callback and
    // the next logic step find the result in place.
    command->AppendStep(NET_RESULT_REPLY);
    command->SetReplyText(std::move(text), std::move(value));
    command->CallFinishCallback();
    Requeue(command);
}

// False means unusable, and PostUpdate then counts a drop. Unlike an answer, a publication looks
// for no waiting command: its GUID selects a class, and a new command is created for each one.
bool LogicModule::HandlePublication(MsgFromSocketType kind, const std::shared_ptr<std::string>& bytes) {
    std::string guid;
    if (kind == kJsonPublication) {
        const auto [parsed, value] = utility::StdStringToJson(*bytes);
        if (!parsed || !value->isObject()) {
            return false;
        }
        const utility::CommandGuids guids = utility::GetCommandGuidsFromJson(*value);
        // The run-time GUID is only required to be present; the command's class is chosen by the
        // other GUID.
        if (guids.run_time_guid.empty()) {
            return false;
        }
        guid = guids.guid;
    } else if (kind == kPackPublication) {
        const MsgPackStringPair pair = UnpackMsgPackStringPair(*bytes);
        if (!pair.valid) {
            return false;
        }
        guid = pair.first;
    } else {
        return false;
    }
    if (!command::CommandFactory::IsStartedUp() || command::CommandFactory::IsDestroyed()) {
        return false;
    }
    const auto command = command::CommandFactory::Instance().CreateCommandByGuid(guid);
    if (!command) {
        // No class for this GUID in this build: nothing to do with it.
        return true;
    }
    command->AppendStep(kind == kJsonPublication ? NET_SUB : NET_SUB_PACK);
    command->SetReplyText(bytes);
    // Only queued here: the logic step comes in the next frame, after the callback below has
    // returned.
    Requeue(command);
    command->CallFinishCallback();
    return true;
}

void LogicModule::PostUpdate() {
    std::array<std::pair<MsgFromSocketType, std::string>, kBatch> answers;
    // Answers are taken before publications, each up to its own kBatch, so a flood of publications
    // cannot crowd out the answers.
    const std::size_t answerCount = queues_->answers.try_dequeue_bulk(answers.begin(), kBatch);
    for (std::size_t i = 0; i < answerCount; ++i) {
        if (answers[i].first != kStatusAnswer && answers[i].first != kResultRequest) {
            continue;
        }
        try {
            HandleAnswer(answers[i].first, std::move(answers[i].second));
        } catch (const std::exception& error) {
            NoteDrop(std::string("answer dropped: ") + error.what());
        }
    }

    // An entry that cannot be handled is dropped and the rest of the batch
    // still goes on: one bad publication must not take four good ones along.
    std::array<std::pair<MsgFromSocketType, std::shared_ptr<std::string>>, kBatch> messages;
    const std::size_t messageCount = queues_->messages.try_dequeue_bulk(messages.begin(), kBatch);
    for (std::size_t i = 0; i < messageCount; ++i) {
        if (!messages[i].second) {
            continue;
        }
        try {
            // Only entries that cannot be read count as drops; a GUID without a command class
            // returns true and passes quietly.
            if (!HandlePublication(messages[i].first, messages[i].second)) {
                NoteDrop("publication dropped: not JSON with a run_time_guid nor a message-pack pair");
            }
        } catch (const std::exception& error) {
            NoteDrop(std::string("publication dropped: ") + error.what());
        } catch (...) {
            NoteDrop("publication dropped: unknown error");
        }
    }
}

}  // namespace Quorvane::logic
