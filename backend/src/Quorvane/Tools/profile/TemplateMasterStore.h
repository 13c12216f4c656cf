#pragma once

#include "Quorvane/Tools/profile/MasterSlotTable.h"

namespace Quorvane::tools {

// The taught master profiles of the template matching tools: up to 100
// numbered files "TemplateMatch_<n>.pdat" in the master folder below the
// working folder.
class TemplateMasterStore : public MasterSlots<TemplateMasterStore> {
public:
    static MasterSlotTable& Table();
};

}  // namespace Quorvane::tools
