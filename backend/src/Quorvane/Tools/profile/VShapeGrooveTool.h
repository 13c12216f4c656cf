#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile vshape groove tool: known to the catalogue; its measurement is not built yet.
class VShapeGrooveTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 28;

    VShapeGrooveTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile vshape groove tool");
        SetShowNameIdentify("Profile vshape groove tool");
    }
};

}  // namespace Quorvane::tools
