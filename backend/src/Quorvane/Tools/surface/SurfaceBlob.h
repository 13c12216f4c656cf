#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/PointCloud/PointInRegion.h"
#include "Quorvane/Tools/framework/BlockData.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/surface/StreamCloudOffer.h"
#include "Quorvane/scan/RegionInform.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::parameter {
class GroupParameter;
class DoubleValueParameter;
}  // namespace Quorvane::parameter

namespace Quorvane::tools {

class CloudBlob;

// Surface Blob tool: finds the connected areas of the frame's cloud whose
// height (or intensity) stands above or below a threshold, optionally in a
// measure region and relative to the mean level of a reference region, and
// reports for each of the first N blobs its centre, sides, area, radius and
// mean height, a centre-point feature and the contour as a point set. The
// cloud of the blobs' cells is offered to later tools. Used on the thread
// that runs the job.
class SurfaceBlob : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 45;
    static constexpr std::int32_t kMaxVertices = 128;
    static constexpr std::int32_t kMaxBlobOutputs = 200;
    static constexpr std::uint32_t kOutputsPerBlob = 7;
    static constexpr std::uint32_t kMeasureDragger = 2;
    static constexpr std::uint32_t kReferenceDragger = 3;
    static constexpr std::uint32_t kExclusionDragger = 18;
    enum Input : std::uint32_t {
        UseIntensityInput = 1,
        UseMeasureRegionInput = 2,
        UseReferenceRegionInput = 3,
        IncludeNullInput = 4,
        NullFillInput = 5,
        ThresholdInput = 6,
        DirectionInput = 7,
        OpenKernelXInput = 8,
        OpenKernelYInput = 9,
        CloseKernelXInput = 10,
        CloseKernelYInput = 11,
        AreaFilterInput = 12,
        AspectFilterInput = 13,
        CircularityFilterInput = 14,
        ConvexityFilterInput = 15,
        OrderingInput = 16,
        BlobCountInput = 17,
        ExclusionInput = 18
    };
    using Vertices = std::array<RegionPoint, kMaxVertices>;
    using Box = std::array<double, 6>;  // x, y, z, width, length, height

    SurfaceBlob(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceBlob() override;

    // A stored tree that no edit can make (vertex count outside 3-128,
    // region type outside 0-3, blob count outside 1-200, a missing or
    // mistyped parameter) is refused with a log line.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    void UpdateToolsConfluence() override;
    void PostConfluenceProcess() override;
    void ClearRealTimeResource() override;
    void PreToolDestory() override;

    const CloudBlob& GetCloudBlob() const { return *cloud_blob_; }
    // The blob cloud of the last run that found blobs; none after a run without.
    std::shared_ptr<scan::ScanPointCloudMesh> GetPublishedBlobCloud() const { return offer_.Cloud(); }
    // Its packed form, as the desktop program gets it.
    std::shared_ptr<std::string> GetPublishedBlobCloudPacked() const { return offer_.Packed(); }
    const PointSetBlockData3D::PointList& GetBlobPoints(std::uint32_t blob) const {
        return blob_points_.at(blob);
    }
    std::int32_t GetBlobOutputCount() const { return blob_count_; }
    const Box& GetExclusionBox() const { return exclusion_box_; }
    bool IsExclusionEnabled() const { return exclusion_enabled_; }
    std::int32_t GetMeasureVertexCount() const { return measure_.vertex_count; }
    const Vertices& GetMeasureVertices() const { return measure_.vertices; }

private:
    // One side's region: measure or reference.
    struct RegionSide {
        std::int32_t type = 3;
        scan::RegionInform::Rectangle rectangle;
        CircleRegion circle;
        EllipseRegion ellipse;
        std::int32_t vertex_count = 4;
        Vertices vertices{};
        std::int32_t built_type = 3;
        std::int32_t built_vertex_count = 4;
        std::int32_t selected_vertex = 1;
        std::int32_t shown_vertex = 1;
    };
    struct Settings {
        bool use_intensity = false;
        bool use_measure = false;
        bool use_reference = false;
        bool include_null = false;
        double null_fill_height = 0.0;
        double height_threshold = 0.5;
        std::int32_t null_fill_intensity = 0;
        std::int32_t intensity_threshold = 5;
        bool threshold_above = true;
        std::array<std::int32_t, 4> kernels{3, 3, 3, 3};  // open x, y, close x, y
        std::array<bool, 4> filters{true, false, false, false};
        std::array<double, 4> max_bounds{999.0, 1.0, 1.0, 1.0};
        std::array<double, 4> min_bounds{0.5, 0.0, 0.0, 0.0};
        std::int32_t ordering = 4;
    };
    struct FeatureCache {
        std::string guid;
        bool active = false;
        std::array<DoubleValueHandle, 3> xyz;
    };

    void UpdateRegionGroup(std::uint32_t input, RegionSide& side, bool measure);
    void BuildRegionChildren(parameter::GroupParameter& group, RegionSide& side, bool measure);
    void CacheRegion(std::uint32_t input, RegionSide& side, bool measure);
    void CacheOutputs();
    void CacheFeaturesAndBlocks();
    void CopyIntoBlob();
    void InvalidateAll();
    void SetOutput(std::size_t index, double value, bool valid);
    void WriteResults(bool found);
    void DrawRegion(const std::shared_ptr<primitive::PrimitiveBatch>& batch, const RegionSide& side,
                    bool measure, const std::array<float, 4>& colour) const;
    std::vector<std::array<float, 3>> ContourPoints(std::int32_t contour) const;

    std::unique_ptr<CloudBlob> cloud_blob_;
    Settings settings_;
    RegionSide measure_;
    RegionSide reference_;
    bool exclusion_enabled_ = false;
    Box exclusion_box_{};
    bool built_intensity_mode_ = false;
    bool intensity_present_ = false;
    std::int32_t blob_count_ = 1;
    std::vector<std::shared_ptr<parameter::DoubleValueParameter>> outputs_;
    std::vector<std::string> output_guids_;
    std::vector<bool> output_active_;
    std::vector<FeatureCache> features_;
    std::vector<bool> block_active_;
    std::vector<PointSetBlockData3D::PointList> blob_points_;
    // The blob cloud offered to later tools and its packed form.
    StreamCloudOffer offer_;
    std::shared_ptr<parameter::Parameter> shared_parameter_;
};

}  // namespace Quorvane::tools
