#pragma once

#include "common/utility/Module.h"

namespace Quorvane::scan {

// The point-cloud generation's module, started and shut down with the
// project; it holds nothing until point clouds are generated.
class ScanManager : public utility::Module<ScanManager> {};

}  // namespace Quorvane::scan
