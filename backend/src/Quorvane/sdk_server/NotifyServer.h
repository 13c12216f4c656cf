#pragma once

#include "Quorvane/sdk_server/TCPServiceBase.h"

namespace Quorvane {

// Sends the result bodies that the SDK controls queue in the frame memory's
// notify queue to every connected notify client. Results queued while no
// client listens wait in the queue for the first one to connect.
class NotifyServer : public TCPServiceBase {
public:
    explicit NotifyServer(int port) : TCPServiceBase(port) {}
    ~NotifyServer() override { NotifyServer::UnInitServer(); }

    void BoardMessage() override;

protected:
    // Notify clients send nothing the server uses; what they send is read
    // and dropped in small packets only.
    std::size_t MaxPacketSize() const override { return 4096; }
};

}  // namespace Quorvane
