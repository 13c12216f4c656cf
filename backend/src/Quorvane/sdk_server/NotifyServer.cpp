#include "Quorvane/sdk_server/NotifyServer.h"

#include "Quorvane/camera/FrameMemoryManager.h"

namespace Quorvane {

void NotifyServer::BoardMessage() {
    auto& queue = utility::Module<FrameMemoryManager>::Instance().notify_msg_queue_;
    if (!queue) {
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
        std::string packet;
        SdkPacketWriter(packet).WriteString(*body);
        BroadMessageImp(packet);
    }
}

}  // namespace Quorvane
