#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"
#include "Quorvane/Tools/PointCloud/PlaneDistanceRegion.h"

#include <memory>
#include <string>

namespace Quorvane::tools {

// Point To Plane: the largest, smallest and mean signed distance of the
// cloud's points to a plane feature, inside the tool's box region (or over
// the whole cloud with the region off), optionally between two
// percentiles of the distances. Used on the thread that runs the job.
class PointToPlane : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 56;
    enum Input : std::uint32_t { RegionInput = 1, FilteringInput = 2, PlaneInput = 101 };

    PointToPlane(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    bool UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;

    const PlaneDistanceRegion& Region() const { return region_; }

private:
    PlaneDistanceRegion::Tally MeasureRegion(const scan::ScanPointCloudMesh& mesh,
                                             const BoundPlane::Reading& plane, bool& measured);
    // The counted points of rows firstRow .. endRow - 1: visit(distance, height).
    template <class Visit>
    void EachCounted(const scan::ScanPointCloudMesh& mesh, const BoundPlane::Reading& plane,
                     const PointSetMeasure::Window& cells, std::int32_t firstRow, std::int32_t endRow,
                     Visit&& visit) const;
    // Filtering on: the distances between the percentiles.
    PlaneDistanceRegion::Tally MeasureFiltered(const scan::ScanPointCloudMesh& mesh,
                                               const BoundPlane::Reading& plane,
                                               const PointSetMeasure::Window& cells);
    void AddAverageText(primitive::PrimitiveBatch& batch) const;

    PlaneDistanceRegion region_;
    bool filtering_on_ = false;
    double high_percentile_ = 95.0;
    double low_percentile_ = 5.0;
    std::vector<double> distances_;
    RankOrder ranks_;
};

}  // namespace Quorvane::tools
