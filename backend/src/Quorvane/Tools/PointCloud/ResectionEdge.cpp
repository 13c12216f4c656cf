/*
 * Cuts a four-sided region out of a height grid and publishes it as a cloud on the same grid. A
 * run reads four lines, which CornersOf turns into corners moved inward by the side length and
 * width; Cut then empties the working cloud and copies, row by row, the cells between the
 * outline's crossings. Vek fills the 16-bit heights before it announces the cloud, so listeners
 * see the finished copy. A missing line or edges too far from perpendicular give an empty cloud,
 * not an error status.
 */
#include "Quorvane/Tools/PointCloud/ResectionEdge.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quorvane::tools {

namespace {

// Written to cells without a height. It lies above kLargestHeight, so the test in FillHeights16
// sorts such cells out.
constexpr float kEmptyHeight = 1e9F;
constexpr double kLargestHeight = 999999999.0;
// Outside the range of real codes, -30000 to 30000, so an empty cell cannot be taken for a height.
constexpr std::int16_t kEmpty16 = 32000;
constexpr double kLargest16Code = 30000.0;
// Consecutive edges must be this close (degrees) to perpendicular.
constexpr double kPerpendicularTolerance = 10.0;
constexpr double kRightAngle = 90.0;

bool IsUsablePitch(double pitch) {
    return std::isfinite(pitch) && pitch > 0.0;
}

// The grid, heights and intensity of the source, every cell empty; the
// rest of the target as it was.
void ResetToEmptyGrid(const scan::ScanPointCloudMesh& source, scan::ScanPointCloudMesh& target) {
    target.width_ = std::max(source.width_, 0);
    target.height_ = std::max(source.height_, 0);
    target.y_pitch_ = source.y_pitch_;
    target.x_pitch_ = source.x_pitch_;
    target.z_pitch_ = source.z_pitch_;
    target.z_offset_ = source.z_offset_;
    target.x_origin_ = source.x_origin_;
    target.x_end_ = source.x_end_;
    target.y_origin_ = source.y_origin_;
    target.y_end_ = source.y_end_;
    target.z_min_ = source.z_min_;
    target.z_max_ = source.z_max_;
    target.has_intensity_ = source.has_intensity_;
    // The grid size above is set first because target.CellCount() gives the length of both arrays.
    // Clearing heights16_ leaves no codes of an earlier cut behind until FillHeights16 runs.
    target.intensity_.assign(target.CellCount(), 0);
    target.heights_.assign(target.CellCount(), kEmptyHeight);
    target.heights16_.clear();
}

// The 16-bit copy the desktop program takes, from the float heights.
void FillHeights16(scan::ScanPointCloudMesh& cloud) {
    cloud.heights16_.clear();
    if (cloud.heights_.empty() || cloud.z_pitch_ == 0.0) {
        return;
    }
    cloud.heights16_.assign(cloud.heights_.size(), kEmpty16);
    for (std::size_t index = 0; index < cloud.heights_.size(); ++index) {
        const double height = cloud.heights_[index];
        // Written as a negated test so that NaN is skipped too, along with the 1e9 of empty cells.
        if (!(height <= kLargestHeight)) {
            continue;
        }
        // A height of 510 with offset 480 and pitch 0.01 gives code 3000. Codes outside the range
        // keep kEmpty16, which also keeps the cast within 16 bits; trunc drops the fraction toward
        // zero, so -2.7 becomes -2.
        const double code = (height - cloud.z_offset_) / cloud.z_pitch_;
        if (code >= -kLargest16Code && code <= kLargest16Code) {
            cloud.heights16_[index] = static_cast<std::int16_t>(std::trunc(code));
        }
    }
}

// Where a scan row at y crosses the quadrilateral's edges, sorted.
std::vector<double> RowCrossings(const ResectionEdge::Corners& corners, double y) {
    std::vector<double> crossings;
    for (std::size_t vertex = 0; vertex < corners.size(); ++vertex) {
        const auto& v = corners[vertex];
        const auto& u = corners[(vertex + corners.size() - 1) % corners.size()];
        // Each edge holds its lower end and not its upper one, so a row
        // meets a closed outline an even number of times; an edge along
        // the row is met through its neighbours.
        if (std::min(v[1], u[1]) <= y && y < std::max(v[1], u[1])) {
            // The half-open test lets no level edge through, so u[1] - v[1] is not zero here. For
            // corners (7, 5), (7, 15), (23, 15), (23, 5) a row at y 5 gives 7 and 23, and a row at
            // y 15 gives nothing.
            crossings.push_back(v[0] + (u[0] - v[0]) * (y - v[1]) / (u[1] - v[1]));
        }
    }
    std::sort(crossings.begin(), crossings.end());
    return crossings;
}

// Copies cells [first, last] of one row, both ends included.
void CopySpan(const scan::ScanPointCloudMesh& source, std::int32_t row, double xa, double xb,
              scan::ScanPointCloudMesh& target) {
    const double lastColumn = static_cast<double>(source.width_ - 1);
    // A span from 7 to 23 with origin 0 and pitch 0.5 covers columns 14 to 46. Both ends are
    // limited to the grid while still doubles, so a far-off crossing is not cast to an index
    // beyond its range.
    const double first = std::max(std::ceil((xa - source.x_origin_) / source.x_pitch_), 0.0);
    const double last = std::min(std::floor((xb - source.x_origin_) / source.x_pitch_), lastColumn);
    if (!(first <= last) || first > lastColumn || last < 0.0) {
        return;
    }
    const std::size_t rowStart = static_cast<std::size_t>(row) * static_cast<std::size_t>(source.width_);
    const std::size_t from = rowStart + static_cast<std::size_t>(first);
    const std::size_t to = rowStart + static_cast<std::size_t>(last) + 1;
    std::copy(source.heights_.begin() + static_cast<std::ptrdiff_t>(from),
              source.heights_.begin() + static_cast<std::ptrdiff_t>(to),
              target.heights_.begin() + static_cast<std::ptrdiff_t>(from));
    // Intensity is copied only when there is one value per cell, since the indices could otherwise
    // run past its end; else the target keeps its zeros.
    if (source.has_intensity_ && source.intensity_.size() == source.CellCount()) {
        std::copy(source.intensity_.begin() + static_cast<std::ptrdiff_t>(from),
                  source.intensity_.begin() + static_cast<std::ptrdiff_t>(to),
                  target.intensity_.begin() + static_cast<std::ptrdiff_t>(from));
    }
}

}  // namespace

ResectionEdge::ResectionEdge(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType),
      packed_(std::make_shared<std::string>()),
      working_(std::make_shared<scan::ScanPointCloudMesh>()) {
    SetName("Resection Edge");
    SetShowNameIdentify("Resection Edge");
}

void ResectionEdge::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    for (std::uint32_t line = 0; line < kLineCount; ++line) {
        // Inputs 1 to 4 hold the lines, while lines_ and the feature references count from 0,
        // hence the slot + 1 in CacheParamers.
        inputs[line + 1] = ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>(
            "Line3D " + std::to_string(line + 1));
    }
    auto sideLength = ToolReferenceChoice::MakeNamed<parameter::FloatValueParameter>("Side Length");
    sideLength->SetUnitFlag("mm");
    inputs[SideLengthInput] = sideLength;
    auto sideWidth = ToolReferenceChoice::MakeNamed<parameter::FloatValueParameter>("Side width");
    sideWidth->SetUnitFlag("mm");
    inputs[SideWidthInput] = sideWidth;
    auto publish = ToolReferenceChoice::MakeNamed<parameter::BooleanValueParameter>("Resection Cloud");
    publish->SetTag(kStreamTag);
    inputs[PublishInput] = publish;
}

void ResectionEdge::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    for (std::uint32_t slot = 0; slot < kLineCount; ++slot) {
        if (!IsFeatureReferenceExisted(slot)) {
            AddFeatureReference(slot, FeatureChoice::List(*this, slot + 1), {{LineFeature::kFeatureType, 1}},
                                [this, slot](Feature* f) { lines_[slot].Bind(f); });
        }
    }
    const auto floatAt = [this](std::uint32_t input, float& target) {
        // A missing input or one of another type leaves the target's former value in place.
        if (const auto value = ToolReferenceChoice::TypedAs<parameter::FloatValueParameter>(
                ToolReferenceChoice::At(GetInputParameters(), input))) {
            target = std::get<1>(value->Value().first);
        }
    };
    floatAt(SideLengthInput, side_length_);
    floatAt(SideWidthInput, side_width_);
    if (const auto publish = ToolReferenceChoice::TypedAs<parameter::BooleanValueParameter>(
            ToolReferenceChoice::At(GetInputParameters(), PublishInput))) {
        publish_ = publish->Value();
    }
}

std::optional<ResectionEdge::Corners> ResectionEdge::CornersOf(const std::array<XYLine, kLineCount>& lines,
                                                               double sideLength, double sideWidth) {
    for (std::size_t edge = 0; edge < kLineCount; ++edge) {
        const double turn =
            std::fabs(lines[edge].AngleDegrees() - lines[(edge + 1) % kLineCount].AngleDegrees());
        // All four turns are checked, the last one between edge 3 and edge 0. The limit is
        // exclusive: a turn of 85 degrees is 5 off and passes, one of 80 is 10 off and does not,
        // and a NaN angle fails as well.
        if (!(std::fabs(turn - kRightAngle) < kPerpendicularTolerance)) {
            return std::nullopt;
        }
    }
    // Corner of edges (i, j) and its inward offset.
    struct CornerRule {
        std::size_t first;
        std::size_t second;
        double dx;
        double dy;
    };
    // The offsets act along the X and Y axes, also for a tilted outline, and their signs assume
    // the edges come as low Y, low X, high Y, high X. Lines y 4, x 5, y 16, x 25 with length 1 and
    // width 2 give (7, 5), (7, 15), (23, 15), (23, 5). This order goes round the outline, as
    // RowCrossings joins each corner to the one before it.
    const std::array<CornerRule, 4> rules{{{0, 1, sideWidth, sideLength},
                                           {1, 2, sideWidth, -sideLength},
                                           {2, 3, -sideWidth, -sideLength},
                                           {0, 3, -sideWidth, sideLength}}};
    Corners corners{};
    for (std::size_t corner = 0; corner < rules.size(); ++corner) {
        const auto crossing = XYLine::Intersection(lines[rules[corner].first], lines[rules[corner].second]);
        if (!crossing) {
            return std::nullopt;
        }
        corners[corner] = {crossing->first + rules[corner].dx, crossing->second + rules[corner].dy};
        if (!std::isfinite(corners[corner][0]) || !std::isfinite(corners[corner][1])) {
            return std::nullopt;
        }
    }
    return corners;
}

void ResectionEdge::Cut(const scan::ScanPointCloudMesh& source, const std::optional<Corners>& corners,
                        scan::ScanPointCloudMesh& target) {
    // Emptying comes before the checks, so an early return leaves an empty grid and nothing of an
    // earlier cut.
    ResetToEmptyGrid(source, target);
    if (!corners || !IsUsablePitch(source.x_pitch_) || !IsUsablePitch(source.y_pitch_) ||
        source.heights_.size() != source.CellCount() || source.CellCount() == 0) {
        return;
    }
    double lowest = (*corners)[0][1];
    double highest = lowest;
    for (const auto& corner : *corners) {
        lowest = std::min(lowest, corner[1]);
        highest = std::max(highest, corner[1]);
    }
    // With the lowest corner at y 5, origin 0 and pitch 0.5 the scan starts at row 10. For an
    // outline wholly past the last row the start is clamped to height_, and the loop does not run.
    const double firstRow = std::ceil((lowest - source.y_origin_) / source.y_pitch_);
    const auto startRow =
        static_cast<std::int32_t>(std::clamp(firstRow, 0.0, static_cast<double>(source.height_)));
    // y steps on by the pitch from the first row; the row count bounds the
    // scan (rows past the grid copy nothing).
    double y = source.y_origin_ + startRow * source.y_pitch_;
    for (std::int32_t row = startRow; row < source.height_; ++row, y += source.y_pitch_) {
        if (y > highest || y > source.y_end_) {
            break;
        }
        const std::vector<double> crossings = RowCrossings(*corners, y);
        // Sorted crossings alternate between entering and leaving the outline, so each pair bounds
        // one inner span.
        for (std::size_t pair = 0; pair + 1 < crossings.size(); pair += 2) {
            CopySpan(source, row, crossings[pair], crossings[pair + 1], target);
        }
    }
}

std::int32_t ResectionEdge::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    const auto clouds = GetVekPointCloudData(top, bottom);
    // Without an input cloud the run ends here and the last published cut stays as it was.
    if (clouds.empty() || !clouds.front()) {
        SetResult(kPointCloudStatusNoInput);
        return GetResult();
    }
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    if (!working_) {
        working_ = std::make_shared<scan::ScanPointCloudMesh>();
    }
    std::optional<Corners> corners;
    std::array<XYLine, kLineCount> edges{};
    bool complete = true;
    for (std::uint32_t slot = 0; slot < kLineCount; ++slot) {
        const auto line = lines_[slot].Read();
        // Each line is read even after one has failed; a single missing line leaves corners unset,
        // and Cut then yields an empty cloud.
        complete = complete && line.has_value();
        if (line) {
            edges[slot] = *line;
        }
    }
    if (complete) {
        corners = CornersOf(edges, side_length_, side_width_);
    }
    Cut(*clouds.front(), corners, *working_);
    // Both pointers now share one cloud, so the next run overwrites what a reader holds unless
    // ClearRealTimeResource came between.
    published_ = working_;
    FillHeights16(*published_);
    event::EventManager::Instance().mesh_serializer_callbacks(published_.get(), packed_);
    return status;
}

void ResectionEdge::UpdateToolsConfluence() {
    auto& manager = ToolParameterShareManager::Instance();
    const auto publish = ToolReferenceChoice::At(GetInputParameters(), PublishInput);
    if (!publish) {
        return;
    }
    if (!publish_) {
        manager.UnRegisterParameter(publish->GetRunTimeGuid());
        return;
    }
    // The stream hands out the latest cut and its packed form; the offering
    // parameter's text is not needed.
    const std::weak_ptr<Tool> self = weak_from_this();
    // The weak pointer lets the provider outlive the tool: lock fails once the tool is gone, and
    // while it succeeds it keeps the tool alive for the call.
    auto provider = [this, self](void*, void* out) {
        const auto alive = self.lock();
        if (!alive || out == nullptr) {
            return;
        }
        auto* result = *static_cast<PointCloudStreamResult**>(out);
        if (result == nullptr) {
            return;
        }
        result->cloud = published_;
        // The text is copied, so a later run that rewrites packed_ does not change what the reader
        // got; the cloud itself is shared.
        result->packed = packed_ ? std::make_shared<std::string>(*packed_) : nullptr;
    };
    manager.RegisterParameter(GetRunTimeGuid(), GetShowName(), publish, provider);
}

void ResectionEdge::ClearRealTimeResource() {
    CommonPointCloudTool::ClearRealTimeResource();
    // The next run makes a new working cloud; the published one keeps the
    // last cut for the readers that hold it.
    working_.reset();
}

}  // namespace Quorvane::tools
