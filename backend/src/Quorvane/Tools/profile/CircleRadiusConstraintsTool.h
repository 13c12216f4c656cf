#pragma once

#include "Quorvane/Tools/profile/CircleFitTool.h"

#include <cstdint>
#include <string>

namespace Quorvane::tools {

// Profile circle radius-constraints tool: the centre of the circle of a
// fixed radius that fits the points best; its errors are the radius minus a
// point's distance (positive inside). Used on the thread that runs the job.
class CircleRadiusConstraintsTool : public CircleFitTool {
public:
    static constexpr ToolType kToolType = 59;
    enum Input : std::uint32_t { RadiusInput = 2 };

    CircleRadiusConstraintsTool(const std::string& typeGuid, const std::string& runTimeGuid);

protected:
    void DeclareFitInputs() override;
    void CacheFitInputs() override;
    bool Fit(const Circle::ProfileList& profiles, Circle::CircleResult& result) override;
    bool ErrorsOutward() const override { return false; }
    bool ClearsOutputsEachRun() const override { return false; }

private:
    float fixed_radius_ = 5.0F;
};

}  // namespace Quorvane::tools
