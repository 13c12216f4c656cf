#pragma once

#include "common/utility/Module.h"

namespace Quorvane::route {

// The module's instance while it runs, else null; asked without raising the
// module template's errors, for steps that skip a module this device lacks.
template <class ModuleT>
ModuleT* RunningModule() {
    if (!utility::Module<ModuleT>::IsStartedUp() || utility::Module<ModuleT>::IsDestroyed()) {
        return nullptr;
    }
    return &utility::Module<ModuleT>::Instance();
}

}  // namespace Quorvane::route
