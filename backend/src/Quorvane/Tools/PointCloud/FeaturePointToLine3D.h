#pragma once

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace Quorvane::tools {

// Feature PointToLine3D: the distance of a 3-D point feature from a line
// feature. Without a plane it is the XY distance; with a plane feature the
// line is laid onto the plane, the point is moved along z onto it and the
// distance is taken in 3-D. Used on the thread that runs the job.
class FeaturePointToLine3D : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 69;
    enum Input : std::uint32_t { PointInput = 1, LineInput = 2, PlaneInput = 3 };

    FeaturePointToLine3D(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;

    // The distance of (x, y, plane height there) from the line lifted onto
    // the plane, in the plane's own coordinates, the line taken between its
    // ends on the measure area; none for a plane the helper refuses.
    static std::optional<double> DistanceOnPlane(const std::array<double, 3>& point, const XYLine& line,
                                                 const PlaneGeometry::Angles& plane,
                                                 const CloudToolDrawing::MeasureArea& area);

private:
    BoundPoint3D point_;
    BoundLine line_;
    BoundPlane plane_;
    std::shared_ptr<parameter::DoubleValueParameter> output_;
    std::array<float, 3> drawn_point_{};
    bool drawn_ = false;
};

}  // namespace Quorvane::tools
