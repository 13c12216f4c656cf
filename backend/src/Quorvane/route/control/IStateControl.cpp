#include "Quorvane/route/control/IStateControl.h"

#include "common/runtime/UUID.h"

namespace Quorvane {

IStateControl::IStateControl() : control_identity_(utility::UUID::GenerateUUID()) {}

}  // namespace Quorvane
