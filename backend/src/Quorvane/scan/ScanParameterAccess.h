#pragma once

// The scan models' tree short hands live with the parameters, shared with the
// desktop program's models.
#include "Quorvane/parameter/ParameterAccess.h"

namespace Quorvane::scan {
namespace access = parameter::access;
}  // namespace Quorvane::scan
