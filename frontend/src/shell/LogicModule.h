#pragma once

#include "common/utility/Module.h"
#include "shell/LogicStartUpDesc.h"
#include "shell/PersistentRunModule.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Transport::v1 {
class Node;
}

namespace Json {
class Value;
}

namespace Quorvane::command {
class VekCommand;
}

namespace Quorvane::logic {

// Kind of a text that arrived from the transport.
enum MsgFromSocketType : std::uint8_t {
    kStatusAnswer = 0,     // the request service's answer to a request of ours
    kResultRequest = 1,    // the backend's result, sent to our response service
    kJsonPublication = 2,  // pushed on a subscribed JSON topic
    kPackPublication = 3,  // pushed on a subscribed message-pack topic
};

// The desktop program's only link to a backend: one transport node and the
// logic thread, which runs at most 100 frames a second: a frame when work is
// queued or a timed check is due, else it sleeps. Each frame sends the queued
// requests, runs the logic steps of queued commands, hands what arrived to
// its command and watches whether the backend is still there. Nothing that
// arrives or that a command does on this thread ends the thread: an entry
// that throws is dropped with a log line and the rest of its batch goes on.
class LogicModule : public PersistentRunModule, public utility::Module<LogicModule> {
public:
    // Most publications waiting for the logic thread; beyond it the oldest go.
    static constexpr std::size_t kMaxQueuedPublications = 4096;
    // Entries of each kind taken per frame.
    static constexpr std::size_t kBatch = 5;

    explicit LogicModule(const std::shared_ptr<StartUpDesc>& desc = nullptr);
    ~LogicModule() override;

    // GUI thread (and the logic thread when it re-queues): a command for the logic thread.
    bool PushCommand(const std::shared_ptr<command::VekCommand>& command);
    // Logic thread (a command's RunLogic): a request for the backend.
    bool SendRequestJson(const std::string& runTimeGuid, const std::string& requestJson);

    std::string GetSensorAddress() const { return desc_.sensor_address; }
    const LogicSatrtUpDesc& GetStartUpDesc() const { return desc_; }
    bool IsAccelerator() const { return desc_.is_accelerator; }
    bool IsEmulator() const { return desc_.is_emulator; }

    // Transport names of this module's mode and ids.
    std::string RequestServiceName() const;
    std::vector<std::string> ResponseServiceNames() const;
    std::vector<std::string> SubscribedTopics() const;

    // Connection properties the start page stores for the panels (GUI thread).
    void SetConnectionProperties(const std::string& model, const std::string& info, bool announcementFlag,
                                 bool readOnly);
    std::string GetSensorModel() const { return sensor_model_; }
    std::string GetSensorInfo() const { return sensor_info_; }
    bool GetAnnouncementFlag() const { return announcement_flag_; }
    bool IsReadOnly() const { return read_only_; }
    // The connected main sensor's channel type, as its announcement gave it.
    void SetChannelType(std::uint8_t channel) { channel_type_ = channel; }
    std::uint8_t GetChannelType() const { return channel_type_; }

    // 0 disconnected, 1 connected; the number of changes so far.
    int GetConnectState() const { return connect_state_.load(); }
    std::uint64_t GetChangeCount() const { return change_count_.load(); }
    // Publications dropped because the queue was full.
    std::uint64_t GetDroppedPublications() const { return dropped_publications_.load(); }
    // Entries dropped because they could not be handled (including thrown errors).
    std::uint64_t GetDroppedEntries() const { return dropped_entries_.load(); }
    std::size_t GetQueuedPublications() const;
    std::size_t GetQueuedRequests() const;
    std::size_t GetQueuedAnswers() const;
    // 0 before start-up, which makes the command queue.
    std::size_t GetQueuedCommands() const;

    // Transport side, public for the arrival fuzz target and the tests: what
    // the node's handlers do with one arrival (enqueue only).
    void EnqueueAnswer(MsgFromSocketType kind, std::string text);
    void EnqueuePublication(MsgFromSocketType kind, std::string bytes);
    // One frame as the logic thread runs it, for an object that is not
    // started as the module (no thread, no node): the tests of the request
    // and arrival queues. Without start-up there is no command queue, so no
    // command runs and none is made from what arrives.
    void RunOneFrame();

protected:
    void PostUpdate() override;
    void OnStartUp() override;
    void OnShutDown() override;

    void BeginMainLoop() override;
    void EndMainLoop() override;
    void PreUpdate() override;
    void FixedUpdate() override;
    bool HasWork() const override;
    std::chrono::steady_clock::time_point NextTimedWork() const override;

private:
    struct Queues;

    void CheckConnection();
    // Back to the logic thread's own queue: a command answered or made from a publication.
    void Requeue(const std::shared_ptr<command::VekCommand>& command);
    void HandleAnswer(MsgFromSocketType kind, std::string text);
    void HandleLongAnswer(MsgFromSocketType kind, std::string text);
    std::shared_ptr<command::VekCommand> WaitingCommand(const std::string& runTimeGuid) const;
    void HandOverResult(const std::shared_ptr<command::VekCommand>& command,
                        std::shared_ptr<std::string> text, std::shared_ptr<Json::Value> value);
    // False when the entry cannot be handled.
    bool HandlePublication(MsgFromSocketType kind, const std::shared_ptr<std::string>& bytes);
    void OnRequestReply(const std::string& reply, bool result);
    void Log(const std::string& text);
    // Counts an entry dropped on the logic thread; the per-second report names the last reason.
    void NoteDrop(const std::string& reason);

    LogicSatrtUpDesc desc_;
    std::unique_ptr<Queues> queues_;
    std::thread worker_;
    std::shared_ptr<Transport::v1::Node> node_;

    std::atomic<int> connect_state_{0};
    std::chrono::steady_clock::time_point last_check_;
    std::atomic<std::uint64_t> change_count_{0};
    std::atomic<std::uint64_t> dropped_publications_{0};
    std::atomic<std::uint64_t> dropped_entries_{0};
    std::uint64_t reported_drops_ = 0;
    std::string last_drop_reason_;
    std::chrono::steady_clock::time_point last_drop_report_;
    std::chrono::steady_clock::time_point last_expiry_check_;

    std::string sensor_model_;
    std::string sensor_info_;
    bool announcement_flag_ = false;
    bool read_only_ = false;
    std::uint8_t channel_type_ = 0;
};

}  // namespace Quorvane::logic
