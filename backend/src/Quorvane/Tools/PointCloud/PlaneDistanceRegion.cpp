#include "Quorvane/Tools/PointCloud/PlaneDistanceRegion.h"

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {

namespace {

constexpr std::array<const char*, PlaneDistanceRegion::OutputCount> kOutputNames{
    "Max Distance", "Min Distance", "Average Distance"};
// Heights above this are the empty marker of float heights.
constexpr double kLargestHeight = 999999999.0;

}  // namespace

std::shared_ptr<parameter::Parameter> PlaneDistanceRegion::MakeRegion() {
    setting::PointCloudMeasureAreaSetting area{};
    {
        auto& settings = setting::CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        area = settings.PointCloudMeasureArea;
    }
    const auto corner = [&area](std::size_t axis) {
        return 0.75 * area[2 * axis] + 0.25 * area[2 * axis + 1];
    };
    const auto half = [&area](std::size_t axis) { return (area[2 * axis + 1] - area[2 * axis]) * 0.5; };
    return PointCloudParameterUtility::CreateAreaParameter(true, true, true, corner(0), corner(1), corner(2),
                                                           half(0), half(1), half(2), 0.0)
        ->group;
}

void PlaneDistanceRegion::MakeOutputs(CommonPointCloudTool& tool) {
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        ResultValues::AddOutput(tool, key, kOutputNames[key], true);
    }
}

void PlaneDistanceRegion::Cache(CommonPointCloudTool& tool) {
    const auto group = ToolReferenceChoice::TypedAs<parameter::GroupParameter>(
        ToolReferenceChoice::At(tool.GetInputParameters(), kRegionInput));
    region_on_ = group && group->IsCheckable() && group->IsChecked();
    if (region_on_) {
        tool.AddOrUpdateCubeDraggerPrimitive(kRegionDragger, group->GetShowName(), group->GetParameter(0),
                                             group->GetParameter(1), group->GetParameter(2),
                                             group->GetParameter(3), group->GetParameter(4),
                                             group->GetParameter(5), group->GetParameter(6));
        // A damaged region (a child missing or of another class) makes no
        // dragger and measures nothing.
        region_on_ = tool.IsCubeDraggerExisted(kRegionDragger);
        if (region_on_) {
            box_ = tool.GetCubeDraggerValidRect(kRegionDragger);
        }
    }
    tool.EnableCubeDragger(kRegionDragger, region_on_);
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        outputs_[key] = ResultValues::OutputValue(tool, key);
    }
}

void PlaneDistanceRegion::Refresh(const CommonPointCloudTool& tool) {
    if (region_on_ && tool.IsAnchoringValid() && tool.IsCubeDraggerExisted(kRegionDragger)) {
        box_ = tool.GetCubeDraggerValidRect(kRegionDragger);
    }
}

PointSetMeasure::Window PlaneDistanceRegion::Cells(const scan::ScanPointCloudMesh& mesh,
                                                   bool thousandthColumns) const {
    PointSetMeasure::Window window;
    window.columns = PointSetMeasure::Cells(box_[0], box_[0] + box_[3], mesh.x_origin_, mesh.x_pitch_,
                                            mesh.width_, thousandthColumns);
    window.rows = PointSetMeasure::Cells(box_[1], box_[1] + box_[4], mesh.y_origin_, mesh.y_pitch_,
                                         mesh.height_, false);
    return window;
}

std::shared_ptr<scan::ScanPointCloudMesh> PlaneDistanceRegion::StartRun(CommonPointCloudTool& tool,
                                                                        const Tool::MeshGroup& top,
                                                                        const Tool::MeshGroup& bottom,
                                                                        std::int32_t& status,
                                                                        BoundPlane::Reading& plane) {
    const auto clouds = tool.GetVekPointCloudData(top, bottom);
    if (clouds.empty() || !clouds.front()) {
        // Last frame's values are not this frame's measurement.
        MarkOutputsNotValid();
        tool.SetResult(kPointCloudStatusNoInput);
        status = kPointCloudStatusNoInput;
        return nullptr;
    }
    status = tool.CommonPointCloudTool::Vek(top, bottom);
    if (status == kPointCloudStatusAnchoringFailed) {
        MarkOutputsNotValid();
        return nullptr;
    }
    InvalidateOutputs();
    Refresh(tool);
    const auto reading = ReadPlane();
    if (!reading) {
        return nullptr;
    }
    plane = *reading;
    plane.distance /= plane.length;
    if (!region_on_) {
        WriteTally(MeasureWhole(*clouds.front(), plane));
        return nullptr;
    }
    return clouds.front();
}

void PlaneDistanceRegion::MarkOutputsNotValid() {
    for (const auto& output : outputs_) {
        ResultValues::NotValid(output.get());
    }
}

void PlaneDistanceRegion::InvalidateOutputs() {
    for (const auto& output : outputs_) {
        ResultValues::Invalidate(output.get());
    }
}

void PlaneDistanceRegion::WriteTally(const Tally& tally) {
    if (region_on_) {
        marker_[0] = static_cast<float>(box_[0] + box_[3] / 2.0);
        marker_[1] = static_cast<float>(box_[1] + box_[4] / 2.0);
        if (tally.has_farthest) {
            marker_[2] = static_cast<float>(tally.farthest_height);
        }
    } else {
        marker_ = {0.0F, 0.0F, 0.0F};
    }
    if (tally.count == 0) {
        InvalidateOutputs();
        return;
    }
    ResultValues::Write(outputs_[MaxOutput].get(), tally.max);
    ResultValues::Write(outputs_[MinOutput].get(), tally.min);
    ResultValues::Write(outputs_[AverageOutput].get(), tally.sum / static_cast<double>(tally.count));
}

std::optional<PlaneDistanceRegion::Tally> PlaneDistanceRegion::TrimmedTally(
    const std::vector<double>& distances, double lowPercentile, double highPercentile, RankOrder& ranks) {
    const auto clampPercent = [](double percent) {
        return std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0.0;
    };
    const double count = static_cast<double>(distances.size());
    const auto high = static_cast<std::size_t>(std::round(clampPercent(highPercentile) * 0.01 * count));
    const auto low = static_cast<std::size_t>(std::round(clampPercent(lowPercentile) * 0.01 * count));
    if (high <= low || high > distances.size()) {
        return std::nullopt;
    }
    ranks.RankValues(distances.data(), distances.size());
    // The distance at a rank: a zero there is the one of that rank among the
    // list's zeros in list order, which keeps its sign.
    const auto atRank = [&](std::size_t rank) {
        const double value = ranks.ValueAt(rank);
        if (value != 0.0) {
            return value;
        }
        std::size_t zero = rank - static_cast<std::size_t>(std::count_if(distances.begin(), distances.end(),
                                                                         [](double d) { return d < 0.0; }));
        for (const double d : distances) {
            if (d == 0.0 && zero-- == 0) {
                return d;
            }
        }
        return value;
    };
    Tally tally;
    tally.count = static_cast<std::int64_t>(high - low);
    tally.min = atRank(low);
    tally.max = atRank(high - 1);
    // In rank order: the sum's last bits depend on it. Either zero adds
    // alike to a sum that starts at +0.
    for (std::size_t rank = low; rank < high; ++rank) {
        tally.sum += ranks.ValueAt(rank);
    }
    return tally;
}

PlaneDistanceRegion::Tally PlaneDistanceRegion::MeasureWhole(const scan::ScanPointCloudMesh& mesh,
                                                             const BoundPlane::Reading& plane) {
    Tally tally;
    if (mesh.heights_.size() != mesh.CellCount()) {
        return tally;
    }
    for (std::int32_t row = 0; row < mesh.height_; ++row) {
        const float* heights = mesh.heights_.data() + static_cast<std::size_t>(row) * mesh.width_;
        const double y = mesh.y_origin_ + row * mesh.y_pitch_;
        for (std::int32_t column = 0; column < mesh.width_; ++column) {
            const double height = heights[column];
            if (!(height <= kLargestHeight)) {
                continue;
            }
            const PlaneGeometry::Vector point{mesh.x_origin_ + column * mesh.x_pitch_, y, height};
            tally.Add(PlaneGeometry::SignedDistance(plane.normal, plane.distance, point), height);
        }
    }
    return tally;
}

}  // namespace Quorvane::tools
