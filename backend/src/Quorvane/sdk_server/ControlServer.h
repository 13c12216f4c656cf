#pragma once

#include "Quorvane/sdk_server/TCPServiceBase.h"

namespace Quorvane {

// Receives SDK control requests on the control port and hands each packet to
// the control routing. Nothing is ever sent back on its connections; results
// go out through the notify server.
class ControlServer : public TCPServiceBase {
public:
    explicit ControlServer(int port) : TCPServiceBase(port) {}
    ~ControlServer() override { ControlServer::UnInitServer(); }

    void ProcessRecMsg(const std::string& packet) override;

    // Control requests are under 200 bytes; this leaves room for longer texts.
    static constexpr std::size_t kMaxControlPacketSize = 4096;

protected:
    std::size_t MaxPacketSize() const override { return kMaxControlPacketSize; }
};

}  // namespace Quorvane
