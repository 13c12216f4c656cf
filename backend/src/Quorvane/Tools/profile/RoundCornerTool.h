#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile round corner tool: known to the catalogue; its measurement is not built yet.
class RoundCornerTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 16;

    RoundCornerTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile round corner tool");
        SetShowNameIdentify("Profile round corner tool");
    }
};

}  // namespace Quorvane::tools
