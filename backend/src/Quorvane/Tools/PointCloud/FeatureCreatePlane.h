#pragma once

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::tools {

// Feature CreatePlane: publishes the plane the user types (angle about X,
// angle about Y, distance along the plane's normal) as outputs and as the
// plane feature "Plane", and draws it over the measure area. Used on the
// thread that runs the job.
class FeatureCreatePlane : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 64;
    enum Input : std::uint32_t { TypeInput = 1, XAngleInput = 2, YAngleInput = 3, DistanceInput = 4 };
    enum Output : std::uint32_t { XAngleOutput = 0, YAngleOutput, DistanceOutput, OutputCount };

    FeatureCreatePlane(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;

private:
    std::array<float, 3> typed_{1.0F, 1.0F, 1.0F};
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, OutputCount> outputs_{};
    std::vector<DoubleValueHandle> feature_;
    // The plane of the last run; a horizontal plane at 0 before the first.
    std::array<double, 3> drawn_plane_{};
};

}  // namespace Quorvane::tools
