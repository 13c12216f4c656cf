#pragma once

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::tools {

// Feature PointToPoint3D: the distance between two 3-D point features and
// their mid-point, also published as the point feature "Point". Used on the
// thread that runs the job.
class PointToPoint3D : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 61;
    enum Input : std::uint32_t { FirstPointInput = 100, SecondPointInput = 101 };
    enum Output : std::uint32_t {
        DistanceOutput = 0,
        CenterXOutput,
        CenterYOutput,
        CenterZOutput,
        OutputCount
    };

    PointToPoint3D(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;

private:
    using Point = std::array<float, 3>;

    BoundPoint3D first_;
    BoundPoint3D second_;
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, OutputCount> outputs_{};
    std::vector<DoubleValueHandle> feature_;
    Point drawn_first_{};
    Point drawn_second_{};
    Point drawn_centre_{};
    bool drawn_ = false;
};

}  // namespace Quorvane::tools
