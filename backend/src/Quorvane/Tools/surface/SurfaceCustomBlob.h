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
#include <vector>

namespace Quorvane::parameter {
class DoubleValueParameter;
}

namespace Quorvane::tools {

// Surface Custom Blob tool: fits a reference plane (in up to four boxes or
// over the whole cloud), reports its tilt, offset, normal, distance and
// fit errors, publishes it as a plane feature, and reports how far apart in
// height the flat patches (blobs) of a band above the plane lie. Used on
// the thread that runs the job.
class SurfaceCustomBlob : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 51;
    static constexpr std::uint32_t kRegionInput = 1;
    static constexpr std::uint32_t kPlaneFilterInput = 2;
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
        RelativeHeightOutput,
        OutputCount
    };
    // Children of "Plane Filter".
    enum FilterChild : std::uint32_t {
        BlobRegionChild = 0,
        LowThresholdChild,
        HighThresholdChild,
        AreaFilterChild,
        AspectFilterChild,
        OpenXChild,
        OpenYChild,
        CloseXChild,
        CloseYChild,
        TypeChild
    };
    static constexpr std::int32_t kMaxRegions = 4;
    // Element sizes are held to this many cells.
    static constexpr std::int32_t kLargestElement = 1000;
    static constexpr std::uint32_t kBlobDragger = 6;
    static constexpr std::uint64_t kPlaneFilterTag = 0x10000;
    using Box = CubeDraggerLogic::Box;

    // The blob search's settings as the run hands them on.
    struct BlobSettings {
        bool useRegion = false;
        scan::RegionInform::Rectangle region{};
        float lowThreshold = 0.2F;
        float highThreshold = 1.0F;
        bool useAreaFilter = true;
        float maxArea = 999.0F;
        float minArea = 5.0F;
        bool useAspectFilter = false;
        float maxAspect = 1.0F;
        float minAspect = 0.2F;
        std::int32_t openX = 3, openY = 3, closeX = 3, closeY = 3;
        std::int32_t valueType = 0;  // 0 "Max Z", 1 "Average"
    };

    SurfaceCustomBlob(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceCustomBlob() override;

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    void PostVek() override;
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    void PostConfluenceProcess() override;

    const SurfaceFitPlane& GetFitPlane() const { return *fit_plane_; }
    const BlobSettings& GetBlobSettings() const { return blob_; }
    std::int32_t GetRegionNumber() const { return region_number_; }
    const SurfaceFitPlane::BlobPlanes& GetBlobs() const { return blobs_; }
    const std::vector<SurfaceFitPlane::Outline>& GetContours() const { return contours_; }

private:
    void ReadDefaultRegion();
    void BindFitRegion(std::uint32_t index);
    void ReadFitRegions();
    void SetFitRegions();
    void CachePlaneFilter();
    void CacheOutputs();
    void UpdateRegionChildren();
    void UpdatePlaneFilter();
    void InvalidateOutputs();

    std::shared_ptr<SurfaceFitPlane> fit_plane_;
    bool use_fit_regions_ = false;
    std::int32_t region_number_ = 0;
    std::array<Box, kMaxRegions> fit_regions_{};
    BlobSettings blob_;
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, OutputCount> outputs_{};
    std::array<bool, OutputCount> output_active_{};
    std::vector<DoubleValueHandle> feature_values_;
    SurfaceFitPlane::BlobPlanes blobs_;
    std::vector<SurfaceFitPlane::Outline> contours_;
};

}  // namespace Quorvane::tools
