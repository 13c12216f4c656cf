/*
 * Measures the distance to a bound plane for just those cells that lie close to the upper surface
 * of a region. MeasureRegion goes over the window three times: for the mean height, for a plane
 * fitted through what lies above that mean, and for a tally of the cells within a threshold of the
 * fitted plane. Vek wraps this between region_'s preparation of the run and its writing of the
 * outputs, and the threshold must have been cached before.
 */
#include "Quorvane/Tools/PointCloud/PointToPlaneCustom.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cmath>

namespace Quorvane::tools {

namespace {

// Kept as a double because the float nearest to it is 1e9, which would then count as a valid
// height.
constexpr double kLargestHeight = 999999999.0;
// A fit needs more points than this.
constexpr double kFewestFitPoints = 3.0;

// Calls visit(x, y, height) for every valid cell of the window.
template <class Visit>
void ForEachCell(const scan::ScanPointCloudMesh& mesh, const PointSetMeasure::Window& cells, Visit visit) {
    for (std::int32_t row = cells.rows.first; row < cells.rows.end; ++row) {
        const float* heights = mesh.heights_.data() + static_cast<std::size_t>(row) * mesh.width_;
        const double y = mesh.y_origin_ + row * mesh.y_pitch_;
        for (std::int32_t column = cells.columns.first; column < cells.columns.end; ++column) {
            const double height = heights[column];
            // A NaN height fails this comparison too and is left out.
            if (height <= kLargestHeight) {
                visit(mesh.x_origin_ + column * mesh.x_pitch_, y, height);
            }
        }
    }
}

}  // namespace

PointToPlaneCustom::PointToPlaneCustom(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Point To Plane Custom");
    SetShowNameIdentify("Point To Plane Custom");
}

void PointToPlaneCustom::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[RegionInput] = PlaneDistanceRegion::MakeRegion();
    inputs[PlaneInput] =
        ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Plane");
    auto threshold = ToolReferenceChoice::MakeNamed<parameter::FloatValueParameter>("Filter Threshold");
    std::get<1>(threshold->Value().first) = 0.2F;
    inputs[ThresholdInput] = threshold;
    PlaneDistanceRegion::MakeOutputs(*this);
}

void PointToPlaneCustom::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    region_.Cache(*this);
    // Added once, however often caching runs; the callback hands the chosen feature to region_.
    if (!IsFeatureReferenceExisted(1)) {
        AddFeatureReference(1, FeatureChoice::List(*this, PlaneInput), {{PlaneFeature::kFeatureType, 1}},
                            [this](Feature* f) { region_.BindPlane(f); });
    }
    // If the input is missing, the threshold keeps its previous value.
    if (const auto threshold = ToolReferenceChoice::TypedAs<parameter::FloatValueParameter>(
            ToolReferenceChoice::At(GetInputParameters(), ThresholdInput))) {
        threshold_ = std::get<1>(threshold->Value().first);
    }
}

// Gives nothing when the window is empty, the mesh is inconsistent or no surface can be fitted. A
// fit whose band holds no cell still gives a tally, an empty one.
std::optional<PlaneDistanceRegion::Tally> PointToPlaneCustom::MeasureRegion(
    const scan::ScanPointCloudMesh& mesh, const BoundPlane::Reading& plane) const {
    // With true, the column edges are rounded to thousandths: at a pitch of 0.1, a region starting
    // at x 0.2004 begins at column 2, where false would begin at column 3.
    const PointSetMeasure::Window cells = region_.Cells(mesh, true);
    if (cells.columns.Empty() || cells.rows.Empty() || mesh.heights_.size() != mesh.CellCount()) {
        return std::nullopt;
    }
    const auto& box = region_.Box();
    const double top = box[2] + box[5];
    // The mean height of the region, then a plane through what lies above it.
    double heightSum = 0.0;
    std::int64_t heightCount = 0;
    ForEachCell(mesh, cells, [&](double, double, double height) {
        if (region_.InHeightRange(height)) {
            heightSum += height;
            ++heightCount;
        }
    });
    // The check avoids a division by zero when no height lies in range.
    const double mean = heightCount > 0 ? heightSum / static_cast<double>(heightCount) : 0.0;
    PointSetMeasure::FitSums sums;
    ForEachCell(mesh, cells, [&](double x, double y, double height) {
        // With half the cells at 1 and half at 3, the mean is 2 and only the upper half feeds the
        // fit. Heights equal to the mean are left out, so a region of one height has nothing to
        // fit.
        if (mean < height && height < top) {
            sums.Add(x, y, height);
        }
    });
    PointSetMeasure::FittedPlane surface;
    // At least four points are needed, and the count is tested first so that FitPlane is not tried
    // on fewer.
    if (sums.n <= kFewestFitPoints || !PointSetMeasure::FitPlane(sums, surface)) {
        return std::nullopt;
    }
    // For the surface z = ax + by + c this turns a height difference into a distance along the
    // normal: with a = 0.75 and b = 0 it is 1.25, so a point 0.5 above the surface is 0.4 away.
    const double tilt = std::sqrt(1.0 + surface.a * surface.a + surface.b * surface.b);
    // The normal is already scaled, so its length is 1 up to rounding.
    const double normalLength = PlaneGeometry::Length({-surface.a / tilt, -surface.b / tilt, 1.0 / tilt});
    // The sign of the threshold does not matter: -0.2 and 0.2 give the same band.
    const double band = std::fabs(static_cast<double>(threshold_));
    PlaneDistanceRegion::Tally tally;
    // Goes over all cells in the height range again, so a point at or below the mean still counts
    // if it is near the surface.
    ForEachCell(mesh, cells, [&](double x, double y, double height) {
        if (!region_.InHeightRange(height)) {
            return;
        }
        const double fitted = ((-surface.a * x - surface.b * y + height - surface.c) / tilt) / normalLength;
        // Both bounds are exclusive, so a threshold of 0 accepts no point.
        if (-band < fitted && fitted < band) {
            // The fitted surface only selects the cell; the distance tallied is the one to the
            // bound plane.
            tally.Add(PlaneGeometry::SignedDistance(plane.normal, plane.distance, {x, y, height}), height);
        }
    });
    return tally;
}

std::int32_t PointToPlaneCustom::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    std::int32_t status = kPointCloudStatusOk;
    BoundPlane::Reading plane;
    const auto mesh = region_.StartRun(*this, top, bottom, status, plane);
    if (!mesh) {
        return status;
    }
    // Without a tally nothing is written, and the outputs stay as StartRun left them.
    if (const auto tally = MeasureRegion(*mesh, plane)) {
        region_.WriteTally(*tally);
    }
    return status;
}

bool PointToPlaneCustom::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch)) {
        return false;
    }
    CloudToolDrawing::AddMarker(*batch, region_.Marker(), 0, GetRunTimeGuid());
    return true;
}

}  // namespace Quorvane::tools
