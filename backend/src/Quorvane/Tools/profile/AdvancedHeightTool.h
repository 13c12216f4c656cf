#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile height tool: known to the catalogue; its measurement is not built yet.
class AdvancedHeightTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 15;

    AdvancedHeightTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile height tool");
        SetShowNameIdentify("Profile height tool");
    }
};

}  // namespace Quorvane::tools
