#include "accelerator/service/AccSvcInterface.h"

#include "accelerator/service/AccSvcSdkImpl.h"

namespace Accelerator {

AccSvcInterface::AccSvcInterface(AccSvcSettings settings)
    : impl_(std::make_unique<AccSvcSdkImpl>(settings)) {}

AccSvcInterface::~AccSvcInterface() = default;

bool AccSvcInterface::Connect(const std::string& address, RuntimeCallback callback) {
    return impl_->Connect(address, std::move(callback));
}

bool AccSvcInterface::DisConnect() {
    return impl_->DisConnect();
}

ConnectionId AccSvcInterface::CurrentConnection() const {
    return impl_->CurrentConnection();
}

bool AccSvcInterface::AddAccelerator(const SIdentification& s_id, const ANetworkInterface& a_inf,
                                     std::optional<ConnectionId> issuedOn) {
    return impl_->AddAccelerator(s_id, a_inf, issuedOn);
}

bool AccSvcInterface::RemoveAccelerator(const SIdentification& s_id, std::optional<ConnectionId> issuedOn) {
    return impl_->RemoveAccelerator(s_id, issuedOn);
}

}  // namespace Accelerator
