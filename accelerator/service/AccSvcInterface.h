#pragma once

#include "accelerator/service/AcceleratorTypes.h"
#include "accelerator/service/CmdReqChannel.h"
#include "accelerator/service/DataSubChannel.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Accelerator {

class AccSvcSdkImpl;

struct AccSvcSettings {
    CmdReqChannelSettings command;
    DataSubChannelSettings runtime;
    // Pause between two answered heartbeats.
    std::chrono::milliseconds heartbeat_wait{5000};
};

// Names one connection of the interface; a command issued on one connection
// is refused once the interface has disconnected or connected again.
using ConnectionId = std::uint64_t;

// The manager's one connection to one accelerator service: the command
// channel with its heartbeat and the run-time feed. Starts the command
// factory module, so at most one interface exists at a time.
class AccSvcInterface {
public:
    using RuntimeCallback = std::function<void(const std::string& topic, const std::string& message)>;

    explicit AccSvcInterface(AccSvcSettings settings = {});
    virtual ~AccSvcInterface();
    AccSvcInterface(const AccSvcInterface&) = delete;
    AccSvcInterface& operator=(const AccSvcInterface&) = delete;

    // Opens both channels to the address and starts the heartbeat; the
    // callback runs on the feed's receive thread. True once the sockets are
    // set up, whether or not a service answers there.
    bool Connect(const std::string& address, RuntimeCallback callback);
    // Ends the heartbeat and releases both channels once a command in flight
    // has completed. Always true.
    bool DisConnect();
    // The connection that is current now (changes at every Connect and
    // DisConnect).
    ConnectionId CurrentConnection() const;
    // True only for a reply of code 0. False without a command channel, for
    // a command issued on another connection, or for a failed exchange.
    bool AddAccelerator(const SIdentification& s_id, const ANetworkInterface& a_inf,
                        std::optional<ConnectionId> issuedOn = std::nullopt);
    bool RemoveAccelerator(const SIdentification& s_id, std::optional<ConnectionId> issuedOn = std::nullopt);

private:
    std::unique_ptr<AccSvcSdkImpl> impl_;
};

}  // namespace Accelerator
