#pragma once

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CubeDraggerLogic.h"
#include "Quorvane/Tools/PointCloud/PointSetMeasure.h"
#include "Quorvane/Tools/PointCloud/RankOrder.h"
#include "Quorvane/Tools/framework/Tool.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace Quorvane::scan {
class ScanPointCloudMesh;
}

namespace Quorvane::tools {

class CommonPointCloudTool;

// What the point to plane tools share: the "Region" box (cube dragger 1)
// read as the axis-parallel box x..x+w, y..y+d, z..z+h, the referenced
// plane, the three outputs (max, min, average distance), the marker where
// the farthest point lies and the tally of the distances. Used on the
// thread that runs the job.
class PlaneDistanceRegion {
public:
    static constexpr std::uint32_t kRegionInput = 1;
    static constexpr std::uint32_t kRegionDragger = 1;
    enum Output : std::uint32_t { MaxOutput = 0, MinOutput, AverageOutput, OutputCount };

    // Max, min and sum of signed distances, and the height of the farthest
    // point (the first of equally far ones).
    struct Tally {
        std::int64_t count = 0;
        double sum = 0.0;
        double max = -1e6;
        double min = 1e6;
        double farthest_height = 0.0;
        bool has_farthest = false;
        void Add(double distance, double height) {
            ++count;
            sum += distance;
            if (distance > max) {
                max = distance;
                farthest_height = height;
                has_farthest = true;
            }
            min = distance < min ? distance : min;
        }
    };

    // The "Region" group with the defaults over the measure area.
    static std::shared_ptr<parameter::Parameter> MakeRegion();
    // The three output groups.
    static void MakeOutputs(CommonPointCloudTool& tool);

    // Binds the region to its dragger and the outputs.
    void Cache(CommonPointCloudTool& tool);
    // Follows an anchored region in a run.
    void Refresh(const CommonPointCloudTool& tool);
    void BindPlane(const Feature* feature) { plane_.Bind(feature); }
    std::optional<BoundPlane::Reading> ReadPlane() const { return plane_.Read(); }

    bool IsRegionOn() const { return region_on_; }
    const CubeDraggerLogic::Area& Box() const { return box_; }
    // The box's cell ranges on the mesh; columns in thousandths when asked.
    PointSetMeasure::Window Cells(const scan::ScanPointCloudMesh& mesh, bool thousandthColumns) const;
    bool InHeightRange(double height) const { return box_[2] < height && height < box_[2] + box_[5]; }

    // The start of a point to plane run: outputs without values, the input
    // cloud, anchoring, the region's place and the plane; with the region
    // off it measures the whole cloud. The cloud to measure in the region,
    // or null when the run is over; status is the run's status. The plane's
    // distance is then the term a point's distance subtracts from n . p.
    std::shared_ptr<scan::ScanPointCloudMesh> StartRun(CommonPointCloudTool& tool, const Tool::MeshGroup& top,
                                                       const Tool::MeshGroup& bottom, std::int32_t& status,
                                                       BoundPlane::Reading& plane);
    // No value: NaN with state 1.
    void InvalidateOutputs();
    // State 1, the values left as they were.
    void MarkOutputsNotValid();
    // Writes the tally (invalid when empty) and places the marker.
    void WriteTally(const Tally& tally);
    // Max, min and sum of the distances at ranks round(low %) ..
    // round(high %) - 1 (percents clamped to 0..100), summed in rank order;
    // none when that range is empty. ranks is work space.
    static std::optional<Tally> TrimmedTally(const std::vector<double>& distances, double lowPercentile,
                                             double highPercentile, RankOrder& ranks);
    // Every valid cell of the mesh, with no region and no height test.
    static Tally MeasureWhole(const scan::ScanPointCloudMesh& mesh, const BoundPlane::Reading& plane);

    parameter::DoubleValueParameter* Output(std::uint32_t key) const { return outputs_[key].get(); }
    const std::array<float, 3>& Marker() const { return marker_; }

private:
    BoundPlane plane_;
    bool region_on_ = false;
    CubeDraggerLogic::Area box_{};
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, OutputCount> outputs_{};
    std::array<float, 3> marker_{};
};

}  // namespace Quorvane::tools
