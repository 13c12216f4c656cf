#pragma once

#include "Quorvane/Tools/profile/algorithms/DetectCorner.h"
#include "Quorvane/Tools/profile/algorithms/Position.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::parameter {
class Int32ListOneActiveValueParameter;
}

namespace Quorvane::tools {

class CommonProfileTool;

// The point modes of the position and dimension tools (keys of their
// point lists).
enum PointMode : std::int32_t {
    kMaxXPoint = 0,
    kMaxZPoint = 1,
    kMinXPoint = 2,
    kMinZPoint = 3,
    kAveragePoint = 4,
    kMedianPoint = 5,
    kCornerPoint = 6,
    kLeftTopCornerPoint = 7,
    kLeftBottomCornerPoint = 8,
    kRightTopCornerPoint = 9,
    kRightBottomCornerPoint = 10,
};

// The point list ("Max Z", "Min Z", ... "RightBottomCorner") with the mode active.
std::shared_ptr<parameter::Int32ListOneActiveValueParameter> MakePointModeList(const std::string& name,
                                                                              std::int32_t mode);

// One point of a profile tool: a region group of the tool (its rect
// dragger under the same index), a Position and a DetectCorner that follow
// that region, and the choice of the point by mode. Owned by its tool.
class RegionPointPicker {
public:
    RegionPointPicker();

    // After a parameter change: the rect dragger follows the group and the
    // region reaches the point searches at once.
    void CacheRegion(CommonProfileTool& tool, std::uint32_t index);
    // Each frame and after the confluence: the region where anchoring put it.
    void PlaceRegion(const CommonProfileTool& tool, std::uint32_t index);
    // The point of the mode; false when there is none (unknown mode included).
    bool Pick(std::int32_t mode, const std::vector<std::shared_ptr<scan::ProfileData>>& profiles, double& x,
              double& z) const;

    bool RegionEnabled() const { return region_enabled_; }
    const Position& GetPosition() const { return *position_; }
    const DetectCorner& GetDetectCorner() const { return *corner_; }

private:
    void PushRegion();

    std::shared_ptr<Position> position_;
    std::shared_ptr<DetectCorner> corner_;
    bool region_enabled_ = false;
    std::array<double, 4> roi_{};  // x, z, width, height
};

}  // namespace Quorvane::tools
