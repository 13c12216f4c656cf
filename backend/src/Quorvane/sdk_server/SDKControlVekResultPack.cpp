#include "Quorvane/sdk_server/SDKControlVekResultPack.h"

#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "common/utility/MsgPackBody.h"

#include <spdlog/spdlog.h>

namespace Quorvane {

using utility::MsgPackBody;

std::shared_ptr<std::string> SDKControlVekResultPack::PackCommonResult(const std::string& controlGuid,
                                                                       std::uint16_t resultCode) {
    MsgPackBody body;
    body.PackString(GetVersion());
    body.PackString(controlGuid);
    body.Packer().pack_uint16(resultCode);
    return std::make_shared<std::string>(std::move(body.Text()));
}

bool SDKControlVekResultPack::QueueResult(const std::string& controlGuid, std::uint16_t resultCode,
                                          bool fromHub) {
    using Memory = utility::Module<FrameMemoryManager>;
    bool queued = false;
    if (Memory::IsStartedUp() && !Memory::IsDestroyed()) {
        auto& memory = Memory::Instance();
        if (memory.notify_msg_queue_) {
            auto body = PackCommonResult(controlGuid, resultCode);
            queued = fromHub && memory.notify_msg_token_
                         ? memory.notify_msg_queue_->try_enqueue(*memory.notify_msg_token_, std::move(body))
                         : memory.notify_msg_queue_->try_enqueue(std::move(body));
        }
    }
    if (!queued) {
        spdlog::warn("SDK result {} of control {} not queued for the notify clients", resultCode, controlGuid);
    }
    return queued;
}

}  // namespace Quorvane
