#pragma once

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::tools {

// Feature Intersec 3D: the crossing point of two line features in the XY
// plane, lifted onto a plane feature, and the angle between the lines. X, Y
// and Z are offered as anchors; the point is published as "Point". Used on
// the thread that runs the job.
class FeatureIntersec3D : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 60;
    enum Input : std::uint32_t { LineInput = 100, ReferenceLineInput = 101, PlaneInput = 102 };
    enum Output : std::uint32_t { XOutput = 0, YOutput, ZOutput, AngleOutput, OutputCount };

    FeatureIntersec3D(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;

private:
    void InvalidateAll();
    // The crossing of the two lines lifted onto the plane, when there is one.
    void Measure();
    // State 1 on the outputs and the feature, their values left.
    void MarkNotValid();

    BoundLine line_;
    BoundLine reference_line_;
    BoundPlane plane_;
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, OutputCount> outputs_{};
    std::vector<DoubleValueHandle> feature_;
    // The two lines of the last measured run, for drawing.
    std::array<XYLine, 2> drawn_lines_{};
    bool drawn_ = false;
};

}  // namespace Quorvane::tools
