/*
 * Empties this sensor's caches for a forwarded clearing by posting one visitor that carries the
 * master's time stamp. StartWork only starts the work and returns an empty text, or the reason why
 * it could not start.
 */
#include "Quorvane/route/assist/ClearAssistCacheBufferControl.h"

#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/route/control/ClearMultiSyncCacheBufferVisitor.h"
#include "Quorvane/route/control/RouteMessages.h"

#include <memory>

namespace Quorvane::route {

ClearAssistCacheBufferControl::ClearAssistCacheBufferControl(const std::string& ownDeviceId)
    : AssistControlBase(ownDeviceId, CommonNotifyName::multi_syn_module_clear_cache_buffer_finish_notify_) {}

std::string ClearAssistCacheBufferControl::StartWork() {
    const auto clear = std::dynamic_pointer_cast<command::ClearAssistCacheBufferCmd>(command);
    // Nothing is posted here, so the caches stay as they are.
    if (!clear) {
        return "the forwarded command is not a cache clearing";
    }
    // The visitor's end report carries this control's identity.
    PostVisitor(
        std::make_shared<ClearMultiSyncCacheBufferVisitor>(ControlIdentity(), clear->master_time_stamp));
    return {};
}

}  // namespace Quorvane::route
