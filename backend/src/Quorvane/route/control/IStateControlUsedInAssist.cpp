#include "Quorvane/route/control/IStateControlUsedInAssist.h"

#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/RouteMessages.h"

namespace Quorvane::route {

void IStateControlUsedInAssist::RequestDestroySelf() {
    NotifyHub(std::make_shared<ControlStepNotify>(CommonNotifyName::reset_state_control_ptr_, ControlIdentity()));
}

}  // namespace Quorvane::route
