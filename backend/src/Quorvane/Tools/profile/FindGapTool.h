#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile Find Gap tool: known to the catalogue; its measurement is not built yet.
class FindGapTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 80;

    FindGapTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile Find Gap tool");
        SetShowNameIdentify("Profile Find Gap tool");
    }
};

}  // namespace Quorvane::tools
