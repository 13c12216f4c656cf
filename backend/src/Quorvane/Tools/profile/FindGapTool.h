#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/MeasuringRegion.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::tools {

// Profile Find Gap tool: counts the gaps of one profile in its region: runs
// of missing points wider than a width threshold, and dips below the
// profile's own moving average that are wide and deep enough. Draws a line
// across each gap and, when asked, the difference profile (moving average
// minus profile). Used on the thread that runs the job.
class FindGapTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 80;
    enum Input : std::uint32_t {
        RegionInput = 1,
        WidthThresholdInput,
        HeightThresholdInput,
        HeightMaxInput,
        WidthFilterInput,
        DifferenceProfileInput
    };
    enum Output : std::uint32_t { Number = 0 };

    using GapList = std::vector<std::vector<std::int32_t>>;

    FindGapTool(const std::string& typeGuid, const std::string& runTimeGuid);

    // A stored tool whose "Region" lacks its four children is refused.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    // Appends each gap as (left, right) bounding point indices of the
    // profile and rebuilds the difference profile on the profile's grid.
    static void process_data(const scan::ProfileData& profile,
                             const std::pair<bool, MeasuringRegion::Rect>& region, double widthFilter,
                             std::pair<double, double> thresholds, double heightMax, GapList& gaps,
                             scan::ProfileData& difference);

    const scan::ProfileData& DifferenceProfile() const { return *difference_profile_; }

protected:
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

private:
    using Point = std::array<double, 2>;

    MeasuringRegion region_{RegionInput};
    float width_threshold_ = 2.0F;
    float height_threshold_ = 0.2F;
    float height_max_ = 1.0F;
    float width_filter_ = 5.0F;
    bool show_difference_ = false;
    DoubleValueHandle number_;
    std::vector<Point> gap_left_points_;
    std::vector<Point> gap_right_points_;
    std::shared_ptr<scan::ProfileData> difference_profile_;
    bool profile_usable_ = false;
};

}  // namespace Quorvane::tools
