#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/profile/CircleCrackOutputs.h"
#include "Quorvane/Tools/profile/MeasuringRegion.h"
#include "Quorvane/Tools/profile/TrimmedCircleFit.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// Profile circle crack tool: a crack in a round part, found as a run of
// missing points or points standing off the fitted circle between two close
// points, with its middle, edges on the circle, width and direction from the
// centre as outputs. Used on the thread that runs the job.
class CircleCrackTool : public CommonProfileTool, public CircleCrackOutputKeys {
public:
    static constexpr ToolType kToolType = 23;
    enum Input : std::uint32_t { RegionInput = 1, GapThresholdInput = 2, OutlierThresholdInput = 3 };
    // Region, then the gap threshold.
    using CrackRegion = std::pair<TrimmedCircleFit::Region, double>;
    using CrackList = std::vector<std::vector<std::uint32_t>>;

    CircleCrackTool(const std::string& typeGuid, const std::string& runTimeGuid);

    // A stored tool whose region group lacks its four values is refused.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    // Runs of absent points (missing or standing off the circle) longer than
    // the gap allows, as (last present before, first present after) profile indices.
    static void Process(const scan::ProfileData& profile, CrackRegion region, CrackList& cracks,
                        const TrimmedCircleFit::CircleValues& circle);

protected:
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

private:
    float gap_threshold_ = 5.0F;
    float outlier_percent_ = 5.0F;
    MeasuringRegion region_{RegionInput};
    CircleCrackOutputs results_;
};

}  // namespace Quorvane::tools
