/*
 * Measures how far a point cloud's valid cells lie from a bound plane, inside a box region and
 * optionally between two percentiles, and draws the result. CacheParamers copies the inputs into
 * members, and UpdateParams then shapes the filtering group from those copies, so caching has to
 * come first. In a run, region_ prepares the mesh and plane, MeasureRegion picks the cell window
 * and takes either one accumulating pass or the block-wise MeasureFiltered, and region_ writes the
 * tally out. Drawing reads the outputs and marker held in region_.
 */
#include "Quorvane/Tools/PointCloud/PointToPlane.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/core/ParallelBlocks.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

namespace Quorvane::tools {

namespace {

// Larger heights mark empty cells, such as 1e9. The limit has to stay a double: as a float it
// would round to 1e9 itself and let those cells through.
constexpr double kLargestHeight = 999999999.0;

std::shared_ptr<parameter::FloatValueParameter> MakePercentile(const std::string& name, float value) {
    auto percentile = ToolReferenceChoice::MakeNamed<parameter::FloatValueParameter>(name);
    std::get<1>(percentile->Value().first) = value;
    percentile->Value().second = {true, 0.0F, 100.0F, false};
    percentile->SetUnitFlag("%");
    return percentile;
}

// Gives null when the input is absent or not a group, so callers test the result before using it.
std::shared_ptr<parameter::GroupParameter> FilteringGroup(const Tool& tool) {
    return ToolReferenceChoice::TypedAs<parameter::GroupParameter>(
        ToolReferenceChoice::At(tool.GetInputParameters(), PointToPlane::FilteringInput));
}

}  // namespace

PointToPlane::PointToPlane(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Point To Plane");
    SetShowNameIdentify("Point To Plane");
}

void PointToPlane::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[RegionInput] = PlaneDistanceRegion::MakeRegion();
    auto filtering = ToolReferenceChoice::MakeNamed<parameter::GroupParameter>("Data Filtering");
    // Filtering starts switched off and without children; UpdateParams creates the two percentiles
    // once the group is checked.
    filtering->SetCheckable(true);
    filtering->SetChecked(false);
    filtering->SetCollapsed(true);
    inputs[FilteringInput] = filtering;
    inputs[PlaneInput] =
        ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Plane");
    PlaneDistanceRegion::MakeOutputs(*this);
}

void PointToPlane::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    region_.Cache(*this);
    const auto filtering = FilteringGroup(*this);
    filtering_on_ = filtering && filtering->IsCheckable() && filtering->IsChecked();
    if (filtering) {
        // A child that does not exist leaves its target as it was, so the percentiles keep their
        // previous values until UpdateParams has made the children and they are cached again.
        const auto percent = [&filtering](std::uint32_t child, double& target) {
            if (const auto value = ToolReferenceChoice::TypedAs<parameter::FloatValueParameter>(
                    filtering->GetParameter(child))) {
                target = std::get<1>(value->Value().first);
            }
        };
        percent(0, high_percentile_);
        percent(1, low_percentile_);
    }
    // Caching can run many times, but the reference under key 1 is added once. Its callback
    // captures this, so it must not outlive the tool.
    if (!IsFeatureReferenceExisted(1)) {
        AddFeatureReference(1, FeatureChoice::List(*this, PlaneInput), {{PlaneFeature::kFeatureType, 1}},
                            [this](Feature* f) { region_.BindPlane(f); });
    }
}

void PointToPlane::UpdateParams() {
    FeaturePointCloudTool::UpdateParams();
    const auto filtering = FilteringGroup(*this);
    if (!filtering) {
        return;
    }
    // Switching off drops the children and with them the typed percentiles; switching on again
    // starts from 95 and 5.
    if (!filtering_on_) {
        filtering->ClearAllParameters();
        return;
    }
    filtering->SetCollapsed(false);
    // Children that exist are kept, so a refresh does not overwrite values the user has typed.
    if (!filtering->IsParameterIndexExisted(0)) {
        filtering->AddParameter(MakePercentile("High Percentile", 95.0F), 0);
    }
    if (!filtering->IsParameterIndexExisted(1)) {
        filtering->AddParameter(MakePercentile("Low Percentile", 5.0F), 1);
    }
}

// Sets measured to false and returns a default tally when the window is empty or the mesh is
// inconsistent. True means only that cells were visited, not that a height among them counted.
PlaneDistanceRegion::Tally PointToPlane::MeasureRegion(const scan::ScanPointCloudMesh& mesh,
                                                       const BoundPlane::Reading& plane, bool& measured) {
    PlaneDistanceRegion::Tally tally;
    measured = false;
    const PointSetMeasure::Window cells = region_.Cells(mesh, false);
    // The size check protects the raw row pointers used later, which index heights_ by row and
    // width without further bounds checks.
    if (cells.columns.Empty() || cells.rows.Empty() || mesh.heights_.size() != mesh.CellCount()) {
        return tally;
    }
    measured = true;
    if (filtering_on_) {
        return MeasureFiltered(mesh, plane, cells);
    }
    // One chain of additions in visiting order.
    EachCounted(mesh, plane, cells, cells.rows.first, cells.rows.end,
                [&](double distance, double height) { tally.Add(distance, height); });
    return tally;
}

// Visits row by row with columns ascending, an order that both the floating-point sum and the
// choice among equally far points depend on. Blocks may call it side by side as long as each
// visitor writes only to its own block's data.
template <class Visit>
void PointToPlane::EachCounted(const scan::ScanPointCloudMesh& mesh, const BoundPlane::Reading& plane,
                               const PointSetMeasure::Window& cells, std::int32_t firstRow,
                               std::int32_t endRow, Visit&& visit) const {
    for (std::int32_t row = firstRow; row < endRow; ++row) {
        // The row is widened before the multiplication so that the offset into a large cloud is
        // not computed in 32 bits.
        const float* heights = mesh.heights_.data() + static_cast<std::size_t>(row) * mesh.width_;
        const double y = mesh.y_origin_ + row * mesh.y_pitch_;
        for (std::int32_t column = cells.columns.first; column < cells.columns.end; ++column) {
            const double height = heights[column];
            // Written as a negation so that a NaN height, which fails every comparison, is skipped
            // as well.
            if (!(height <= kLargestHeight) || !region_.InHeightRange(height)) {
                continue;
            }
            const PlaneGeometry::Vector point{mesh.x_origin_ + column * mesh.x_pitch_, y, height};
            visit(PlaneGeometry::SignedDistance(plane.normal, plane.distance, point), height);
        }
    }
}

// Works in two passes, because the blocks can only write into one shared array once the number of
// distances before each of them is known. The sums are left to TrimmedTally; the per-block tallies
// serve only to find the farthest point.
PlaneDistanceRegion::Tally PointToPlane::MeasureFiltered(const scan::ScanPointCloudMesh& mesh,
                                                         const BoundPlane::Reading& plane,
                                                         const PointSetMeasure::Window& cells) {
    // The distances in visiting order, blocks of rows side by side: each
    // block learns where its first distance goes from the counts before
    // it, and the farthest point is the first of the farthest of the
    // blocks, taken in block order.
    constexpr std::int32_t kRowsPerBlock = 16;
    // With 40 rows of 4 counted cells there are 3 blocks of 16, 16 and 8 rows, giving counts of
    // 64, 64 and 32 and starts of 0, 64, 128 and 160.
    const std::size_t blocks = BlockCount(static_cast<std::size_t>(cells.rows.Size()), kRowsPerBlock);
    const auto rowsOf = [&](std::size_t block) {
        const std::int32_t first = cells.rows.first + static_cast<std::int32_t>(block) * kRowsPerBlock;
        return std::pair{first, std::min(cells.rows.end, first + kRowsPerBlock)};
    };
    // One entry more than there are blocks: the first stays 0 and the last becomes the total.
    std::vector<std::size_t> starts(blocks + 1, 0);
    ForEachBlock(blocks, [&](std::size_t block) {
        const auto [first, end] = rowsOf(block);
        std::size_t count = 0;
        for (std::int32_t row = first; row < end; ++row) {
            const float* heights = mesh.heights_.data() + static_cast<std::size_t>(row) * mesh.width_;
            for (std::int32_t column = cells.columns.first; column < cells.columns.end; ++column) {
                const double height = heights[column];
                // This test must accept exactly the cells that EachCounted visits. If the two
                // differed, a block would write into its neighbour's part of distances_ or leave
                // stale values in its own.
                count += height <= kLargestHeight && region_.InHeightRange(height) ? 1 : 0;
            }
        }
        starts[block + 1] = count;
    });
    // Turns counts into start offsets. It runs serially, after the counting pass, since each entry
    // needs the one before it.
    for (std::size_t block = 0; block < blocks; ++block) {
        starts[block + 1] += starts[block];
    }
    // The buffer is a member, so later runs can reuse its capacity.
    distances_.resize(starts[blocks]);
    std::vector<PlaneDistanceRegion::Tally> farthest(blocks);
    ForEachBlock(blocks, [&](std::size_t block) {
        const auto [first, end] = rowsOf(block);
        std::size_t to = starts[block];
        auto& mine = farthest[block];
        EachCounted(mesh, plane, cells, first, end, [&](double distance, double height) {
            distances_[to++] = distance;
            mine.Add(distance, height);
        });
    });
    PlaneDistanceRegion::Tally tally;
    for (const auto& mine : farthest) {
        // The strict comparison keeps the earlier block on a tie: with height 7 over a level plane
        // in rows 30 and 38, the point of row 30 wins.
        if (mine.has_farthest && mine.max > tally.max) {
            tally.max = mine.max;
            tally.farthest_height = mine.farthest_height;
            tally.has_farthest = true;
        }
    }
    if (distances_.empty()) {
        return tally;
    }
    // Ranks are taken from the sorted distances: of 20 distances, 35 to 65 percent keeps ranks 7
    // to 12, six values.
    auto trimmed = PlaneDistanceRegion::TrimmedTally(distances_, low_percentile_, high_percentile_, ranks_);
    // A range that keeps nothing, such as 60 to 40 percent, becomes a default tally, which marks
    // the outputs as not valid.
    if (!trimmed) {
        trimmed = PlaneDistanceRegion::Tally{};
    }
    // The marker height comes from all counted points, so it may belong to a point that the
    // percentiles removed from the maximum.
    trimmed->farthest_height = tally.farthest_height;
    trimmed->has_farthest = tally.has_farthest;
    return *trimmed;
}

std::int32_t PointToPlane::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    std::int32_t status = kPointCloudStatusOk;
    BoundPlane::Reading plane;
    // StartRun fills both status and plane. Without a mesh there is nothing to measure, and its
    // status is passed on.
    const auto mesh = region_.StartRun(*this, top, bottom, status, plane);
    if (!mesh) {
        return status;
    }
    bool measured = false;
    // The marker moves to the region's centre even when no cell lies in it.
    region_.WriteTally(MeasureRegion(*mesh, plane, measured));
    return status;
}

// Shared by the normal and the pinned drawing. The items carry the average output's id and pin
// state, not the tool's.
void PointToPlane::AddAverageText(primitive::PrimitiveBatch& batch) const {
    const auto* average = region_.Output(PlaneDistanceRegion::AverageOutput);
    if (average == nullptr || !average->IsActive()) {
        return;
    }
    const auto& box = region_.Box();
    // The box holds a corner followed by its sizes, so the centre is corner plus half the size:
    // 1.5 with a width of 3.5 gives 3.25.
    const CloudToolDrawing::Point centre{static_cast<float>(box[0] + box[3] / 2.0),
                                         static_cast<float>(box[1] + box[4] / 2.0),
                                         static_cast<float>(box[2] + box[5] / 2.0)};
    CloudToolDrawing::AddValueText(batch, *average, "X:", centre, average->GetRunTimeGuid(),
                                   average->IsPin());
    const auto* max = region_.Output(PlaneDistanceRegion::MaxOutput);
    // A valid state is 0, so the marker is added only when the last run found a maximum.
    if (max != nullptr && max->GetValid() == 0) {
        CloudToolDrawing::AddMarker(batch, region_.Marker(), 2, average->GetRunTimeGuid(),
                                    {1.0F, 1.0F, 1.0F, 1.0F}, average->IsPin());
    }
}

bool PointToPlane::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch)) {
        return false;
    }
    CloudToolDrawing::AddMarker(*batch, region_.Marker(), 0, GetRunTimeGuid());
    AddAverageText(*batch);
    return true;
}

bool PointToPlane::UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    const bool draw = CommonPointCloudTool::UpdatePinPrimitiveBatch(batch);
    const auto* average = region_.Output(PlaneDistanceRegion::AverageOutput);
    // The batch is tested here because the base result does not decide whether the text is added;
    // it is only returned.
    if (batch && average != nullptr && average->IsPin()) {
        AddAverageText(*batch);
    }
    return draw;
}

}  // namespace Quorvane::tools
