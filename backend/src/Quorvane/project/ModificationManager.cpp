#include "Quorvane/project/ModificationManager.h"

namespace Quorvane::project {

bool ModificationManager::GetToolModifiedState(std::uint8_t classify, std::uint8_t type) const {
    return modified_tools_.count({classify, type}) != 0;
}

void ModificationManager::SetToolModified(std::uint8_t classify, std::uint8_t type) {
    modified_tools_.insert({classify, type});
}

}  // namespace Quorvane::project
