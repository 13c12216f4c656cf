#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

#include <cstdint>
#include <map>
#include <string>

namespace Quorvane::tools {

// Base of the profile tools that take features of other tools as input.
class FeatureProfileTool : public CommonProfileTool {
public:
    // Feature slot index to the run-time GUID of the chosen feature.
    using FeatureReferenceTable = std::map<std::uint32_t, std::string>;

    FeatureProfileTool(const std::string& typeGuid, const std::string& runTimeGuid, ToolType type)
        : CommonProfileTool(typeGuid, runTimeGuid, type) {}

protected:
    FeatureReferenceTable& FeatureReferences() { return feature_references_; }

private:
    FeatureReferenceTable feature_references_;
};

}  // namespace Quorvane::tools
