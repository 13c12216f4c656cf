#pragma once

#include "VelnorExport.h"

namespace velnor {

// Base of the control, data and notify clients: each reports on its own
// thread that its channel connected (true) or was lost (false).
class VELNOR_SDK_EXPORT IClientConnectStateNotifyInterface {
public:
    virtual void connect_state_notify(bool connected) = 0;
    virtual ~IClientConnectStateNotifyInterface() = default;
};

}  // namespace velnor
