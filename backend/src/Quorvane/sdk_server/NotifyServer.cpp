#include "Quorvane/sdk_server/NotifyServer.h"

#include "Quorvane/camera/FrameMemoryManager.h"

namespace Quorvane {
namespace {

using NotifyQueue = FrameMemoryManager::Queue<std::string, FrameMemoryManager::CacheNotifyMsgTraits>;

// The queue while the frame memory runs, else null.
NotifyQueue* RunningNotifyQueue() {
    using Memory = utility::Module<FrameMemoryManager>;
    if (!Memory::IsStartedUp() || Memory::IsDestroyed()) {
        return nullptr;
    }
    return Memory::Instance().notify_msg_queue_.get();
}

}  // namespace

void NotifyServer::BoardMessage() {
    NotifyQueue* queue = RunningNotifyQueue();
    if (queue == nullptr) {
        return;
    }
    // What arrives meanwhile waits for the next pass.
    for (std::size_t n = queue->size_approx(); n > 0; --n) {
        std::shared_ptr<std::string> body;
        if (!queue->try_dequeue(body)) {
            break;
        }
        if (!body) {
            continue;
        }
        rawc::com::Packet packet;
        packet << *body;
        BroadMessageImp(packet);
    }
}

}  // namespace Quorvane
