#pragma once

#include "Quorvane/Tools/profile/MasterSlotTable.h"

#include <memory>
#include <string>

namespace Quorvane::tools {

// The taught master profiles of the advanced height tools: up to 100
// numbered files "AdvanceHeight_<n>.pdat" in the master folder below the
// working folder. A master without a usable grid step is never loaded.
class AdvancedHeightMasters : public MasterSlots<AdvancedHeightMasters> {
public:
    static MasterSlotTable& Table();
};

// Reads a master file of the master folder; empty for a missing, malformed
// or incomplete file, for X and Z lists of unequal length and for a grid
// step that is not finite and positive.
std::shared_ptr<scan::ProfileData> ReadProfileFile(const std::string& fileName);

}  // namespace Quorvane::tools
