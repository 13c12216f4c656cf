#include "accelerator/logic/AcceleratorDiscovery.h"

namespace Quorvane::ALogic {

AcceleratorDiscovery::AcceleratorDiscovery(std::uint16_t port, std::chrono::milliseconds expiry)
    : port_(port), expiry_(expiry) {}

void AcceleratorDiscovery::Start() {
    // The server first: its thread reads into the handler list.
    udp_server_.reset();
    udp_handlers_.clear();
    broadcast_handler_ = Poco::makeAuto<ABroadcastHandler>(expiry_);
    udp_handlers_.push_back(broadcast_handler_);
    udp_server_ = std::make_shared<Server>(udp_handlers_, Poco::Net::SocketAddress("0.0.0.0", port_));
}

std::vector<Accelerator::DeviceIdentityInfoModel> AcceleratorDiscovery::ReadOut() {
    return broadcast_handler_ ? broadcast_handler_->ReadOut()
                              : std::vector<Accelerator::DeviceIdentityInfoModel>{};
}

}  // namespace Quorvane::ALogic
