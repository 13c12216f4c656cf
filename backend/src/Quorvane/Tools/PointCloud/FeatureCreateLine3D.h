#pragma once

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::tools {

// Feature Create Line 3D: the orthogonal-regression line in the cloud's XY
// plane through two or three 3-D point features, as its angle about Z, its
// offset and the line feature "Line". A line parallel to Y is published as
// the profile feature tools do: without slope, its X in "b". Used on the
// thread that runs the job.
class FeatureCreateLine3D : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 78;
    static constexpr std::uint32_t kPointCount = 3;
    enum Output : std::uint32_t { ZAngleOutput = 0, OffsetOutput = 1 };

    FeatureCreateLine3D(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;

    // The line through the points; none for fewer than two points or points
    // that fix no direction (all in one place).
    static std::optional<XYLine> FitLine(const std::vector<std::array<double, 2>>& points);

private:
    std::array<BoundPoint3D, kPointCount> points_{};
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, 2> outputs_{};
    // "is exist k", k and b of the published line while it is active.
    BoolValueHandle feature_exists_;
    std::vector<DoubleValueHandle> feature_;
};

}  // namespace Quorvane::tools
