#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"

namespace Quorvane::tools {

// Feature Point And Line Relation: known to the catalogue; its measurement is not built yet.
class FeaturePointAndLineRelation : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 91;

    FeaturePointAndLineRelation(const std::string& typeGuid, const std::string& runTimeGuid) : FeatureProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Feature Point And Line Relation");
        SetShowNameIdentify("Feature Point And Line Relation");
    }
};

}  // namespace Quorvane::tools
