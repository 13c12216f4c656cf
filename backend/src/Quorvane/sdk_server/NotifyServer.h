#pragma once

#include "Quorvane/sdk_server/TCPServiceBase.h"

namespace Quorvane {

// Sends the result bodies that the SDK controls queue in the frame memory's
// notify queue to every connected notify client.
class NotifyServer : public TCPServiceBase {
public:
    explicit NotifyServer(int port) : TCPServiceBase(port) {}
    ~NotifyServer() override { NotifyServer::UnInitServer(); }

    void BoardMessage() override;
};

}  // namespace Quorvane
