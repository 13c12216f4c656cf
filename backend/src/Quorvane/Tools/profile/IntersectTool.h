#pragma once

#include "Quorvane/Tools/profile/LineIntersectionTool.h"

#include <limits>

namespace Quorvane::tools {

// Profile intersect tool: the intersection of the measured line with an
// axis or a reference line, its angle, and the profile point nearest to it.
class IntersectTool : public LineIntersectionTool {
public:
    static constexpr ToolType kToolType = 10;

    IntersectTool(const std::string& typeGuid, const std::string& runTimeGuid);

    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;

    const primitive::Point2d& PointMarker() const { return point_marker_; }

private:
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

    primitive::Point2d point_marker_{kNoValue, kNoValue};
};

}  // namespace Quorvane::tools
