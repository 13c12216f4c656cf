#pragma once

#include "Quorvane/Tools/profile/CircleFitTool.h"

#include <cstdint>
#include <string>

namespace Quorvane::tools {

// Profile circle tool: a least-squares or RANSAC circle with free centre and
// radius. Used on the thread that runs the job.
class CircleTool : public CircleFitTool {
public:
    static constexpr ToolType kToolType = 7;
    enum Input : std::uint32_t { TypeInput = 2, OutlierInput = 3, ErrorThresholdInput = 4 };

    CircleTool(const std::string& typeGuid, const std::string& runTimeGuid);

protected:
    void DeclareFitInputs() override;
    void CacheFitInputs() override;
    void UpdateFitInputs() override;
    bool Fit(const Circle::ProfileList& profiles, Circle::CircleResult& result) override;

private:
    std::uint8_t fit_type_ = 0;  // 0 least squares, 1 RANSAC
    std::int32_t outlier_percent_ = 20;
    float error_threshold_ = 1.0F;
};

}  // namespace Quorvane::tools
