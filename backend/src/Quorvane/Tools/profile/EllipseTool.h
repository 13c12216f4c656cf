#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile Ellipse Fit tool: known to the catalogue; its measurement is not built yet.
class EllipseTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 8;

    EllipseTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile Ellipse Fit tool");
        SetShowNameIdentify("Profile Ellipse Fit tool");
    }
};

}  // namespace Quorvane::tools
