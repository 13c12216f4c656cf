#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile intersect tool: known to the catalogue; its measurement is not built yet.
class IntersectTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 10;

    IntersectTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile intersect tool");
        SetShowNameIdentify("Profile intersect tool");
    }
};

}  // namespace Quorvane::tools
