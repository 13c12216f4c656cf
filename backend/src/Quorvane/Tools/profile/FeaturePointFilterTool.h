#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile Feature Point Filter tool: known to the catalogue; its measurement is not built yet.
class FeaturePointFilterTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 12;

    FeaturePointFilterTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile Feature Point Filter tool");
        SetShowNameIdentify("Profile Feature Point Filter tool");
    }
};

}  // namespace Quorvane::tools
