#pragma once

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudEdge.h"
#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"
#include "Quorvane/Tools/surface/SurfaceEdgeDetection.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::parameter {
class DoubleValueParameter;
class GroupParameter;
}  // namespace Quorvane::parameter

namespace Quorvane::tools {

// Surface Edge Distance tool: a straight edge (a step or a corner) found
// in each of two regions, a line through each, the mean distance of the
// right edge points from the left line and the angle between the lines,
// in the cloud's plan or in the frame of a plane of an earlier tool. Both
// lines and two points between them are published. Used on the thread that
// runs the job.
class SurfaceEdgeDistance : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 72;
    static constexpr std::uint32_t kLeftRegionInput = 1;
    static constexpr std::uint32_t kRightRegionInput = 2;
    static constexpr std::uint32_t kLeftDirectionInput = 3;
    static constexpr std::uint32_t kRightDirectionInput = 4;
    static constexpr std::uint32_t kPathSpacingInput = 5;
    static constexpr std::uint32_t kPathWidthInput = 6;
    static constexpr std::uint32_t kOutlierInput = 7;
    static constexpr std::uint32_t kDetectionInput = 8;
    static constexpr std::uint32_t kPlaneInput = 9;
    enum Output : std::uint32_t { Distance = 0, Angle, OutputCount };

    // a x + b y + c = 0 with a² + b² = 1.
    struct NormalLine {
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
        double SignedDistance(double x, double y) const { return a * x + b * y + c; }
        // Direction angle in degrees, in (-90, 90].
        double Degrees() const;
    };
    // Perpendicular least squares through the points' x and y; with a
    // fraction, the trunc(fraction n) farthest points are dropped once and
    // the line fitted again. None for fewer than two points or a
    // degenerate fit.
    static std::optional<NormalLine> getLine(const CloudEdge::Points& points, double fraction);
    // A line's angle difference wrapped into (-90, 90].
    static double WrapDegrees(double degrees);

    SurfaceEdgeDistance(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceEdgeDistance() override;

    // A stored tree without both regions' six values or the detection
    // group is refused with a log line.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    void PostVek() override;

    const CloudEdge::MyStruct& GetEdgeInput() const { return edge_input_; }
    const CloudEdge::Points& GetLeftEdgePoints() const { return left_points_; }
    const CloudEdge::Points& GetRightEdgePoints() const { return right_points_; }

private:
    void FillEdgeInput();
    void BindPlane(Feature* feature);
    // False when a chosen plane gives no frame this run (gone, not good).
    bool ReadPlane(std::optional<BoundPlane::Reading>& plane);
    CloudEdge::Points Search(const scan::ScanPointCloudMesh& mesh, const CubeDraggerLogic::Box& region,
                             std::uint8_t direction, double& angle, std::int32_t& searched);
    // The lines and outputs of one run; false without a result.
    bool Measure(const std::optional<BoundPlane::Reading>& plane);
    void WriteFeatures();
    void InvalidateAll();

    CubeDraggerLogic::Box left_region_{};
    CubeDraggerLogic::Box right_region_{};
    std::uint8_t left_direction_ = 0;
    std::uint8_t right_direction_ = 2;
    float path_spacing_ = 0.0F;
    float path_width_ = 0.0F;
    float outlier_fraction_ = 0.0F;
    SurfaceEdgeDetection detection_;
    CloudEdge::MyStruct edge_input_;
    BoundPlane plane_;
    std::string plane_owner_;
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, OutputCount> outputs_{};

    double left_angle_ = 0.0;
    double right_angle_ = 0.0;
    // The record's direction each side searched with this run.
    std::int32_t left_search_ = 1;
    std::int32_t right_search_ = 1;
    CloudEdge::Points left_points_;
    CloudEdge::Points right_points_;
    std::vector<bool> left_mask_;
    std::vector<bool> right_mask_;
    // This run's lines and points, published after output processing.
    std::optional<std::array<NormalLine, 2>> lines_;
    std::array<std::array<double, 2>, 2> points_{};
};

}  // namespace Quorvane::tools
