/*
 * Finds one rounded edge in each frame's profile and publishes its edge point, surface angle and
 * freely fitted circle. InitTool builds the parameters, outputs and features, and CacheParamers
 * copies the edited values into the search settings and binds the handles the frame writes
 * through. Vek then runs the search, keeps the result in display_, writes the outputs and, after
 * them, the features, which copy the outputs' flags. DrawResults works from display_ and those
 * flags without searching again.
 */
#include "Quorvane/Tools/profile/RoundCornerTool.h"

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/PrimitiveBatch.h"

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

// Stands for "no value" throughout: WriteOutput turns a non-finite number into valid flag 1, while
// 0 means measured.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr const char* kOutputNames[RoundCornerTool::OutputCount] = {
    "X", "Z", "Angle", "Measure Radius", "Measure Center X", "Measure Center Z"};
constexpr const char* kOutputLabels[RoundCornerTool::OutputCount] = {"X:",      "Z:",       "Angle:",
                                                                     "Radius:", "CenterX:", "CenterZ:"};
// The surface_width key is used again in InitDeviceContextValues, so both places must go on
// sharing this constant.
constexpr RoundEdgeInputs::DefaultKeys kCornerEdgeDefaults{"9EF9909E-047F-4189-8879-91928541A8CA",
                                                           "F3BD8CBA-1C48-4616-AC4E-789816BF454C",
                                                           "E351FE0C-656F-4673-85BB-2388A603EC1D"};
constexpr std::uint32_t kEdgeGroup = 2;

}  // namespace

RoundCornerTool::RoundCornerTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType), search_(std::make_shared<FindRoundCorner>()) {
    SetName("Profile round corner tool");
    SetShowNameIdentify("Profile round corner tool");
    // Vek measures only when it is given exactly one profile, so the combined top and bottom
    // source is turned off.
    AllowDataSource(DataSourceTopAndBottom, false);
}

void RoundCornerTool::InitTool() {
    CommonProfileTool::InitTool();
    const DisplayRange range = DisplayRange::FromSettings();
    auto& inputs = GetInputParameters();
    inputs[1] = edge::MakeList("Reference Type", {"From Left", "From Right"}, reference_type_);
    auto group = edge_inputs_.MakeGroup("Edge", kCornerEdgeDefaults, range);
    // The default region is a square of half the Z range, centred in X and Z. With Z from -10 to
    // 10 and a centre X of 15 the side is 10, X starts at 15 - 5 = 10 and Z at -7.5 + 2.5 = -5,
    // giving X 10..20 and Z -5..5.
    const double zRange = range.z_max - range.z_min;
    group->AddParameter(edge::MakeRegionGroup("Region", range.Centre()[0] - zRange / 4.0,
                                              0.75 * range.z_min + 0.25 * range.z_max, zRange / 2.0, zRange / 2.0,
                                              false),
                        RoundEdgeInputs::kRegionChild);
    inputs[kEdgeGroup] = group;

    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const std::uint64_t tag = index == X ? 1 : (index == Z ? 64 : 0);
        outputs[index] = edge::MakeOutput(kOutputNames[index], index == X, tag, index == Angle);
    }
    // The order matches FeatureIndex, and CacheParamers, WriteFeatures and DrawResults rely on the
    // same indexes 0 and 1.
    const char* featureNames[2] = {"Edge Point", "Center Point"};
    for (std::uint32_t index = 0; index < 2; ++index) {
        auto feature = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
        feature->SetName(featureNames[index]);
        feature->InitFeature();
        GetOutputFeatures()[index] = feature;
    }
}

void RoundCornerTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    reference_type_ = edge::KeyOf(GetInputParameterByIndex(1), reference_type_);
    // Read comes before the dragger code and ApplyTo, which both work from what edge_inputs_ holds
    // afterwards.
    const auto region = edge_inputs_.Read(GetInputParameterByIndex(kEdgeGroup));
    if (edge_inputs_.region_in_use) {
        AddOrUpdateRectDraggerPrimitive(kRegionIndex, region->GetShowName(), edge::ChildOf(region, 0),
                                        edge::ChildOf(region, 1), edge::ChildOf(region, 2),
                                        edge::ChildOf(region, 3));
    }
    // Done whether the region is on or off, so switching it off disables a dragger made earlier.
    if (IsRectDraggerExisted(kRegionIndex)) {
        EnableRectDragger(kRegionIndex, edge_inputs_.region_in_use);
    }
    CacheOutputViews(*this, outputs_, views_);
    auto& param = *search_->param;
    // A key other than 0 or 1 leaves the search direction as it was.
    if (reference_type_ == 0 || reference_type_ == 1) {
        param.from_left = reference_type_ == 0;
    }
    // The settings are changed in place in the object the search already holds, then handed back
    // through its setter.
    edge_inputs_.ApplyTo(param);
    search_->SetRoundCornerParam(search_->param);
    for (std::uint32_t index = 0; index < 2; ++index) {
        const auto found = GetOutputFeatures().find(index);
        const auto point = found == GetOutputFeatures().end()
                               ? nullptr
                               : std::dynamic_pointer_cast<PointFeature>(found->second);
        // Only an active point feature gets bound handles. For a missing or inactive one the view
        // is emptied, so WriteFeatures and the marker drawing pass over it.
        features_[index] = point && point->IsActive()
                               ? FeatureView{point->GetPointXValue(), point->GetPointZValue(), point->GetRunTimeGuid()}
                               : FeatureView{};
    }
}

void RoundCornerTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    edge::FollowCheck(edge::ChildOf(GetInputParameterByIndex(kEdgeGroup), RoundEdgeInputs::kRegionChild));
}

void RoundCornerTool::InitDeviceContextValues() {
    edge::DeviceDefault(kCornerEdgeDefaults.surface_width, 5.0F);
}

// Gives the search the region as it stands after the base class step. With the region off, or
// without a dragger, cached_region_ keeps its last rectangle and region_enabled alone tells the
// search whether to cut.
void RoundCornerTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    if (edge_inputs_.region_in_use && IsRectDraggerExisted(kRegionIndex)) {
        cached_region_ = GetRectDraggerValidRect(kRegionIndex);
    }
    search_->region = cached_region_;
    search_->region_enabled = edge_inputs_.region_in_use;
}

// Changes the flags and leaves the numbers: after a frame without a profile an X of 9.0 still
// reads 9.0, but as not measured.
void RoundCornerTool::MarkOutputsInvalid() {
    for (const auto& output : outputs_) {
        edge::MarkInvalid(output);
    }
}

// Each output is judged by its own value, so a missing circle fit marks the three Measure outputs
// and leaves X, Z and Angle valid.
void RoundCornerTool::WriteOutput(std::uint32_t index, double value) {
    edge::Write(outputs_[index], value, std::isfinite(value) ? 0 : 1);
}

// Must run after the outputs are written, because each feature coordinate copies the valid and
// qualified flags of its output. The numbers come from display_.
void RoundCornerTool::WriteFeatures() {
    const std::array<std::array<double, 2>, 2> values = {{{display_.edge_x, display_.edge_z},
                                                          {display_.measure_center_x, display_.measure_center_z}}};
    // The output behind each feature axis: feature 0 follows X and Z, feature 1 MeasureCenterX and
    // MeasureCenterZ. The rows must stay in step with the values above.
    const std::array<std::array<std::uint32_t, 2>, 2> sources = {{{X, Z}, {MeasureCenterX, MeasureCenterZ}}};
    for (std::uint32_t index = 0; index < 2; ++index) {
        const DoubleValueHandle* views[2] = {&features_[index].x, &features_[index].z};
        for (std::uint32_t axis = 0; axis < 2; ++axis) {
            if (auto* record = views[axis]->Get()) {
                const auto& source = outputs_[sources[index][axis]];
                std::get<1>(*record) = values[index][axis];
                *std::get<0>(*record) = edge::ValidOf(source);
                *std::get<2>(*record) = edge::QualifiedOf(source);
            }
        }
    }
}

std::int32_t RoundCornerTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    // The base class runs before the region is read, since its status tells whether anchoring
    // failed and the rectangle read below should be the one for this frame.
    std::int32_t status = CommonProfileTool::Vek(top, bottom);
    // The cut follows the region switch every frame, anchored when anchoring is in use.
    if (edge_inputs_.region_in_use && IsRectDraggerExisted(kRegionIndex)) {
        cached_region_ = GetRectDraggerValidRect(kRegionIndex);
    }
    search_->region = cached_region_;
    search_->region_enabled = edge_inputs_.region_in_use;

    // Needs anchoring that did not fail and exactly one non-null profile. The grid test comes
    // after it because it dereferences that profile.
    const bool measurable = status != kStatusAnchoringFailed && profiles.size() == 1 && profiles.front();
    if (measurable && !IsUniformGrid(*profiles.front())) {
        status = kStatusNotUniform;
    }
    // A profile off the grid leaves measurable true, hence the second test. This path does not
    // touch display_, so outputs and features keep the last numbers and only their flags change.
    if (!measurable || status == kStatusNotUniform) {
        MarkOutputsInvalid();
        WriteFeatures();
        for (const auto& feature : features_) {
            edge::MarkInvalid(feature.x);
            edge::MarkInvalid(feature.z);
        }
        return status;
    }
    auto result = std::make_shared<FindRoundCorner::RoundCornerResult>();
    // A free fit that does not run leaves these as "no value".
    result->measure_center_x = result->measure_center_z = result->measure_radius = kNaN;
    if (search_->compute(*profiles.front(), result)) {
        const auto& r = *result;
        // Filled by position, so the values must follow the declaration order of DisplayCopy. All
        // members are doubles, and a swapped pair would still compile.
        display_ = {r.center_x,    r.center_z,    r.line_start_x, r.line_start_z, r.line_end_x,    r.line_end_z,
                    r.arc_start_x, r.arc_start_z, r.arc_end_x,    r.arc_end_z,    r.k,             r.b,
                    r.edge_x,      r.edge_z,      r.measure_radius, r.measure_center_x, r.measure_center_z};
        WriteOutput(X, r.edge_x);
        WriteOutput(Z, r.edge_z);
        // Taken from the slope, so a slope of 1 gives 45 degrees and the result stays within -90
        // to 90 for both search directions.
        WriteOutput(Angle, std::atan(r.k) * kDegreesPerRadian);
        WriteOutput(MeasureRadius, r.measure_radius);
        WriteOutput(MeasureCenterX, r.measure_center_x);
        WriteOutput(MeasureCenterZ, r.measure_center_z);
    } else {
        // A profile that was searched without finding a corner clears the numbers as well, unlike
        // the early return above. Features then receive NaN too, and the returned status does not
        // change.
        display_ = DisplayCopy{};
        for (std::uint32_t index = 0; index < OutputCount; ++index) {
            edge::Write(outputs_[index], kNaN, 1);
        }
    }
    WriteFeatures();
    return status;
}

// Draws the fitted surface line and the search circle with ticks at the ends of the line and of
// the arc. The circle's radius is edge input 4, the set value, not the measured radius.
void RoundCornerTool::DrawCornerFigure(BoundDrawing& drawing, const DisplayRange& range) const {
    const auto& d = display_;
    drawing.Line({d.line_start_x, d.line_start_z}, {d.line_end_x, d.line_end_z}, kGeometryCyan);
    drawing.Circle({d.center_x, d.center_z}, static_cast<float>(edge_inputs_.values[4]), 400, kGeometryCyan);
    const primitive::Point2d normal = NormalOf(d.k);
    drawing.Ticks({d.line_start_x, d.line_start_z}, normal, kGeometryCyan);
    drawing.Ticks({d.line_end_x, d.line_end_z}, normal, kGeometryCyan);
    // Arc end minus centre is the direction of the radius there, so the tick crosses the arc at a
    // right angle.
    drawing.Ticks({d.arc_start_x, d.arc_start_z}, {d.arc_start_x - d.center_x, d.arc_start_z - d.center_z},
                  kGeometryCyan);
    drawing.Ticks({d.arc_end_x, d.arc_end_z}, {d.arc_end_x - d.center_x, d.arc_end_z - d.center_z}, kGeometryCyan);
    (void)range;
}

// Serves both batches: the pinned one takes the outputs with their pin set, the other the active
// ones. An output can be in both.
void RoundCornerTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    const auto& d = display_;
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const OutputView& view = views_[index];
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        BoundDrawing drawing(batch, view.guid, view.pin);
        const std::uint8_t valid = edge::ValidOf(outputs_[index]);
        const std::int32_t quality = Qualitifiled(valid, edge::QualifiedOf(outputs_[index]));
        const double value = edge::ValueOf(outputs_[index]);
        // Gates the figures but not the value texts, so an output that was not measured still
        // shows its label with its quality.
        const bool measured = valid == 0;
        const primitive::Point2d edgePoint{d.edge_x, d.edge_z};
        const primitive::Point2d freeCentre{d.measure_center_x, d.measure_center_z};
        switch (index) {
            case X:
            case Z:
                drawing.ValueText(kOutputLabels[index], value, quality, edgePoint, false, range);
                if (measured) {
                    DrawCornerFigure(drawing, range);
                    if (index == X) {
                        drawing.Line({d.edge_x, range.z_min}, {d.edge_x, range.z_max}, kResultYellow);
                    } else {
                        drawing.Line({range.x_min, d.edge_z}, {range.x_max, d.edge_z}, kResultYellow);
                    }
                    drawing.Marker(edgePoint, kResultYellow);
                }
                break;
            case Angle:
                drawing.ValueText(kOutputLabels[index], value, quality, edgePoint, true, range);
                if (measured) {
                    DrawCornerFigure(drawing, range);
                    drawing.Line({range.x_min, d.line_start_z}, {range.x_max, d.line_start_z}, kGeometryCyan);
                    drawing.SlopeLine({d.line_start_x, d.line_start_z}, d.k, range, kGeometryCyan, false);
                    const double degrees = std::atan(d.k) * kDegreesPerRadian;
                    // Both arcs span the same angle on opposite sides of the line's start. For a
                    // surface at 5 degrees the arc runs from 0 to 5 when searching from the left
                    // and from 180 to 185 from the right.
                    if (reference_type_ == 0) {
                        drawing.Arc({d.line_start_x, d.line_start_z}, 50.0, 0.0, degrees, kResultYellow);
                    } else {
                        drawing.Arc({d.line_start_x, d.line_start_z}, 50.0, 180.0, degrees + 180.0, kResultYellow);
                    }
                }
                break;
            case MeasureRadius:
                drawing.ValueText(kOutputLabels[index], value, quality, edgePoint, true, range);
                break;
            default:
                if (measured) {
                    if (index == MeasureCenterX) {
                        drawing.Line({range.x_min, d.measure_center_z}, {range.x_max, d.measure_center_z},
                                     kResultYellow);
                    } else {
                        drawing.Line({d.measure_center_x, range.z_min}, {d.measure_center_x, range.z_max},
                                     kResultYellow);
                    }
                    drawing.Marker(freeCentre, kResultYellow);
                }
                drawing.ValueText(kOutputLabels[index], value, quality, freeCentre, false, range);
                break;
        }
    }
    // Feature markers belong to the normal batch only.
    if (pinned) {
        return;
    }
    // The shared features' markers, with the outputs.
    const std::array<primitive::Point2d, 2> points = {
        {{display_.edge_x, display_.edge_z}, {display_.measure_center_x, display_.measure_center_z}}};
    for (std::uint32_t index = 0; index < 2; ++index) {
        // An unbound handle means an inactive feature. The NaN test is made per point, since the
        // edge point can exist while the circle centre has no value.
        if (features_[index].x.IsBound() && !std::isnan(points[index][0])) {
            BoundDrawing drawing(batch, features_[index].guid, false, 1);
            drawing.Marker(points[index], kFeatureWhite);
        }
    }
}

}  // namespace Quorvane::tools
