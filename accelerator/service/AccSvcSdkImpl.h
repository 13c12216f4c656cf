#pragma once

#include "accelerator/service/AccSvcInterface.h"

#include <Poco/Event.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Accelerator {

class Command;
class RepCommand;

// What AccSvcInterface forwards to. mutex_ serialises every exchange on the
// command channel and every replacement or release of the channels.
class AccSvcSdkImpl {
public:
    static constexpr const char* kRuntimeTopic = "Accelerator/Runtime";

    explicit AccSvcSdkImpl(AccSvcSettings settings);
    virtual ~AccSvcSdkImpl();
    AccSvcSdkImpl(const AccSvcSdkImpl&) = delete;
    AccSvcSdkImpl& operator=(const AccSvcSdkImpl&) = delete;

    bool Connect(const std::string& address, AccSvcInterface::RuntimeCallback callback);
    bool DisConnect();
    ConnectionId CurrentConnection() const;
    bool AddAccelerator(const SIdentification& s_id, const ANetworkInterface& a_inf,
                        std::optional<ConnectionId> issuedOn);
    bool RemoveAccelerator(const SIdentification& s_id, std::optional<ConnectionId> issuedOn);

private:
    void HeartbeatLoop();
    // With mutex_ held. Transport and decoding errors count as no reply; a
    // transport error leaves the socket mid-exchange, so it is replaced.
    std::shared_ptr<RepCommand> Exchange(const std::shared_ptr<Command>& request, bool& failedWithError);
    // With mutex_ held: false without a channel or for a stale connection.
    bool MayIssue(std::optional<ConnectionId> issuedOn) const;

    const AccSvcSettings settings_;
    std::unique_ptr<CmdReqChannel> cmd_channel_;    // guarded by mutex_
    std::unique_ptr<DataSubChannel> data_channel_;  // guarded by mutex_
    std::string ip_;                                // guarded by mutex_
    ConnectionId connection_ = 0;                   // guarded by mutex_
    std::atomic<bool> stop_requested_{false};
    std::thread heartbeat_thread_;  // started and joined on the owner's thread
    mutable std::mutex mutex_;
    Poco::Event wake_event_{Poco::Event::EVENT_AUTORESET};
};

}  // namespace Accelerator
