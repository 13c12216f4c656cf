#pragma once

#include "accelerator/logic/ABroadcastHandler.h"

#include <Poco/AutoPtr.h>
#include <Poco/Net/UDPServer.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvane::ALogic {

// The listener on the announcement port: one handler, the handler list the
// server reads into, and the server. Declared in that order, so the server
// goes first and never reads into a list or handler already gone.
class AcceleratorDiscovery {
public:
    using Server = Poco::Net::UDPServerImpl<kAnnouncementBlockSize,
                                            Poco::Net::SingleSocketPoller<kAnnouncementBlockSize>>;

    AcceleratorDiscovery(std::uint16_t port, std::chrono::milliseconds expiry);

    // A fresh handler and server bound to the port on every IPv4 address;
    // the cache starts empty. Raises the library's exception when the port
    // cannot be bound.
    void Start();
    // The live announcements; empty before a start succeeded.
    std::vector<Accelerator::DeviceIdentityInfoModel> ReadOut();

private:
    const std::uint16_t port_;
    const std::chrono::milliseconds expiry_;
    Poco::AutoPtr<ABroadcastHandler> broadcast_handler_;
    AnnouncementHandlerBase::List udp_handlers_;
    std::shared_ptr<Server> udp_server_;
};

}  // namespace Quorvane::ALogic
