#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"

namespace Quorvane::tools {

// Machine Steel Plate Custom: known to the catalogue; its measurement is not built yet.
class MachineSteelPlateCustom : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 68;

    MachineSteelPlateCustom(const std::string& typeGuid, const std::string& runTimeGuid) : FeatureProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Machine Steel Plate Custom");
        SetShowNameIdentify("Machine Steel Plate Custom");
    }
};

}  // namespace Quorvane::tools
