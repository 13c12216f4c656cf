#pragma once

#include "accelerator/service/Command.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace zmq {
class context_t;
class socket_t;
}  // namespace zmq

namespace Accelerator {

struct CmdReqChannelSettings {
    std::uint16_t port = 7001;
    std::chrono::milliseconds receive_timeout{10000};
    std::chrono::milliseconds send_timeout{300};
};

// The manager's end of one accelerator's command channel: a REQ socket that
// carries one command at a time and turns the reply back into a command. An
// exchange that timed out or brought no usable reply replaces the socket, so
// the next exchange starts clean. Holds no lock: the owner serialises Send.
class CmdReqChannel {
public:
    // Replies are commands of a few texts; anything larger is refused by the
    // transport before it is read.
    static constexpr std::int64_t kMaxReplyBytes = 64 * 1024;

    explicit CmdReqChannel(const std::string& address, CmdReqChannelSettings settings = {});
    virtual ~CmdReqChannel();
    CmdReqChannel(const CmdReqChannel&) = delete;
    CmdReqChannel& operator=(const CmdReqChannel&) = delete;

    // A new socket, its options and the connect. False, with one line
    // "Initialize:<error>" on standard output, when a step fails.
    bool Initialize();
    // The reply, or empty when the command is empty, the exchange timed out
    // or the reply's GUID is nil or unregistered. Other transport errors
    // raise zmq::error_t, malformed replies the msgpack decoding errors.
    std::shared_ptr<Command> Send(const std::shared_ptr<Command>& command);

    const std::string& Endpoint() const { return endpoint_; }

private:
    std::shared_ptr<Command> Reset();

    const CmdReqChannelSettings settings_;
    const std::string endpoint_;
    std::unique_ptr<zmq::context_t> context_;
    std::unique_ptr<zmq::socket_t> socket_;
};

}  // namespace Accelerator
