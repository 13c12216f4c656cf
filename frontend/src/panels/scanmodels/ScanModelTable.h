#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::scan {

using ModelCreator = std::function<std::shared_ptr<ScanParameterModel>(const std::string& guid)>;

// The one table of the scan models the manager's factory knows: a row per
// model GUID, in registration order; a row without a creator names a class
// this build does not have yet.
const std::vector<std::pair<std::string, ModelCreator>>& ScanModelTable();

}  // namespace Quorvane::scan
