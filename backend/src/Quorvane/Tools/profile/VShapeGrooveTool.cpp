/*
 * Finds one V-groove in a profile and publishes its chosen point, width and depth as outputs, plus
 * a point feature and drawings. InitTool builds the parameters, CacheParamers copies them into
 * members and into the shared detector, and Vek runs the detector for each frame. Drawing works
 * from the result values that the last Vek left, while the validity of a value lives in its
 * output. The feature is copied from the X and Z outputs, so these have to be written first.
 */
#include "Quorvane/Tools/profile/VShapeGrooveTool.h"

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/PrimitiveBatch.h"

#include <cmath>

namespace Quorvane::tools {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint32_t kRegionDragger = 1;
constexpr const char* kOutputNames[VShapeGrooveTool::OutputCount] = {"X", "Z", "Width", "Depth"};
// These texts appear beside the drawn values; the outputs themselves take their names from
// kOutputNames. Both arrays follow the order of the Output enum.
constexpr const char* kLabels[VShapeGrooveTool::OutputCount] = {"X:", "Z:", "Width:", "Height:"};
constexpr float kTickPixels = 30.0F;

// Builds a fresh "Index" parameter with the range 0 to 100. InitTool and UpdateParams both use it,
// so the two cannot drift apart.
std::shared_ptr<parameter::Int32ValueParameter> MakeGrooveIndex(int value, bool active) {
    auto index = MakeNamedParameter<parameter::Int32ValueParameter>("Index");
    std::get<0>(index->Value()) = value;
    std::get<1>(index->Value()) = parameter::ValueRange<int>{true, 0, 100, false};
    index->SetActive(active);
    return index;
}

bool FinitePoint(const primitive::Point2d& p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]);
}

}  // namespace

VShapeGrooveTool::VShapeGrooveTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType), detector_(std::make_shared<DetectVGroove>()) {
    SetName("Profile vshape groove tool");
    SetShowNameIdentify("Profile vshape groove tool");
    AllowDataSource(DataSourceTopAndBottom, false);
    // The array has no initializer of its own, and the drawing code takes NaN to mean that nothing
    // has been measured.
    result_values_.fill(kNaN);
}

bool VShapeGrooveTool::ConvertFromJsonValue(const Json::Value& value) {
    // The check comes before the base class reads anything, so a refused value leaves this tool as
    // it was.
    if (!StoredRegionGroupIsWhole(value, RegionInput)) {
        return false;
    }
    return CommonProfileTool::ConvertFromJsonValue(value);
}

void VShapeGrooveTool::InitTool() {
    CommonProfileTool::InitTool();
    const DisplayRange range = DisplayRange::FromSettings();
    const double zSpan = range.z_max - range.z_min;
    auto& inputs = GetInputParameters();
    const auto append = [&inputs](const std::shared_ptr<parameter::Parameter>& parameter) {
        // The key is the current number of inputs, so the order of the append calls below must
        // match the Input enum. The base class is expected to have put one input at 0, which makes
        // the region 1.
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    // The default region is centred in the display and half the z span on each side. For z from
    // -10 to 10 the span is 20, so the rectangle starts 5 left of the centre at z = -5 and
    // measures 10 by 10.
    append(edge::MakeRegionGroup("Region", range.Centre()[0] - zSpan / 4.0,
                                 0.75 * range.z_min + 0.25 * range.z_max, zSpan / 2.0, zSpan / 2.0, false));
    auto location = MakeNamedParameter<parameter::GroupParameter>("VShape Groove Location");
    location->SetCheckable(false);
    location->SetChecked(false);
    location->SetCollapsed(false);
    // The child positions 0, 1 and 2 are fixed: CacheParamers reads the children by them and
    // UpdateParams replaces the one at 1.
    location->AddParameter(
        edge::MakeList("Select Type", {"MaxDepth", "Index Left", "Index Right"}, selection_type_), 0);
    // Inactive at first, because the initial selection takes the deepest groove and needs no
    // index.
    location->AddParameter(MakeGrooveIndex(selection_index_, false), 1);
    location->AddParameter(
        edge::MakeList("Location Point", {"BottomCorner", "LeftCorner", "RightCorner"}, location_point_), 2);
    append(location);
    auto minDepth = edge::MakeFloat("Min Depth", 0.0F, "mm");
    edge::SetFloatRange(*minDepth, 0.0F, static_cast<float>(zSpan));
    append(minDepth);
    append(edge::MakeFloat("Min Width", 0.0F, "mm"));
    // A maximum width of 0 means no upper limit.
    append(edge::MakeFloat("Max Width", 0.0F, "mm"));

    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const std::uint64_t tag = index == X ? 1 : (index == Z ? 64 : 0);
        outputs[index] = edge::MakeOutput(kOutputNames[index], index == X, tag, false);
    }
    auto feature = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
    feature->SetName("Point");
    feature->InitFeature();
    GetOutputFeatures()[0] = feature;
}

void VShapeGrooveTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(RegionInput));
    if (const auto location =
            std::dynamic_pointer_cast<parameter::GroupParameter>(GetInputParameterByIndex(LocationInput))) {
        // The index parameter is replaced, not changed, so a pointer to the old one goes stale.
        // Its value and active state come from the cached members; an edit has to pass through
        // CacheParamers first, or the old number would be put back.
        location->RemoveParameter(1);
        location->AddParameter(MakeGrooveIndex(selection_index_, selection_type_ != 0), 1);
    }
}

void VShapeGrooveTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    const auto region =
        std::dynamic_pointer_cast<parameter::GroupParameter>(GetInputParameterByIndex(RegionInput));
    region_enabled_ = edge::IsSwitchedOn(region);
    if (region_enabled_ && HasRegionChildren(region)) {
        AddOrUpdateRectDraggerPrimitive(kRegionDragger, region->GetShowName(), region->GetParameter(0),
                                        region->GetParameter(1), region->GetParameter(2),
                                        region->GetParameter(3));
    }
    // A dragger made earlier outlives switching the region off and is merely disabled then. The
    // existence test also covers a region that was not enabled so far and has no dragger yet.
    if (IsRectDraggerExisted(kRegionDragger)) {
        EnableRectDragger(kRegionDragger, region_enabled_);
    }
    const auto location = GetInputParameterByIndex(LocationInput);
    // The present value is passed along as the fallback for a parameter that cannot be read; the
    // limits below do the same.
    selection_type_ = edge::KeyOf(edge::ChildOf(location, 0), selection_type_);
    if (const auto index =
            std::dynamic_pointer_cast<parameter::Int32ValueParameter>(edge::ChildOf(location, 1))) {
        selection_index_ = index->GetInt32Value();
    }
    location_point_ = edge::KeyOf(edge::ChildOf(location, 2), location_point_);
    // This relies on the three limit inputs being consecutive in the enum and in the order of
    // limit_values_: depth, minimum width, maximum width.
    for (std::uint32_t limit = 0; limit < limit_values_.size(); ++limit) {
        limit_values_[limit] =
            edge::FloatOf(GetInputParameterByIndex(MinDepthInput + limit), limit_values_[limit]);
    }
    detector_->max_width_ = limit_values_[2];
    detector_->min_width_ = limit_values_[1];
    detector_->min_depth_ = limit_values_[0];
    detector_->select_type_ = selection_type_;
    detector_->select_index_ = selection_index_;

    any_output_active_ = CacheOutputViews(*this, outputs_, views_);
    feature_ = PointFeatureViewOf(*this);
}

bool VShapeGrooveTool::RefreshWindow() {
    // Without its dragger the region keeps the rectangle it last had.
    if (region_enabled_ && IsRectDraggerExisted(kRegionDragger)) {
        region_rect_ = GetRectDraggerValidRect(kRegionDragger);
    }
    const auto& [x, z, width, height] = region_rect_;
    // The bounds are copied even when the region is off; use_roi_ is what tells the detector
    // whether to apply them.
    detector_->use_roi_ = region_enabled_;
    detector_->z_min_ = z;
    detector_->z_max_ = z + height;
    detector_->x_min_ = x;
    detector_->x_max_ = x + width;
    return true;
}

void VShapeGrooveTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    RefreshWindow();
}

void VShapeGrooveTool::NoGroove() {
    for (const auto& output : outputs_) {
        // Validity 0 marks a good value and 1 a bad one, here and in the rest of the tool.
        edge::Write(output, kNaN, 1);
    }
    result_values_.fill(kNaN);
}

// Copies value, validity and qualification of the X and Z outputs into the feature, so it has to
// run after each change to those outputs. An axis whose record is absent is skipped.
void VShapeGrooveTool::WriteFeature() {
    const DoubleValueHandle* targets[2] = {&feature_.x, &feature_.z};
    for (std::uint32_t axis = 0; axis < 2; ++axis) {
        if (auto* record = targets[axis]->Get()) {
            const auto& source = outputs_[axis == 0 ? X : Z];
            std::get<1>(*record) = edge::ValueOf(source);
            *std::get<0>(*record) = edge::ValidOf(source);
            *std::get<2>(*record) = edge::QualifiedOf(source);
        }
    }
}

bool VShapeGrooveTool::Measure(const scan::ProfileData& profile, DetectVGroove::VGrooveResult& groove) const {
    const DetectVGroove& detector = *detector_;
    // A maximum of 0 skips this test. Otherwise it must exceed the minimum: 5 with 5 is refused, 5
    // with 3 goes on. The negated comparison also turns away a NaN.
    if (detector.max_width_ != 0.0 &&
        (detector.max_width_ < 0.0 || !(detector.max_width_ > detector.min_width_))) {
        return false;  // limits that no groove can meet
    }
    std::vector<double> filled;
    int first = -1;
    int last = -1;
    // Yields heights with the gaps filled, and the index range first to last that the later steps
    // work on.
    if (!detector.LinearInterpolation(profile, filled, first, last)) {
        return false;
    }
    const auto integral = DetectVGroove::MakeIntegralData(filled, first, last, profile.resolution);
    if (last - first < detector.min_points_) {
        return false;
    }
    std::vector<std::int32_t> changePoints;
    // The change points found here split the profile into pieces, from which FindVGroove picks the
    // groove. This step gets the profile's own heights beside the integral data, which was built
    // from the filled ones.
    detector.pelt(integral, changePoints, profile.profile_data_z32);
    groove = DetectVGroove::VGrooveResult{};
    return detector.FindVGroove(integral, groove, profile, filled, changePoints);
}

std::int32_t VShapeGrooveTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    // No value of an earlier frame stays good when this one cannot be measured.
    const auto fail = [this](std::int32_t code) {
        NoGroove();
        WriteFeature();
        return code;
    };
    if (status == kStatusAnchoringFailed) {
        // The groove stays where it was, none of its values as this frame's.
        edge::MarkAllInvalid(outputs_);
        WriteFeature();
        return status;
    }
    if (profiles.size() != 1 || !profiles.front()) {
        // A frame without a usable profile or without a groove returns the base class's status,
        // not a code of its own. What tells the two apart from a good frame is the validity of the
        // outputs.
        return fail(status);
    }
    const scan::ProfileData& profile = *profiles.front();
    if (!IsUniformGrid(profile)) {
        return fail(kStatusNotUniform);
    }
    DetectVGroove::VGrooveResult groove;
    // The rectangle is read again after the base class's Vek, so the detector works with the
    // dragger as it stands for this frame.
    if (!RefreshWindow() || !Measure(profile, groove)) {
        return fail(status);
    }
    // The right corner is the starting choice and stays for any location other than 0 (bottom) or
    // 1 (left corner).
    double chosenX = groove.right_x;
    double chosenZ = groove.right_z;
    if (location_point_ == 0) {
        chosenX = groove.bottom_x, chosenZ = groove.bottom_z;
    } else if (location_point_ == 1) {
        chosenX = groove.left_x, chosenZ = groove.left_z;
    }
    // The order must match the ResultValue enum, through which the drawing code reads this array.
    result_values_ = {chosenX,         chosenZ,         groove.width,   groove.depth,
                      groove.left_x,   groove.left_z,   groove.right_x, groove.right_z,
                      groove.bottom_x, groove.bottom_z, groove.foot_x,  groove.foot_z};
    const double values[OutputCount] = {chosenX, chosenZ, groove.width, groove.depth};
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        // Each output is judged by itself, so one value that is not finite does not invalidate the
        // others.
        edge::Write(outputs_[index], values[index], std::isfinite(values[index]) ? 0 : 1);
    }
    WriteFeature();
    return status;
}

// Draws one output's geometry, with the groove's two sides beneath it. DrawOutputs calls it after
// checking that all result values are finite, so no coordinate is tested here.
void VShapeGrooveTool::DrawSection(std::uint32_t index, BoundDrawing& drawing,
                                   const DisplayRange& range) const {
    const auto& r = result_values_;
    const primitive::Point2d chosen{r[ChosenX], r[ChosenZ]};
    const primitive::Point2d left{r[LeftX], r[LeftZ]};
    const primitive::Point2d right{r[RightX], r[RightZ]};
    const primitive::Point2d bottom{r[BottomX], r[BottomZ]};
    const primitive::Point2d foot{r[FootX], r[FootZ]};
    drawing.Line(bottom, left, kGeometryCyan);
    drawing.Line(bottom, right, kGeometryCyan);
    // Ticks square to the measured line, (1, (xb - xa) / (za - zb)) as it stands; a level
    // line gets upright ticks, never an infinite slope.
    const auto dimension = [&drawing](const primitive::Point2d& a, const primitive::Point2d& b) {
        const double dz = a[1] - b[1];
        // For a groove with a level surface the corners have equal z, so the width gets upright
        // ticks. Its depth line runs straight down, where b[0] - a[0] is 0 and the ticks become
        // (1, 0), level.
        const primitive::Point2d across =
            std::fabs(dz) >= 1e-6 ? primitive::Point2d{1.0, (b[0] - a[0]) / dz} : primitive::Point2d{0.0, 1.0};
        drawing.Ticks(b, across, kResultYellow, kTickPixels);
        drawing.Ticks(a, across, kResultYellow, kTickPixels);
        // The line starts at its lower end; with equal heights it starts at a.
        if (b[1] < a[1]) {
            drawing.Line(b, a, kResultYellow, true, true);
        } else {
            drawing.Line(a, b, kResultYellow, true, true);
        }
    };
    switch (index) {
        case X:
            drawing.Line({chosen[0], range.z_min}, {chosen[0], range.z_max}, kResultYellow);
            drawing.Marker(chosen, kResultYellow);
            break;
        case Z:
            drawing.Line({range.x_min, chosen[1]}, {range.x_max, chosen[1]}, kResultYellow);
            drawing.Marker(chosen, kResultYellow);
            break;
        case Width:
            drawing.Marker(left, kResultYellow);
            drawing.Marker(right, kResultYellow);
            dimension(left, right);
            break;
        // Depth: from the foot on the corner line down to the bottom.
        default:
            drawing.Marker(bottom, kResultYellow);
            drawing.Marker(foot, kResultYellow);
            dimension(foot, bottom);
            break;
    }
}

void VShapeGrooveTool::DrawOutputs(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    const auto& r = result_values_;
    // A single value that is not finite suppresses the geometry of all outputs, since each section
    // draws the whole groove.
    bool measured = true;
    for (double value : r) {
        measured = measured && std::isfinite(value);
    }
    // Text anchors in output order. Width and depth take the middle of their measured line, moved
    // 0.1 to the left.
    const primitive::Point2d besides[OutputCount] = {
        {r[ChosenX], r[ChosenZ]},
        {r[ChosenX], r[ChosenZ]},
        {(r[LeftX] + r[RightX]) / 2.0 - 0.1, (r[LeftZ] + r[RightZ]) / 2.0},
        {(r[BottomX] + r[FootX]) / 2.0 - 0.1, (r[BottomZ] + r[FootZ]) / 2.0}};
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const OutputView& view = views_[index];
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        BoundDrawing drawing(batch, view.guid, view.pin);
        const std::uint8_t valid = edge::ValidOf(outputs_[index]);
        const bool drawn = valid == 0 && measured;
        if (drawn) {
            DrawSection(index, drawing, range);
        }
        const std::int32_t quality = Qualitifiled(valid, edge::QualifiedOf(outputs_[index]));
        // The text is written even when the geometry is not. The anchor may then be NaN, which is
        // why !drawn is passed along with it.
        drawing.ValueText(kLabels[index], edge::ValueOf(outputs_[index]), quality, besides[index], !drawn,
                          range);
    }
}

bool VShapeGrooveTool::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonProfileTool::UpdatePrimitiveBatch(batch)) {
        return false;
    }
    DrawOutputs(*batch, false);
    const primitive::Point2d chosen{result_values_[ChosenX], result_values_[ChosenZ]};
    // The marker depends on a bound feature and finite coordinates, not on validity, so it stays
    // at the last groove after a failed anchoring and disappears after NoGroove.
    if (feature_.x.IsBound() && FinitePoint(chosen)) {
        BoundDrawing drawing(*batch, feature_.guid, false, 1);
        drawing.Marker(chosen, kFeatureWhite);
    }
    return true;
}

bool VShapeGrooveTool::UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonProfileTool::UpdatePinPrimitiveBatch(batch)) {
        return false;
    }
    DrawOutputs(*batch, true);
    return true;
}

}  // namespace Quorvane::tools
