#include "Quorvane/accelerator/RpcHandleManager.h"

namespace Quorvane {

RpcHandleManager::RpcHandleManager(std::uint16_t port, std::uint32_t acceleratorTimeoutMs)
    : port_(port), timeout_(acceleratorTimeoutMs) {}

bool RpcHandleManager::GetAccConnStatus() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connected_ && Clock::now() - last_heartbeat_ > timeout_) {
        connected_ = false;
    }
    return connected_;
}

void RpcHandleManager::OnAcceleratorHeartbeat() {
    std::lock_guard<std::mutex> lock(mutex_);
    connected_ = true;
    last_heartbeat_ = Clock::now();
}

void RpcHandleManager::AddRpcServerHandle(std::shared_ptr<RpcServerHandle> handle) {
    if (!handle) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    handles_.push_back(std::move(handle));
}

std::size_t RpcHandleManager::HandleCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return handles_.size();
}

}  // namespace Quorvane
