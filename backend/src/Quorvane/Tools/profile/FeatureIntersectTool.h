#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/BoundPointFeature.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/LineFeatureLinks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::tools {

// Feature Intersect: where two lines that other tools publish meet, and the
// angle between them; publishes the meeting as "Intersect Point". Reads
// no profile. Used on the thread that runs the job.
class FeatureIntersectTool : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 30;
    static constexpr std::uint32_t g_line_input_param_index_ = 100;
    static constexpr std::uint32_t g_line_ref_input_param_index_ = 101;
    enum Output : std::uint32_t { X = 0, Y, Z, Angle, OutputCount };

    FeatureIntersectTool(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;

    // X, Y, Z, angle and the arc's reference direction of the last run.
    const std::array<double, 5>& DisplayValues() const { return display_; }

private:
    // The intersection of the bound lines; false when there is none.
    enum class Outcome { Invalid, Parallel, Met };
    Outcome Meet(double& x, double& z, double& angle, double& reference) const;
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

    std::array<LineReference, 2> lines_{};
    std::array<std::weak_ptr<parameter::StringListOneActiveValueParameter>, 2> lists_{};
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    int angle_range_ = 0;
    std::array<double, 5> display_{kNoValue, kNoValue, kNoValue, kNoValue, kNoValue};
    BoundPointFeature point_;
};

}  // namespace Quorvane::tools
