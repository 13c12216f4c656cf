#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile dimension tool: known to the catalogue; its measurement is not built yet.
class DimensionTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 3;

    DimensionTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile dimension tool");
        SetShowNameIdentify("Profile dimension tool");
    }
};

}  // namespace Quorvane::tools
