#pragma once

#include "Quorvane/Tools/PointCloud/CloudFlatness.h"
#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/scan/RegionInform.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::parameter {
class DoubleValueParameter;
}

namespace Quorvane::tools {

// Surface flatness tool: planes fitted to the cloud in 1 to 15 box regions
// (Flexible) or in the cells of a grid (GridPattern), with the spread of the
// points' distances from them ("Max", "Min", "Flatness") over all regions
// and per region, in µm or mm; the planes are published as plane features.
// Used on the thread that runs the job.
class SurfaceFlatness : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 44;
    static constexpr std::int32_t kFlexible = 1;
    static constexpr std::int32_t kGridPattern = 2;
    static constexpr std::int32_t kMaxRegions = 15;
    static constexpr std::uint32_t kMaxCells = 200;
    enum Input : std::uint32_t {
        RegionModeInput = 1,
        RegionCountInput = 2,  // Flexible; the grid area in GridPattern
        GridAreaInput = 2,
        FirstRegionInput = 3,  // Flexible regions 3 .. 17
        GridWidthInput = 3,
        GridLengthInput = 4,
        GlobalModeInput = 18,
        DataFilteringInput = 19,
        UnitInput = 20
    };
    using Rectangle = scan::RegionInform::Rectangle;
    using Plane = CloudFlatness::Plane;  // a x + b y + c z + d = 0

    SurfaceFlatness(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceFlatness() override;

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    bool UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    void PostConfluenceProcess() override;
    void ClearRealTimeResource() override;

    // The local region count the outputs and features are sized to.
    std::uint32_t LocalCount() const;
    const CloudFlatness::InputParm& GetInputParm() const { return input_parm_; }
    // A, B, C, E of A x + B y + C z = E; NaN while invalid.
    const std::array<double, 4>& GetGlobalPlane() const { return global_plane_; }
    const std::vector<std::pair<bool, Plane>>& GetLocalPlanes() const { return local_planes_; }
    bool IsGridDrawOn() const { return grid_draw_on_; }
    const std::vector<std::vector<CloudFlatness::Corner>>& GetGridCells() const { return grid_cells_; }
    std::int32_t GetRegionMode() const { return region_mode_; }
    std::int32_t GetRegionCount() const { return region_count_; }

private:
    struct FeatureCache {
        std::string guid;
        bool active = false;
        std::array<DoubleValueHandle, 3> values;
    };

    void ReadDefaultRegions();
    void MakeRegionGroup(std::uint32_t key);
    void EraseLayoutKeys(std::uint32_t from);
    void CacheLayout();
    void CacheOutputs();
    void CacheFeatures();
    void RefreshRegions();
    void SetOutput(std::size_t index, double value, bool valid);
    static void WriteFeature(const FeatureCache& feature, const Plane& plane, bool valid);
    void DrawValue(primitive::PrimitiveBatch& batch, std::size_t output, const std::string& tag) const;
    void DrawLocalPatches(primitive::PrimitiveBatch& batch, std::size_t triple) const;
    bool Pinned(std::size_t output) const { return output < output_pin_.size() && output_pin_[output]; }
    bool Active(std::size_t output) const { return output < output_active_.size() && output_active_[output]; }
    bool Holds(std::size_t output) const;

    std::int32_t region_mode_ = kFlexible;
    std::int32_t last_region_mode_ = kFlexible;
    bool region_mode_changed_ = false;
    std::array<std::uint8_t, kMaxRegions> region_types_{};
    std::array<Rectangle, kMaxRegions> regions_{};
    std::int32_t global_flatness_mode_ = 1;
    std::int32_t unit_ = 1;
    std::int32_t region_count_ = 1;
    std::vector<bool> output_active_;
    std::vector<bool> output_pin_;
    CloudFlatness::InputParm input_parm_;
    Rectangle grid_area_{};
    double grid_width_ = 3.0;
    double grid_length_ = 3.0;
    bool data_filtering_on_ = false;
    double high_percentile_ = 95.0;
    double low_percentile_ = 5.0;
    std::array<double, 4> global_plane_{};
    std::vector<std::pair<bool, Plane>> local_planes_;
    bool grid_draw_on_ = false;
    std::vector<std::vector<CloudFlatness::Corner>> grid_cells_;
    // The fit's record, reset each frame: its point lists keep their storage.
    CloudFitPlane::CloudFitPlaneResult fit_;
    std::vector<std::shared_ptr<parameter::DoubleValueParameter>> output_values_;
    std::vector<std::string> output_guids_;
    std::vector<FeatureCache> features_;  // 0 the global plane, i local plane i
};

}  // namespace Quorvane::tools
