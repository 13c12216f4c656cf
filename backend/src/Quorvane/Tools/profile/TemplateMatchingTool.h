#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile template matching tool: known to the catalogue; its measurement is not built yet.
class TemplateMatchingTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 18;

    TemplateMatchingTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile template matching tool");
        SetShowNameIdentify("Profile template matching tool");
    }
};

}  // namespace Quorvane::tools
