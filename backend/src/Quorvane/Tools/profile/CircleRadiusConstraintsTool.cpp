#include "Quorvane/Tools/profile/CircleRadiusConstraintsTool.h"

#include "Quorvane/Tools/profile/EdgeToolParameters.h"

#include <cmath>

namespace Quorvane::tools {

CircleRadiusConstraintsTool::CircleRadiusConstraintsTool(const std::string& typeGuid,
                                                         const std::string& runTimeGuid)
    : CircleFitTool(typeGuid, runTimeGuid, kToolType, "Profile Circle Radius Constraints tool") {}

void CircleRadiusConstraintsTool::DeclareFitInputs() {
    GetInputParameters()[RadiusInput] = edge::MakeFloat("Radius", fixed_radius_, "mm");
}

void CircleRadiusConstraintsTool::CacheFitInputs() {
    fixed_radius_ = edge::FloatOf(GetInputParameterByIndex(RadiusInput), fixed_radius_);
}

bool CircleRadiusConstraintsTool::Fit(const Circle::ProfileList& profiles, Circle::CircleResult& result) {
    // No circle has a radius that is zero, negative or not a number.
    if (!std::isfinite(fixed_radius_) || !(fixed_radius_ > 0.0F)) {
        return false;
    }
    return FitterInUse().fitCircleResult2(profiles, static_cast<double>(fixed_radius_), result);
}

}  // namespace Quorvane::tools
