#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"
#include "Quorvane/Tools/profile/CircleCrackOutputs.h"
#include "Quorvane/Tools/profile/MeasuringRegion.h"
#include "Quorvane/Tools/profile/TrimmedCircleFit.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// Profile circle gap tool: a stretch of a round part's profile standing off
// the fitted circle by more than a height, between two points back on the
// circle, with its middle, bounding points, width and direction from the
// centre as outputs. Used on the thread that runs the job.
class CircleGapTool : public FeatureProfileTool, public CircleCrackOutputKeys {
public:
    static constexpr ToolType kToolType = 22;
    enum Input : std::uint32_t {
        RegionInput = 1,
        GapThresholdInput = 2,
        OutlierInput = 3,
        HeightThresholdInput = 4
    };
    // Trim percentage, gap width scale (mm), height off the circle (mm).
    using Settings = std::tuple<double, double, double>;
    using Point = std::pair<double, double>;

    CircleGapTool(const std::string& typeGuid, const std::string& runTimeGuid);

    // A stored tool whose region group lacks its four values is refused.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    // The trimmed fit, then the gap: the first dropped point (worst first)
    // with enough points standing off the circle around it, bounded by the
    // nearest points back on the circle on either side. True with the
    // circle and the three points written.
    static bool fit_circle(const scan::ProfileData& profile, Settings settings,
                           TrimmedCircleFit::Region region, TrimmedCircleFit::CircleValues& circle,
                           Point& middle, Point& left, Point& right);

protected:
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

private:
    float gap_threshold_ = 5.0F;
    float outlier_percent_ = 5.0F;
    float height_threshold_ = 1.0F;
    MeasuringRegion region_{RegionInput};
    CircleCrackOutputs results_;
};

}  // namespace Quorvane::tools
