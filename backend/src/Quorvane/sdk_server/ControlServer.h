#pragma once

#include "Quorvane/sdk_server/TCPServiceBase.h"

namespace Quorvane {

// Receives SDK control requests on the control port. Nothing is ever sent
// back on its connections; results go out through the notify server.
class ControlServer : public TCPServiceBase {
public:
    explicit ControlServer(int port) : TCPServiceBase(port) {}
    ~ControlServer() override { ControlServer::UnInitServer(); }

    // Requests are read and dropped until the control routing takes them.
    void ProcessRecMsg(const std::string& packet) override {}
};

}  // namespace Quorvane
