#pragma once

#include "Quorvane/Tools/PointCloud/CloudEdge.h"
#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/PointCloud/CubeDraggerLogic.h"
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

// Surface Edge tool: a straight edge (a step or a corner on each search
// path) in one to four regions, the line through its points (plainly, at a
// fixed angle or rejecting outliers) and where it crosses the middle of the
// first region: X, Y, Z, its angle, the mean step height, the points used
// and their spread about the line. The crossing is published as a 3-D
// point, the line as a line feature. Used on the thread that runs the job.
class SurfaceEdge : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 37;
    static constexpr std::uint32_t kRegionInput = 1;
    static constexpr std::uint32_t kDirectionInput = 2;
    static constexpr std::uint32_t kFixedAngleInput = 3;
    static constexpr std::uint32_t kPathSpacingInput = 4;
    static constexpr std::uint32_t kPathWidthInput = 5;
    static constexpr std::uint32_t kOutlierInput = 6;
    static constexpr std::uint32_t kDetectionInput = 7;
    static constexpr std::uint32_t kEdgeModeInput = 8;
    static constexpr std::uint32_t kShowDetailInput = 9;
    static constexpr std::uint32_t kMostRegions = 4;
    enum Output : std::uint32_t {
        X = 0,
        Y,
        Z,
        ZAngle,
        StepHeight,
        PointCount,
        MinError,
        MaxError,
        OutputCount
    };

    // -sin(angle) x + cos(angle) y + c = 0, the angle in (-90, 90] degrees.
    struct EdgeLine {
        double angle = 0.0;
        double c = 0.0;
        bool Upright() const;
        // X on the line at y; none for a line along X.
        std::optional<double> XAt(double y) const;
    };

    SurfaceEdge(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceEdge() override;

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    bool UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    void PostVek() override;
    void PostConfluenceProcess() override;

    const CloudEdge::MyStruct& GetEdgeInput() const { return edge_input_; }
    const CloudEdge::Points& GetEdgePoints() const { return edge_points_; }
    const std::optional<EdgeLine>& GetLine() const { return line_; }

private:
    std::shared_ptr<parameter::GroupParameter> RegionGroup() const;
    // Region i's box from its dragger, when it has one.
    bool ReadRegion(std::uint32_t i);
    void RebuildRegionList();
    void UpdateRegions(parameter::GroupParameter& group);
    void UpdateFixedAngle();
    void FillEdgeInput();
    // The line and outputs of this run's points; false without a result.
    bool Measure(const StraightLine::StraightLineResult& fitted);
    void InvalidateAll();
    void WriteFeatures();
    void DrawOutputs(primitive::PrimitiveBatch& batch, bool pinned) const;

    std::uint32_t region_count_ = 1;
    std::array<CubeDraggerLogic::Area, kMostRegions> region_boxes_{};
    // Regions 1 .. count whose box exists this run.
    std::array<bool, kMostRegions> region_ready_{};
    std::uint8_t search_direction_ = 0;
    bool use_fixed_angle_ = false;
    float fixed_angle_ = 0.0F;
    float path_spacing_ = 0.0F;
    float path_width_ = 0.0F;
    float outlier_fraction_ = 0.0F;
    SurfaceEdgeDetection detection_;
    std::uint8_t edge_mode_ = 0;
    bool show_detail_ = false;
    CloudEdge::MyStruct edge_input_;
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, OutputCount> outputs_{};
    std::array<bool, OutputCount> output_active_{};
    std::array<bool, OutputCount> output_pin_{};
    std::array<std::string, OutputCount> output_guids_{};

    CloudEdge::Points edge_points_;
    std::vector<bool> outlier_mask_;
    CloudEdge::Arrow search_arrow_{};
    // X, Y, Z of the last run that found an edge (for the marker).
    std::array<double, 3> last_point_{};
    // This run's line, published after output processing.
    std::optional<EdgeLine> line_;
    // The fit's slope and intercept of that line (no number without them).
    double line_slope_ = 0.0;
    double line_intercept_ = 0.0;
};

}  // namespace Quorvane::tools
