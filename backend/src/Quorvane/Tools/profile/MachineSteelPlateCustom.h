#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::parameter {
class StringListOneActiveValueParameter;
}

namespace Quorvane::tools {

// Machine Steel Plate Custom: the zone widths and bend angles of a steel
// plate around a middle face whose ends two point features of other tools
// mark. Used on the thread that runs the job.
class MachineSteelPlateCustom : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 68;
    static constexpr std::uint32_t g_point_feature_ref_input_param_index1_ = 100;
    static constexpr std::uint32_t g_point_feature_ref_input_param_index2_ = 101;

    // Output indexes.
    enum Output : std::uint32_t { LeftDistance = 0, RightDistance = 1, Distance = 2, LeftAngle = 3, RightAngle = 4, Angle = 5, OutputCount = 6 };

    using Point = std::pair<double, double>;

    MachineSteelPlateCustom(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;

    // z = k x + b through the valid points with start <= index < end, by
    // orthogonal least squares with the tenth of the points lying farthest
    // above the first line left out; false for fewer than three points or a
    // line without a finite slope.
    bool fitline2(const scan::ProfileData& profile, double& k, double& b, int start, int end);

    // The index pairs between which the profile is not continuous, in the
    // order found.
    static std::vector<std::pair<int, int>> FindBreaks(const std::vector<double>& z, double filterThreshold,
                                                       double gapThreshold);

    const Point& GetSegmentStart() const { return segment_start_; }
    const Point& GetLeftIntersection() const { return left_intersection_; }
    const Point& GetRightIntersection() const { return right_intersection_; }
    const Point& GetSegmentEnd() const { return segment_end_; }

private:
    struct PointReference {
        DoubleValueHandle x;
        DoubleValueHandle z;
    };

    bool Measure(const scan::ProfileData& profile);
    void ClearResults();
    // The index of a referenced X on the profile's grid, or -1.
    static int GridIndexOf(const scan::ProfileData& profile, const DoubleValueHandle& x);

    float filter_threshold_ = 1.0F;
    float gap_threshold_ = 1.0F;
    std::array<PointReference, 2> points_;
    // The choice list each slot was declared with (see CacheParamers).
    std::array<std::weak_ptr<parameter::StringListOneActiveValueParameter>, 2> point_lists_;
    std::array<DoubleValueHandle, OutputCount> outputs_;
    Point segment_start_;
    Point left_intersection_;
    Point right_intersection_;
    Point segment_end_;
    // Reused between fits so a frame allocates nothing once warmed up.
    std::shared_ptr<scan::ProfileData> fit_points_;
    std::vector<std::pair<double, std::size_t>> fit_distances_;
};

}  // namespace Quorvane::tools
