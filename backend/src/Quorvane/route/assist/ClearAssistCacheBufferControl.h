#pragma once

#include "Quorvane/route/control/AssistControlBase.h"

#include <string>

namespace Quorvane::route {

// The assist sensor's part of the main sensor's pause: its reconstruction
// and synchronisation caches are emptied and take the master's time stamp,
// then the main sensor is answered.
class ClearAssistCacheBufferControl final : public AssistControlBase {
public:
    explicit ClearAssistCacheBufferControl(const std::string& ownDeviceId);

protected:
    std::string StartWork() override;
};

}  // namespace Quorvane::route
