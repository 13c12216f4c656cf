#include "Quorvane/project/ModificationManager.h"

#include "Quorvane/Tools/framework/ToolJobAccess.h"

namespace Quorvane::project {

void ModificationManager::OnStartUp() {
    tools::ToolJobAccess::RegisterToolKindModified(
        [this](std::uint8_t classify, std::uint8_t type) { return GetToolModifiedState(classify, type); });
}

// The function above reaches this object: it goes before it does.
void ModificationManager::OnShutDown() { tools::ToolJobAccess::UnRegisterToolKindModified(); }

bool ModificationManager::GetToolModifiedState(std::uint8_t classify, std::uint8_t type) const {
    return modified_tools_.count({classify, type}) != 0;
}

void ModificationManager::SetToolModified(std::uint8_t classify, std::uint8_t type) {
    modified_tools_.insert({classify, type});
}

}  // namespace Quorvane::project
