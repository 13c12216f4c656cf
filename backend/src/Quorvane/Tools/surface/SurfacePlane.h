#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/PointCloud/CubeDraggerLogic.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/surface/SurfaceFitPlane.h"
#include "Quorvane/scan/RegionInform.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Quorvane::parameter {
class DoubleValueParameter;
}

namespace Quorvane::tools {

// Surface plane tool: fits one plane to the cloud (in up to four box
// regions, optionally their inscribed circles, with a percentile band),
// reports its tilt, offset, normal, distance and fit errors, publishes it
// as a plane feature and, with "Plane Filter", offers the band of cells
// around it as a cloud stream. Used on the thread that runs the job.
class SurfacePlane : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 42;
    enum Input : std::uint32_t {
        RegionInput = 1,
        PlaneFilterInput = 2,
        CircleInput = 3,
        DataFilteringInput = 4
    };
    enum Output : std::uint32_t {
        XAngleOutput = 0,
        YAngleOutput,
        ZOffsetOutput,
        StdOutput,
        MinErrorOutput,
        MaxErrorOutput,
        XNormalOutput,
        YNormalOutput,
        ZNormalOutput,
        DistanceOutput,
        OutputCount
    };
    static constexpr std::int32_t kMaxRegions = 4;
    static constexpr std::uint32_t kFilterDragger = 6;
    static constexpr std::uint64_t kPlaneFilterTag = 0x10000;
    using Box = CubeDraggerLogic::Box;

    SurfacePlane(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfacePlane() override;

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    bool UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    void UpdateToolsConfluence() override;
    void PostConfluenceProcess() override;
    void ClearRealTimeResource() override;
    void PreToolDestory() override;

    const SurfaceFitPlane& GetFitPlane() const { return *fit_plane_; }
    // angleX … distance, max error point, min error point, centroid.
    const std::array<double, 19>& GetLastResult() const { return last_result_; }
    std::shared_ptr<scan::ScanPointCloudMesh> GetStreamCloud() const { return stream_cloud_.first; }
    std::shared_ptr<std::string> GetStreamText() const { return stream_cloud_.second; }
    std::shared_ptr<scan::ScanPointCloudMesh> GetFilteredCloud() const { return filtered_cloud_; }
    const Box& GetRegion(std::int32_t slot) const { return regions_.at(static_cast<std::size_t>(slot)); }
    std::int32_t GetRegionNumber() const { return region_number_; }

private:
    void ReadDefaultRegion();
    void SetFitRegions();
    void CacheRegions();
    void CachePlaneFilter();
    void CacheOutputs();
    void UpdateRegionChildren();
    void UpdatePlaneFilter();
    void InvalidateOutputs();
    void MarkOutputsNotValid();
    void WriteFeature();
    void PublishStream();
    void AddValueTexts(primitive::PrimitiveBatch& batch, bool pinnedOnly) const;
    bool OutputValid(std::uint32_t index) const;
    double OutputValue(std::uint32_t index) const;

    std::shared_ptr<SurfaceFitPlane> fit_plane_;
    std::array<Box, kMaxRegions> regions_{};
    bool filter_region_used_ = false;
    scan::RegionInform::Rectangle filter_region_{};
    std::array<bool, OutputCount> output_active_{};
    std::array<bool, OutputCount> output_pinned_{};
    std::int32_t region_number_ = 0;
    bool region_used_ = false;
    double high_percentile_ = 95.0;
    double low_percentile_ = 5.0;
    bool data_filtering_used_ = false;
    float high_threshold_ = 0.2F;
    float low_threshold_ = -0.2F;
    bool plane_filter_used_ = false;
    float radius_ = 3.0F;
    bool use_inner_circle_ = false;
    bool use_circle_region_ = false;
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, OutputCount> outputs_{};
    std::array<std::string, OutputCount> output_guids_{};
    std::array<double, 19> last_result_{};
    std::array<DoubleValueHandle, 3> feature_values_{};
    std::string feature_guid_;
    bool feature_active_ = false;
    std::pair<std::shared_ptr<scan::ScanPointCloudMesh>, std::shared_ptr<std::string>> stream_cloud_;
    std::shared_ptr<scan::ScanPointCloudMesh> filtered_cloud_;
    // The fit's record, fresh each frame but for the storage of its point lists.
    SurfaceFitPlane::SurfacePlaneResult result_;
};

}  // namespace Quorvane::tools
