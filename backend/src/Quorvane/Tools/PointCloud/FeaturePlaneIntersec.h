#pragma once

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

#include <memory>

namespace Quorvane::tools {

// Feature Plane Intersec: the angle between two plane features of other
// tools, 0 to 180 degrees. Used on the thread that runs the job.
class FeaturePlaneIntersec : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 83;
    enum Input : std::uint32_t { FirstPlaneInput = 100, SecondPlaneInput = 101 };

    FeaturePlaneIntersec(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;

private:
    std::shared_ptr<parameter::DoubleValueParameter> angle_;
    BoundPlane first_;
    BoundPlane second_;
};

}  // namespace Quorvane::tools
