#pragma once

#include "common/utility/Module.h"

#include <string>

namespace Quorvane::scan {

// Holds the scan parameter models of every job. So far only the active
// device is kept: the device whose settings are current, which the core
// settings read and the matrix update replaces.
class ScanParameterManager : public utility::Module<ScanParameterManager> {
public:
    // Written and read on the core actor's thread, under the core settings'
    // lock when it comes from the core settings.
    std::string ActiveDevice_;

private:
    friend class utility::Module<ScanParameterManager>;
    ScanParameterManager() = default;
};

}  // namespace Quorvane::scan
