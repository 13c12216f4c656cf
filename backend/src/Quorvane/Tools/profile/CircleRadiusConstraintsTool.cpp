/*
 * Fits a circle whose radius is a tool input: the setting is declared, read back into
 * fixed_radius_ and handed to the fit.
 */
#include "Quorvane/Tools/profile/CircleRadiusConstraintsTool.h"

#include "Quorvane/Tools/profile/EdgeToolParameters.h"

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
    // The float is widened, not rounded, so 0.1F reaches the fit as 0.10000000149011612; no range
    // is checked here.
    return FitterInUse().fitCircleResult2(profiles, static_cast<double>(fixed_radius_), result);
}

}  // namespace Quorvane::tools
