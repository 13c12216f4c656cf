#include "Quorvane/route/control/IStateControl.h"

#include "Quorvane/core/UUID.h"

namespace Quorvane {

IStateControl::IStateControl() : control_identity_(utility::UUID::GenerateUUID()) {}

}  // namespace Quorvane
