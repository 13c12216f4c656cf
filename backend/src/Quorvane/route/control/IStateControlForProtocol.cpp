#include "Quorvane/route/control/IStateControlForProtocol.h"

#include "CommonLib/protocol/ProtocolControlInfo.h"

#include <spdlog/spdlog.h>

namespace Quorvane::route {

void IStateControlForProtocol::SendErrorToTarget(const std::string& reason) {
    spdlog::error("output-protocol request {} failed: {}",
                  protocol_control_info ? protocol_control_info->control_id : std::string("-"), reason);
}

}  // namespace Quorvane::route
