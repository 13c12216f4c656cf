#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile Feature Point tool: known to the catalogue; its measurement is not built yet.
class FeaturePointTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 11;

    FeaturePointTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile Feature Point tool");
        SetShowNameIdentify("Profile Feature Point tool");
    }
};

}  // namespace Quorvane::tools
