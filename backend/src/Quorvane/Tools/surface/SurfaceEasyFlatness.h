#pragma once

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::parameter {
class DoubleValueParameter;
}

namespace Quorvane::tools {

// Surface Easy flatness tool: the mean points of the cells of a coarse grid
// over one region, their distances from a referenced plane feature (or the
// plane fitted to them), the largest, smallest and their spread, and the
// cells above and below two limits. Used on the thread that runs the job.
class SurfaceEasyFlatness : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 84;
    enum Input : std::uint32_t {
        RegionInput = 1,
        GridWidthInput = 2,
        GridLengthInput = 3,
        UpperLimitInput = 4,
        LowerLimitInput = 5,
        PlaneInput = 100
    };
    static constexpr std::uint32_t kOutputCount = 6;
    static constexpr std::uint32_t kRegionDragger = 1;
    static constexpr std::uint32_t kPlaneReference = 1;

    struct InputParm {
        std::array<double, 7> region{};  // x, y, z, width, length, height, z angle (not used)
        double gridWidth = 0.0;
        double gridLength = 0.0;
        double heightUpperLimit = 0.0;
        double heightLowerLimit = 0.0;
    };
    // (valid, limit state: 0 inside or not judged, 1 low, 2 high), (x min, x max, y min, y max).
    using Cell = std::pair<std::pair<bool, std::int32_t>, std::tuple<double, double, double, double>>;
    // maximum, minimum, flatness, high count, low count, ripple.
    using Result = std::tuple<double, double, double, std::int32_t, std::int32_t, std::int32_t>;
    using Plane = std::array<double, 4>;  // a x + b y + c z + d = 0

    SurfaceEasyFlatness(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceEasyFlatness() override;

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override { FeaturePointCloudTool::UpdateParams(); }
    void InitDeviceContextValues() override {}
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    bool UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using FeaturePointCloudTool::Vek;
    void PostConfluenceProcess() override;

    // Against the given plane: false with fewer than 2 valid cells.
    static bool getFlatnessAverageGrid(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                       Result& result, std::vector<Cell>& cells, Plane plane);
    // Against the plane fitted to the cell means (returned): false with fewer than 5.
    static bool getPlaneFlatnessAverageGrid(const scan::ScanPointCloudMesh& mesh, const InputParm& input,
                                            Result& result, std::vector<Cell>& cells, Plane& plane);

    const std::vector<Cell>& GetGridCells() const { return grid_cells_; }
    // a, b, c, e with e = -d; NaN after a failed run.
    const std::array<double, 4>& GetReferencePlane() const { return reference_plane_; }
    const InputParm& GetInputParm() const { return input_parm_; }

private:
    void ReadDefaultRegion();
    void Invalidate();
    void DrawValue(primitive::PrimitiveBatch& batch, std::uint32_t output) const;

    BoundPlane plane_ref_;
    std::array<double, 7> cached_region_{};
    InputParm input_parm_;
    double grid_width_ = 3.0;
    double grid_length_ = 3.0;
    double height_upper_limit_ = 0.1;
    double height_lower_limit_ = -0.1;
    std::vector<Cell> grid_cells_;
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, kOutputCount> outputs_{};
    std::array<bool, kOutputCount> output_active_{};
    std::array<bool, kOutputCount> output_pin_{};
    std::array<std::string, kOutputCount> output_guids_{};
    std::array<double, 4> reference_plane_{};
};

}  // namespace Quorvane::tools
