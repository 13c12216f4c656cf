#pragma once

#include "Quorvane/accelerator/RpcHandleManager.h"

namespace Quorvane {

// The remote procedures that report this sensor's system information; they
// join with the system-information services.
class SystemInfoCollectServerHandle : public RpcServerHandle {};

}  // namespace Quorvane
