#pragma once

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

#include <array>
#include <memory>
#include <string>

namespace Quorvane::tools {

// Feature PointToPlane: the signed distance of a 3-D point feature from a
// plane feature, positive on the side the plane's normal points to. Draws
// the point, the plane over the measure area and the value. Used on the
// thread that runs the job.
class FeaturePointToPlane : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 52;
    enum Input : std::uint32_t { PointInput = 100, PlaneInput = 101 };

    FeaturePointToPlane(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;

private:
    BoundPoint3D point_;
    BoundPlane plane_;
    std::shared_ptr<parameter::DoubleValueParameter> output_;
    // The plane (x angle, y angle, distance) and the point of the last run.
    std::array<float, 3> drawn_plane_{};
    std::array<float, 3> drawn_point_{};
    bool drawn_ = false;
};

}  // namespace Quorvane::tools
