#include "Quorvane/route/IStateControlUsedInAssist.h"

#include "Quorvane/route/ControlStepNotify.h"
#include "Quorvane/route/RouteMessages.h"

namespace Quorvane::route {

void IStateControlUsedInAssist::RequestDestroySelf() {
    NotifyHub(std::make_shared<ControlStepNotify>(CommonNotifyName::reset_state_control_ptr_, ControlIdentity()));
}

}  // namespace Quorvane::route
