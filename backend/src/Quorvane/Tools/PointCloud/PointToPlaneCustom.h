#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"
#include "Quorvane/Tools/PointCloud/PlaneDistanceRegion.h"

#include <memory>
#include <string>

namespace Quorvane::tools {

// Point To Plane Custom: as Point To Plane, but inside its region it first
// isolates the upper surface: a plane fitted through the points above the
// region's mean height, and only the points within "Filter Threshold" of
// that plane are measured against the plane feature. Used on the thread
// that runs the job.
class PointToPlaneCustom : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 73;
    enum Input : std::uint32_t { RegionInput = 1, PlaneInput = 2, ThresholdInput = 3 };

    PointToPlaneCustom(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;

    const PlaneDistanceRegion& Region() const { return region_; }

private:
    // The tally of the region's upper surface; none when no plane can be
    // fitted or the region misses the cloud.
    std::optional<PlaneDistanceRegion::Tally> MeasureRegion(const scan::ScanPointCloudMesh& mesh,
                                                            const BoundPlane::Reading& plane) const;

    PlaneDistanceRegion region_;
    float threshold_ = 0.2F;
};

}  // namespace Quorvane::tools
