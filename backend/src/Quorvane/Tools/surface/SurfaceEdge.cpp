/*
 * Searches a cloud for a straight edge inside one or more box regions and turns the fitted line
 * into eight numeric outputs, a point feature, a line feature and drawings. CacheParamers moves
 * the parameters into members and on into edge_input_, the one structure the search reads. Vek
 * invalidates the last result, runs the search and lets Measure publish the new one. PostVek then
 * copies the processed outputs into the features, so it has to follow Vek. The drawing methods
 * search nothing: they show the points, arrow, line and last found position that earlier runs left
 * in the members.
 */
#include "Quorvane/Tools/surface/SurfaceEdge.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/surface/SurfaceEdgeDistance.h"
#include "Quorvane/Tools/surface/SurfaceOutputDrawing.h"
#include "Quorvane/Tools/surface/SurfaceOutputValues.h"
#include "Quorvane/Tools/surface/SurfaceParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolRun.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"
#include "common/runtime/StringUtility.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {

namespace {

using parameter::GroupParameter;
using Point = CloudToolDrawing::Point;

constexpr double kEdgeRadiansPerDegree = 0.017453292519943295;
// NaN stands for "no value". It needs no extra flag, because the finiteness tests in Measure,
// WriteFeatures and the drawing code turn it away.
constexpr double kNoEdge = std::numeric_limits<double>::quiet_NaN();
constexpr CloudToolDrawing::Colour kCyan{0.0F, 1.0F, 1.0F, 1.0F};
constexpr CloudToolDrawing::Colour kRed{1.0F, 0.0F, 0.0F, 1.0F};
constexpr std::uint32_t kPointFeature = 0;
constexpr std::uint32_t kLineFeature = 1;

std::shared_ptr<GroupParameter> EdgeGroupOf(const std::shared_ptr<parameter::Parameter>& parameter) {
    return ToolReferenceChoice::TypedAs<GroupParameter>(parameter);
}

// Narrows to float for drawing only; measured values stay double. NaN survives the cast, so a
// caller that can't draw it must test for it.
Point EdgePoint(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

}  // namespace

// The tolerance is needed because the cosine of 90 degrees comes out near 6e-17 in double
// arithmetic, not as 0.
bool SurfaceEdge::EdgeLine::Upright() const {
    return std::abs(std::cos(angle * kEdgeRadiansPerDegree)) <= 1e-12;
}

std::optional<double> SurfaceEdge::EdgeLine::XAt(double y) const {
    const double s = std::sin(angle * kEdgeRadiansPerDegree);
    // A fit along X leaves a sine of rounding size, not an X.
    if (std::abs(s) <= 1e-12) {
        return std::nullopt;
    }
    // An upright line drops the cosine term, so its rounding remainder can't be multiplied by a
    // large y. A c of NaN ends as no value through the finiteness test.
    const double x = Upright() ? c / s : (std::cos(angle * kEdgeRadiansPerDegree) * y + c) / s;
    return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
}

SurfaceEdge::SurfaceEdge(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface Edge tool");
    SetShowNameIdentify("Surface Edge tool");
    SurfaceEdgeDetection::SetStepDefaults(edge_input_.edge_par);
    // Each region gets a box before it has a dragger, so UpdateRegions can build the parameters of
    // a new region from it.
    region_boxes_.fill(CloudToolDrawing::ReadMeasureArea().MiddleHalf());
}

SurfaceEdge::~SurfaceEdge() = default;

void SurfaceEdge::InitTool() {
    CommonPointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    // The key is the current size of the map, so the order of the add calls below sets the keys.
    // They agree with kRegionInput to kShowDetailInput (1 to 9) when the base call has left
    // exactly one input; a new input in the middle shifts all later ones.
    const auto add = [&inputs](const std::shared_ptr<parameter::Parameter>& parameter) {
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    auto regions = ToolReferenceChoice::MakeNamed<GroupParameter>("Region Position");
    regions->SetCollapsed(false);
    // The items' descriptions name the count of regions.
    auto count = ToolReferenceChoice::MakeNamed<parameter::Int32ListOneActiveValueParameter>("Num of Region");
    for (std::uint32_t key = 1; key <= kMostRegions; ++key) {
        const std::string text = utility::Convert::ConvertIntToString(key);
        count->AddListValue(static_cast<std::int32_t>(key), text, text + " Region");
    }
    count->ActiveListItemByKey(static_cast<std::int32_t>(region_count_));
    // The count takes child 0, which leaves child i for region i. CacheParamers and UpdateRegions
    // index the group that way.
    regions->AddParameter(count, 0);
    add(regions);
    add(SurfaceEdgeDetection::DirectionList("Search Direction", search_direction_));
    add(surface_parameters::MakeGroup("Fixed Angle", true, false, true));
    add(SurfaceParameters::MakeFloat("Path Spacing", 0.0F, "mm"));
    add(SurfaceParameters::MakeFloat("Path Width", 0.0F, "mm"));
    add(SurfaceParameters::MakeFloat("Outlier Fraction", 0.0F, "%"));
    add(detection_.MakeGroup());
    add(SurfaceEdgeDetection::MakeList("Edge Mode", {{0, "Projectied"}}, edge_mode_, false));
    auto detail = ToolReferenceChoice::MakeNamed<parameter::BooleanValueParameter>("Show Detail");
    detail->Value() = false;
    add(detail);

    const char* const names[OutputCount] = {"X",           "Y",           "Z",         "Z Angle",
                                            "Step Height", "Point Count", "Min Error", "Max Error"};
    constexpr std::uint64_t kTags[4] = {4096, 8192, 16384, 32768};
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        const auto value = ResultValues::AddOutput(*this, key, names[key], key == X);
        // kTags has four entries, for X, Y, Z and the angle; the bound keeps later outputs from
        // reading past it.
        if (value && key <= ZAngle) {
            value->SetTag(kTags[key]);
        }
        if (key == ZAngle || key == PointCount) {
            const auto decision = EdgeGroupOf(
                std::dynamic_pointer_cast<GroupParameter>(GetOutputParameters().at(key))->GetParameter(3));
            // Without a decision group the loop doesn't run. The angle gets a degree sign and the
            // point count a blank, as a count has no unit.
            for (std::uint32_t limit = 0; decision && limit < 2; ++limit) {
                if (const auto child = decision->GetParameter(limit)) {
                    child->SetUnitFlag(key == ZAngle ? "°" : " ");
                }
            }
        }
    }
    const std::array<std::pair<Feature::FeatureType, const char*>, 2> features{
        {{Point3DFeature::kFeatureType, "Point"}, {LineFeature::kFeatureType, "Line"}}};
    // The position in the array becomes the feature key, so the point must stay first
    // (kPointFeature) and the line second (kLineFeature), where WriteFeatures looks for them.
    for (std::uint32_t key = 0; key < features.size(); ++key) {
        auto feature = FeatureFactory::CreateFeatureFromType(features[key].first);
        feature->SetName(features[key].second);
        feature->InitFeature();
        GetOutputFeatures()[key] = feature;
    }
}

std::shared_ptr<GroupParameter> SurfaceEdge::RegionGroup() const {
    return EdgeGroupOf(ToolReferenceChoice::At(GetInputParameters(), kRegionInput));
}

// Region numbers start at 1, array slots at 0. Without a dragger the stored box stays as it was,
// so the region's last known place isn't lost.
bool SurfaceEdge::ReadRegion(std::uint32_t i) {
    if (!IsCubeDraggerExisted(i)) {
        return false;
    }
    region_boxes_[i - 1] = GetCubeDraggerValidRect(i);
    return true;
}

void SurfaceEdge::RebuildRegionList() {
    // region_num is the count asked for, while the list holds just the regions with a box: three
    // regions with the second not ready give 3 and two entries. The first entry is thus the
    // lowest-numbered ready region, and Measure takes Y from that one.
    edge_input_.region_num = static_cast<std::int32_t>(region_count_);
    edge_input_.regions.clear();
    for (std::uint32_t i = 1; i <= region_count_; ++i) {
        if (region_ready_[i - 1]) {
            const auto& box = region_boxes_[i - 1];
            edge_input_.regions.push_back({box[0], box[1], box[2], box[3], box[4], box[5], box[6]});
        }
    }
}

void SurfaceEdge::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    if (const auto regions = RegionGroup()) {
        // The key is taken unsigned (-1 is the most), then held to the four regions.
        std::uint32_t count = region_count_;
        SurfaceParameters::ReadKey(regions->GetParameter(0), count);
        // A count of 0 passes as well: no region is read, the list stays empty and Vek ends
        // without a result.
        region_count_ = std::min<std::uint32_t>(count, kMostRegions);
        for (std::uint32_t i = 1; i <= region_count_; ++i) {
            const auto group = EdgeGroupOf(regions->GetParameter(i));
            // All seven box values must be there before the dragger is bound to them, since the
            // call below passes seven children on.
            if (SurfaceParameters::HasBoxValues(group, 7)) {
                AddOrUpdateCubeDraggerPrimitive(
                    i, SurfaceParameters::ShownName(*group), group->GetParameter(0), group->GetParameter(1),
                    group->GetParameter(2), group->GetParameter(3), group->GetParameter(4),
                    group->GetParameter(5), group->GetParameter(6));
            }
            // Read back from the dragger, not from the parameters, so the search uses the box the
            // dragger accepts. This has to come after the dragger was added or updated.
            region_ready_[i - 1] = ReadRegion(i);
            if (region_ready_[i - 1]) {
                EnableCubeDragger(i, true);
            } else if (group || regions->IsParameterIndexExisted(i)) {
                spdlog::warn("surface edge tool {}: region {} makes no box", GetRunTimeGuid(), i);
            }
        }
    }
    SurfaceParameters::ReadKey(ToolReferenceChoice::At(inputs, kDirectionInput), search_direction_);
    if (const auto fixed = EdgeGroupOf(ToolReferenceChoice::At(inputs, kFixedAngleInput))) {
        use_fixed_angle_ = fixed->IsCheckable() && fixed->IsChecked();
        SurfaceParameters::ReadFloat(fixed->GetParameter(0), fixed_angle_);
    }
    SurfaceParameters::ReadFloat(ToolReferenceChoice::At(inputs, kPathSpacingInput), path_spacing_);
    SurfaceParameters::ReadFloat(ToolReferenceChoice::At(inputs, kPathWidthInput), path_width_);
    SurfaceParameters::ReadFloat(ToolReferenceChoice::At(inputs, kOutlierInput), outlier_fraction_);
    if (const auto detection = EdgeGroupOf(ToolReferenceChoice::At(inputs, kDetectionInput))) {
        detection_.Cache(*detection);
    }
    SurfaceParameters::ReadKey(ToolReferenceChoice::At(inputs, kEdgeModeInput), edge_mode_);
    surface_parameters::ReadBool(ToolReferenceChoice::At(inputs, kShowDetailInput), show_detail_);
    // Must follow all the reads above, because it copies the members they fill.
    FillEdgeInput();
    SurfaceOutputValues::Cache(*this, outputs_, output_active_, output_pin_, output_guids_);
}

void SurfaceEdge::FillEdgeInput() {
    RebuildRegionList();
    // The list key counts from 0 and the search from 1: key 2 becomes direction 3. A key above 3
    // leaves the direction set before.
    if (search_direction_ <= 3) {
        edge_input_.direction = search_direction_ + 1;
    }
    edge_input_.fixed_angle = use_fixed_angle_;
    edge_input_.fixed_angle_value = fixed_angle_;
    edge_input_.path_spacing = path_spacing_;
    edge_input_.path_width = path_width_;
    edge_input_.outlier_fraction = outlier_fraction_;
    // The same shift by one: mode 0 becomes 1, and a key above 1 changes nothing.
    if (edge_mode_ <= 1) {
        edge_input_.projection_mode = edge_mode_ + 1;
    }
    detection_.Fill(edge_input_);
}

void SurfaceEdge::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    if (const auto regions = RegionGroup()) {
        UpdateRegions(*regions);
    }
    UpdateFixedAngle();
    if (const auto detection = EdgeGroupOf(ToolReferenceChoice::At(GetInputParameters(), kDetectionInput))) {
        detection_.Update(*detection);
    }
}

// Makes the group's children match region_count_. Children that exist are left alone, so edited
// boxes survive; missing ones are built from region_boxes_. Going from 3 regions to 2 removes
// child 3, and going back to 3 rebuilds it from its stored box.
void SurfaceEdge::UpdateRegions(GroupParameter& regions) {
    for (std::uint32_t i = 1; i <= region_count_; ++i) {
        if (regions.IsParameterIndexExisted(i)) {
            continue;
        }
        const auto& box = region_boxes_[i - 1];
        auto group = PointCloudParameterUtility::CreateInteractionAreaParameter(
            false, false, false, box[0], box[1], box[2], box[3], box[4], box[5], box[6]);
        const std::string name = "Region" + utility::Convert::ConvertIntToString(i);
        group->SetName(name);
        group->SetShowNameIdentify(name);
        regions.AddParameter(group, i);
        // The dragger is tied to the very parameters just added to the group, so both describe the
        // same box.
        AddOrUpdateCubeDraggerPrimitive(
            i, name, group->GetParameter(0), group->GetParameter(1), group->GetParameter(2),
            group->GetParameter(3), group->GetParameter(4), group->GetParameter(5), group->GetParameter(6));
        if (IsCubeDraggerExisted(i)) {
            EnableCubeDragger(i, true);
        }
    }
    // Starts at the highest possible region, not at the old count, which isn't stored; child 0,
    // the count itself, is never reached.
    for (std::uint32_t i = kMostRegions; i > region_count_; --i) {
        regions.RemoveParameter(i);
    }
}

void SurfaceEdge::UpdateFixedAngle() {
    const auto fixed = EdgeGroupOf(ToolReferenceChoice::At(GetInputParameters(), kFixedAngleInput));
    if (!fixed) {
        return;
    }
    SurfaceEdgeDetection::HoldValueWhileChecked(*fixed, "Fixed Angle Value", fixed_angle_, "°", 90.0F);
}

// Reads the boxes again once the base step has run, so the ready flags and the search list match
// the draggers as that step left them.
void SurfaceEdge::PostConfluenceProcess() {
    CommonPointCloudTool::PostConfluenceProcess();
    for (std::uint32_t i = 1; i <= region_count_; ++i) {
        region_ready_[i - 1] = ReadRegion(i);
    }
    RebuildRegionList();
}

// last_point_ is kept on purpose, as the marker stays at the last edge found. The slope and
// intercept are kept too, but WriteFeatures uses them just while line_ is set.
void SurfaceEdge::InvalidateAll() {
    line_.reset();
    for (const auto& output : outputs_) {
        ResultValues::Invalidate(output.get());
    }
}

// Outputs are invalidated first, so every early return leaves none from the previous run. The
// returned status is the one from the start of the run; a search that finds no edge shows in
// invalid outputs, not in the status.
std::int32_t SurfaceEdge::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    InvalidateAll();
    const auto run = SurfaceToolRun::Start(*this, top, bottom);
    // Without a cloud or anchoring the last search stays drawn.
    if (!run.cloud) {
        return run.status;
    }
    edge_points_.clear();
    outlier_mask_.clear();
    // The search may not be reached below, and the arrow of an earlier run must not stay beside an
    // empty point list.
    search_arrow_ = {kNoEdge, kNoEdge, kNoEdge, kNoEdge};
    const std::int32_t status = run.status;
    // The boxes follow anchoring and any edit since the last cache.
    for (std::uint32_t i = 1; i <= region_count_; ++i) {
        region_ready_[i - 1] = ReadRegion(i);
    }
    RebuildRegionList();
    // Needed before the search and Measure, which takes the front of this list; on an empty list
    // that is undefined.
    if (edge_input_.regions.empty()) {
        return status;
    }
    StraightLine::StraightLineResult fitted;
    // A line without slope leaves these as they are.
    fitted.slope = fitted.offset = kNoEdge;
    CloudEdge().getCloudEdgeLine(*run.cloud, edge_input_, fitted, edge_points_, outlier_mask_, search_arrow_);
    // The size test comes first because Measure reads the first point and divides by the number of
    // points.
    if (edge_points_.size() < 2 || !Measure(fitted)) {
        InvalidateAll();
    }
    return status;
}

// Works on locals until all checks have passed, then writes the outputs, line_ and last_point_
// together. A false return therefore leaves the last found position untouched.
bool SurfaceEdge::Measure(const StraightLine::StraightLineResult& fitted) {
    const std::size_t n = edge_points_.size();
    // The mask can be shorter than the point list, even empty; a point beyond its end counts as
    // kept.
    const auto kept = [this](std::size_t i) { return i >= outlier_mask_.size() || !outlier_mask_[i]; };
    double sumX = 0.0, sumZ = 0.0, sumStep = 0.0, keptX = 0.0;
    std::size_t keptCount = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sumX += edge_points_[i].x, sumZ += edge_points_[i].z, sumStep += edge_points_[i].step;
        if (kept(i)) {
            keptX += edge_points_[i].x, ++keptCount;
        }
    }
    if (!std::isfinite(fitted.angle)) {
        return false;
    }
    EdgeLine line;
    // A line's direction repeats every 180 degrees: 135 and -45 describe the same line.
    line.angle = SurfaceEdgeDistance::WrapDegrees(fitted.angle);
    const double s = std::sin(line.angle * kEdgeRadiansPerDegree);
    if (std::isfinite(fitted.offset) && std::isfinite(fitted.slope) && !line.Upright()) {
        // y = k x + b passes (0, b).
        line.c = -std::cos(line.angle * kEdgeRadiansPerDegree) * fitted.offset;
    } else {
        // An upright line was fitted through its kept points' mean X; without
        // one it has no place and the run no result.
        line.c = keptCount == 0 ? kNoEdge : s * keptX / static_cast<double>(keptCount);
    }
    const auto& first = edge_input_.regions.front();
    // A first region starting at Y 10 with size 20 gives Y = 20.
    const double y = first.y_ + first.size_y_ * 0.5;
    // X as the fit gives it: the first point's X on an upright line, where the
    // fitted y = k x + b reaches Y on a sloped one, the mean X along a level
    // line (also one whose slope is 0 only up to rounding).
    const bool fittedSlope = std::isfinite(fitted.slope) && std::isfinite(fitted.offset);
    const auto along = line.XAt(y);
    double x = sumX / static_cast<double>(n);
    // Tests the fit's own angle, before wrapping, so -90 counts as well.
    if (std::abs(fitted.angle) == 90.0) {
        x = edge_points_.front().x;
    } else if (fittedSlope && fitted.slope != 0.0 && along) {
        // For y = 0.5 x + 3 and Y = 8 this gives (8 - 3) / 0.5 = 10.
        x = (y - fitted.offset) / fitted.slope;
    } else if (!fittedSlope && along) {
        // Without slope and intercept, X comes from c, which the kept points' mean X has set.
        x = *along;
    }
    // The order must follow the Output enum, whose values index this array. Step height has no
    // value outside step mode. With an outlier fraction of 0 all points are counted; otherwise 50
    // points with 4 masked give 46.
    const double values[OutputCount] = {x,
                                        y,
                                        sumZ / static_cast<double>(n),
                                        line.angle,
                                        detection_.IsStepMode() ? sumStep / static_cast<double>(n) : kNoEdge,
                                        static_cast<double>(outlier_fraction_ == 0.0F ? n : keptCount),
                                        fitted.min_error,
                                        fitted.max_error};
    // Only the position and the line's place decide whether there is a result. Step height and the
    // two errors may be NaN without failing the run.
    if (!std::isfinite(values[X]) || !std::isfinite(values[Y]) || !std::isfinite(values[Z]) ||
        !std::isfinite(line.c)) {
        return false;
    }
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        ResultValues::Write(outputs_[key].get(), values[key]);
    }
    line_ = line;
    // The line feature takes the fit's own slope and intercept.
    line_slope_ = fittedSlope ? fitted.slope : kNoEdge;
    line_intercept_ = fittedSlope ? fitted.offset : kNoEdge;
    last_point_ = {values[X], values[Y], values[Z]};
    return true;
}

// The base step runs first, because WriteFeatures copies each output's validity and decision as
// they stand at that moment.
void SurfaceEdge::PostVek() {
    CommonPointCloudTool::PostVek();
    WriteFeatures();
}

void SurfaceEdge::WriteFeatures() {
    const auto point = ResultValues::ActiveFeatureValues(*this, kPointFeature, 3);
    // The last edge found, with this frame's state and decision of X, Y and Z.
    for (std::uint32_t slot = 0; slot < point.size() && slot < 3; ++slot) {
        auto* record = point[slot].Get();
        const auto* output = outputs_[slot].get();
        if (record == nullptr || output == nullptr) {
            continue;
        }
        // The coordinate is written even after a run without an edge; the state written next to it
        // tells whether it holds. The slots are X, Y and Z in the order of last_point_.
        std::get<1>(*record) = last_point_[slot];
        *std::get<0>(*record) = output->GetValid();
        *std::get<2>(*record) = output->IsQualified();
    }
    const auto found = GetOutputFeatures().find(kLineFeature);
    const auto* line =
        found == GetOutputFeatures().end() ? nullptr : dynamic_cast<const LineFeature*>(found->second.get());
    if (line == nullptr || !line->IsActive()) {
        return;
    }
    const auto* angle = outputs_[ZAngle].get();
    const bool good = line_ && angle != nullptr && angle->GetValid() == 0;
    const bool sloped = good && !line_->Upright();
    // False both without a line and for an upright one, so a reader must look at the state of k
    // and b to tell the two apart.
    if (auto* exists = line->GetIsExistK().Get()) {
        *exists = sloped;
    }
    const auto put = [&](const DoubleValueHandle& handle, double value) {
        auto* record = handle.Get();
        if (record == nullptr) {
            return;
        }
        if (!good || !std::isfinite(value)) {
            ResultValues::Invalidate(*record);
            return;
        }
        // The line is not judged: k and b keep their own decision.
        std::get<1>(*record) = value;
        *std::get<0>(*record) = 0;
    };
    // Passing NaN invalidates both records, so k and b of an earlier run don't stay valid.
    if (!good) {
        put(line->GetLineKValue(), kNoEdge);
        put(line->GetLineBValue(), kNoEdge);
        return;
    }
    const double radians = line_->angle * kEdgeRadiansPerDegree;
    // A line without slope is x = b, as the 3-D line tools read it.
    const bool fitted = std::isfinite(line_slope_) && std::isfinite(line_intercept_);
    // The fit's slope is preferred; the tangent of the angle stands in when the fit gave none. An
    // upright line at X = 5 is published as k = 0, b = 5, with the slope marked as not existing.
    put(line->GetLineKValue(), sloped ? (fitted ? line_slope_ : std::tan(radians)) : 0.0);
    // Without a fitted intercept, b is the line equation solved at x = 0: 45 degrees and c =
    // -1.414 give b = 2.
    put(line->GetLineBValue(), sloped ? (fitted ? line_intercept_ : -line_->c / std::cos(radians))
                                      : line_->XAt(0.0).value_or(kNoEdge));
}

bool SurfaceEdge::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch) || !batch) {
        return false;
    }
    const std::string& guid = GetRunTimeGuid();
    // At the last edge found; at the origin before the first.
    CloudToolDrawing::AddMarker(*batch, EdgePoint(last_point_[0], last_point_[1], last_point_[2]),
                                SurfaceOutputDrawing::kToolTarget, guid);
    // Draws one half of the points, kept or rejected, as one set. Points with a coordinate that
    // isn't finite are left out of both.
    const auto pointSet = [&](bool rejected, const CloudToolDrawing::Colour& colour) {
        auto set = batch->AddPrimitive<primitive::Points3DPrimitive>(primitive::Primitive::Points3D, 0);
        if (!set) {
            return;
        }
        set->color = colour;
        set->SetTargetRunTimeGuid(guid);
        for (std::size_t i = 0; i < edge_points_.size(); ++i) {
            const auto& p = edge_points_[i];
            const bool masked = i < outlier_mask_.size() && outlier_mask_[i];
            if (masked == rejected && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
                set->points.push_back(EdgePoint(p.x, p.y, p.z));
            }
        }
    };
    const auto* x = outputs_[X].get();
    // Without outlier rejection the points are shown even if the run gave no result. With it they
    // appear only while X is valid, since the colours tell which points the result rests on.
    if (edge_input_.outlier_fraction == 0.0) {
        pointSet(false, kCyan);
    } else if (x != nullptr && x->GetValid() == 0) {
        pointSet(false, kCyan);
        pointSet(true, kRed);
    }
    // Taken from the output whether it is valid or not, as the arrow and line need a height to be
    // drawn at.
    const double z = outputs_[Z] ? std::get<1>(std::get<0>(outputs_[Z]->Value())) : kNoEdge;
    const auto [x1, y1, x2, y2] = search_arrow_;
    if (const auto arrow =
            SurfaceOutputDrawing::AddLine(*batch, EdgePoint(x1, y1, z), EdgePoint(x2, y2, z), kCyan, 2,
                                          SurfaceOutputDrawing::kToolTarget, guid, false)) {
        arrow->start_arrow_visible = false;
        arrow->end_arrow_visible = true;
        arrow->show_distance = false;
        arrow->arrow_type = 2;
    }
    if (line_) {
        const auto area = CloudToolDrawing::ReadMeasureArea();
        // Across the area's Y extent, held to its X extent; a line along X
        // spans the X extent.
        const auto end = [&](double y) {
            const auto at = line_->XAt(y);
            if (!at) {
                return EdgePoint(y == area.y_from ? area.x_from : area.x_to,
                                 -line_->c / std::cos(line_->angle * kEdgeRadiansPerDegree), z);
            }
            const double k = std::tan(line_->angle * kEdgeRadiansPerDegree);
            // Slides the end along the line to the border: at slope 1, with x_from = 0, a point at
            // X -4, Y -10 moves to X 0, Y -6. An upright line is left out, as its tangent is huge
            // and would throw Y far off.
            if (*at < area.x_from && !line_->Upright()) {
                return EdgePoint(area.x_from, y + k * (area.x_from - *at), z);
            }
            if (*at > area.x_to && !line_->Upright()) {
                return EdgePoint(area.x_to, y + k * (area.x_to - *at), z);
            }
            return EdgePoint(*at, y, z);
        };
        SurfaceOutputDrawing::AddLine(*batch, end(area.y_from), end(area.y_to), CloudToolDrawing::kYellow, 2,
                                      SurfaceOutputDrawing::kToolTarget, guid, false);
    }
    DrawOutputs(*batch, false);
    return true;
}

bool SurfaceEdge::UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePinPrimitiveBatch(batch) || !batch) {
        return false;
    }
    DrawOutputs(*batch, true);
    return true;
}

// Draws the active outputs or, with pinned set, the pinned ones, and skips those without a valid
// value. The guides run along the floor of the measure area and rise from there to the point.
void SurfaceEdge::DrawOutputs(primitive::PrimitiveBatch& batch, bool pinned) const {
    const auto area = CloudToolDrawing::ReadMeasureArea();
    const Point at = EdgePoint(last_point_[0], last_point_[1], last_point_[2]);
    const auto raw = [this](std::uint32_t key) {
        return outputs_[key] ? std::get<1>(std::get<0>(outputs_[key]->Value())) : kNoEdge;
    };
    const float x = static_cast<float>(raw(X)), y = static_cast<float>(raw(Y)),
                z = static_cast<float>(raw(Z));
    const float xmin = static_cast<float>(area.x_from), xmax = static_cast<float>(area.x_to);
    const float ymin = static_cast<float>(area.y_from), ymax = static_cast<float>(area.y_to);
    const float zmin = static_cast<float>(area.z_from);
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        const auto& output = outputs_[key];
        if (!output || !(pinned ? output_pin_[key] : output_active_[key]) || output->GetValid() != 0) {
            continue;
        }
        const std::string& guid = output_guids_[key];
        const bool pin = output_pin_[key];
        const auto guide = [&](const Point& from, const Point& to) {
            SurfaceOutputDrawing::AddLine(batch, from, to, CloudToolDrawing::kYellow, 2,
                                          SurfaceOutputDrawing::kOutputTarget, guid, pin);
        };
        CloudToolDrawing::AddValueText(batch, *output, "X:", at, guid, pin);
        if (key == X) {
            guide({x, ymin, zmin}, {x, ymax, zmin});
            guide({x, y, zmin}, {x, y, z});
        } else if (key == Y) {
            guide({xmin, y, zmin}, {xmax, y, zmin});
            guide({x, y, zmin}, {x, y, z});
        } else if (key == Z) {
            guide({x, y, zmin}, {x, y, z});
        } else if (key == ZAngle && !edge_input_.regions.empty()) {
            const double r = edge_input_.regions.front().angle_ * kEdgeRadiansPerDegree;
            const double a = raw(ZAngle) * kEdgeRadiansPerDegree;
            const auto& [px, py, pz] = last_point_;
            const Point arm1 = EdgePoint(px + 10.0 * std::cos(r), py + 10.0 * std::sin(r), pz);
            const Point arm2 = EdgePoint(px + 10.0 * std::cos(a), py + 10.0 * std::sin(a), pz);
            const bool finite =
                std::all_of(arm1.begin(), arm1.end(), [](float v) { return std::isfinite(v); }) &&
                std::all_of(arm2.begin(), arm2.end(), [](float v) { return std::isfinite(v); }) &&
                std::all_of(at.begin(), at.end(), [](float v) { return std::isfinite(v); });
            // NaN in any arm would give a broken primitive; the value text above is already drawn
            // and stays.
            if (!finite) {
                continue;
            }
            if (auto angle =
                    batch.AddPrimitive<primitive::Angle3DPrimitive>(primitive::Primitive::Angle3D, 0)) {
                angle->color = CloudToolDrawing::kYellow;
                angle->point0 = at;
                angle->point1 = arm1;
                angle->point2 = arm2;
                angle->show_label = false;
                angle->show_point_marker = false;
                angle->SetTarget(static_cast<primitive::Primitive::PrimitiveBindToTarget>(
                    SurfaceOutputDrawing::kOutputTarget));
                angle->SetTargetRunTimeGuid(guid);
                angle->SetPin(pin);
            }
        }
    }
}

}  // namespace Quorvane::tools
