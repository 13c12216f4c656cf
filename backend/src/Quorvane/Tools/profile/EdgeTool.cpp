/*
 * Searches a single uniformly sampled profile for one height step and publishes its centre and
 * height as outputs and as a point feature. InitTool builds the parameters; CacheParamers copies
 * them into settings_ and binds the output handles, so an edit counts only after it has run. Vek
 * searches a frame and stores the outcome in kept_, which DrawResults later reads without
 * searching again. The state beside each output value, 0 for measured and 1 for no value, decides
 * which geometry is drawn with it.
 */
#include "Quorvane/Tools/profile/EdgeTool.h"

#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "Quorvane/records/ProfileData.h"

#include <cmath>

namespace Quorvane::tools {
namespace {

// NaN compares unequal to everything, itself included, so code that looks for this mark has to use
// std::isfinite rather than ==.
constexpr double kEdgeNone = std::numeric_limits<double>::quiet_NaN();
constexpr const char* kEdgeOutputNames[EdgeTool::OutputCount] = {"X", "Z", "Step Height"};
constexpr const char* kEdgeLabels[EdgeTool::OutputCount] = {"X:", "Z:", "Height:"};

}  // namespace

EdgeTool::EdgeTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Profile edge tool");
    SetShowNameIdentify("Profile edge tool");
    AllowDataSource(DataSourceTopAndBottom, false);
    StepSearchInputs::NewToolSettings(settings_);
    // Until a first edge is found the centre is NaN, so DrawResults puts the labels at the range
    // centre and draws no geometry.
    kept_.center_x = kept_.center_z = kept_.step_height = kEdgeNone;
}

void EdgeTool::InitTool() {
    CommonProfileTool::InitTool();
    const DisplayRange range = DisplayRange::FromSettings();
    auto& inputs = GetInputParameters();
    // The key is the map's size before the insertion, so the order of the append calls fixes each
    // index. The Input enum starts at 1: with one entry already present, the region lands on 1,
    // the selection on 2 and the direction on 3. Moving a call without changing the enum makes
    // CacheParamers read the wrong parameter.
    const auto append = [&inputs](const std::shared_ptr<parameter::Parameter>& parameter) {
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    append(MeasuringRegion::MakeGroup(range, false));
    auto selection = MakeNamedParameter<parameter::Int32ListOneActiveValueParameter>("Selection Type");
    selection->AddListValue(0, "Best", " Best");
    selection->AddListValue(1, "First", " First");
    selection->AddListValue(2, "Last", " Last");
    selection->ActiveListItemByKey(selection_);
    append(selection);
    // The keys, not the list positions, carry the meaning: Falling is shown first but has key 1,
    // in step with direction_.
    auto direction = MakeNamedParameter<parameter::Int32ListOneActiveValueParameter>("Step Direction");
    direction->AddListValue(1, "Falling", "Falling");
    direction->AddListValue(0, "Rising", "Rising");
    direction->AddListValue(2, "Rising or Falling", "Rising or Falling");
    direction->ActiveListItemByKey(direction_);
    append(direction);
    StepSearchInputs::Append(append, range);

    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        // X gets tag 1 and Z tag 64; the step height is left without a SetTag call. Only X starts
        // active, so the other two stay undrawn in the unpinned pass until they are switched on.
        const std::uint64_t tag = index == X ? 1 : (index == Z ? 64 : 0);
        auto output = ParameterUtility::MakeOutputParameter(kEdgeOutputNames[index]);
        auto value = ParameterUtility::GetOutputValueParameter(output);
        value->SetActive(index == X);
        value->SetValid(0);
        if (tag != 0) {
            value->SetTag(tag);
        }
        outputs[index] = output;
    }
    auto point = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
    point->SetName("Edge Center Point");
    point->InitFeature();
    // Slot 0 is the index that CacheParamers binds center_point_ to.
    GetOutputFeatures()[0] = point;
}

void EdgeTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    // Folds the region group and switches its children off when it is unchecked.
    edge::FollowCheck(GetInputParameterByIndex(RegionInput));
    step_inputs_.Follow(*this);
}

void EdgeTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    region_.Cache(*this, GetInputParameterByIndex(RegionInput));
    const int selection = edge::KeyOf(GetInputParameterByIndex(SelectionInput), selection_);
    const int direction = edge::KeyOf(GetInputParameterByIndex(DirectionInput), direction_);
    // A key outside 0 to 2 is ignored and the earlier choice stays: with selection_ at 1, a key of
    // 5 leaves it at 1.
    selection_ = selection >= 0 && selection <= 2 ? selection : selection_;
    direction_ = direction >= 0 && direction <= 2 ? direction : direction_;
    step_inputs_.Read(*this, settings_);
    settings_.selection = selection_;
    // The search settings count directions from 1, so rising 0 becomes 1, falling 1 becomes 2 and
    // either 2 becomes 3. The selection is passed on unshifted.
    settings_.direction = direction_ + 1;

    CacheOutputViews(*this, outputs_, views_);
    // With no outputs Vek skips the search, its result stays NaN and the frame ends in Fail.
    outputs_ready_ = !GetOutputParameters().empty();
    center_point_ = BoundPointFeature::Of(*this, 0);
}

void EdgeTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    StepSearchInputs::HandRegion(*this, region_, settings_);
}

// Puts the outputs, the kept edge and the feature into the no-value state together. The left and
// right points in kept_ keep their old numbers, but DrawResults does not draw them while the
// centre is NaN.
void EdgeTool::Fail() {
    for (const auto& output : outputs_) {
        edge::Write(output, kEdgeNone, 1);
    }
    kept_.center_x = kept_.center_z = kept_.step_height = kEdgeNone;
    center_point_.Invalidate();
}

std::int32_t EdgeTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    // This status is what the caller gets back on every road except the non-uniform one, which
    // replaces it.
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    // The region is handed over again in each frame with valid anchoring, after the base class has
    // run, so the search below does not rely only on what PostConfluenceProcess set.
    if (region_.enabled && IsAnchoringValid()) {
        StepSearchInputs::HandRegion(*this, region_, settings_);
    }
    if (status == kStatusAnchoringFailed) {
        // The edge stays where it was, but neither the outputs nor the
        // feature offer it as this frame's.
        edge::MarkAllInvalid(outputs_);
        center_point_.Write(kept_.center_x, kept_.center_z, outputs_[X], outputs_[Z]);
        return status;
    }
    // Every other no-result road leaves the outputs and the feature without
    // value, so no later tool takes an old edge for this frame's.
    if (profiles.size() != 1 || !profiles.front()) {
        Fail();
        return status;
    }
    const scan::ProfileData& profile = *profiles.front();
    // Both the profile's own flag and the check of its grid must agree before the search runs.
    if (!profile.uniform_sampling || !IsUniformGrid(profile)) {
        Fail();
        return kStatusNotUniform;
    }
    // Starting from kept_ carries over the fields the search may leave alone, while the three NaN
    // fields make a search that finds nothing recognisable: an old centre can't pass for a new
    // one.
    ToolEdge::edge_result result = kept_;
    result.center_x = result.center_z = result.step_height = kEdgeNone;
    if (outputs_ready_) {
        ToolEdge::compute_edge(profile, settings_, result);
    }
    // One non-finite field rejects the whole edge, so a centre is never published without its
    // height. The status stays that of the base class; the missing edge shows in the output
    // states.
    if (!std::isfinite(result.center_x) || !std::isfinite(result.center_z) ||
        !std::isfinite(result.step_height)) {
        // The feature follows the outputs: no value, with their state and decision.
        Fail();
        center_point_.Write(kept_.center_x, kept_.center_z, outputs_[X], outputs_[Z]);
        return status;
    }
    // Reached only with three finite numbers, so a finite centre in kept_ means that a complete
    // edge was once found and not cleared since.
    kept_ = result;
    edge::Write(outputs_[X], result.center_x, 0);
    edge::Write(outputs_[Z], result.center_z, 0);
    edge::Write(outputs_[StepHeight], result.step_height, 0);
    center_point_.Write(result.center_x, result.center_z, outputs_[X], outputs_[Z]);
    return status;
}

void EdgeTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    const primitive::Point2d centre{kept_.center_x, kept_.center_z};
    const bool centreKnown = std::isfinite(kept_.center_x) && std::isfinite(kept_.center_z);
    const primitive::Point2d left{kept_.left_x, kept_.left_z};
    const primitive::Point2d right{kept_.right_x, kept_.right_z};
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const OutputView& view = views_[index];
        // The pinned pass draws the pinned outputs, active or not; the other pass draws the active
        // ones.
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        BoundDrawing drawing(batch, view.guid, view.pin);
        // State, decision and value are read through the handles at drawing time, whereas the
        // flags and guid come from the copies in views_.
        const std::uint8_t valid = edge::ValidOf(outputs_[index]);
        const std::int32_t quality = Qualitifiled(valid, edge::QualifiedOf(outputs_[index]));
        drawing.ValueText(kEdgeLabels[index], edge::ValueOf(outputs_[index]), quality, centre, !centreKnown,
                          range);
        // The label above appears even without a value, but geometry needs state 0. After an
        // anchoring failure the kept centre can still be finite, and the state is what holds the
        // lines back.
        if (valid != 0 || !centreKnown) {
            continue;
        }
        if (index == X) {
            drawing.Line({centre[0], range.z_min}, {centre[0], range.z_max}, kResultYellow);
            drawing.Marker(centre, kResultYellow);
        } else if (index == Z) {
            drawing.Line({range.x_min, centre[1]}, {range.x_max, centre[1]}, kResultYellow);
            drawing.Marker(centre, kResultYellow);
        } else {
            drawing.Marker(left, kResultYellow);
            drawing.Marker(right, kResultYellow);
            // With left (2, 1), right (4, 5) and centre x 3, this gives level lines from x 2 to 4
            // at z 1 and z 5, joined by an upright at x 3 whose length is the step height.
            drawing.Line(left, {right[0], left[1]}, kResultYellow);
            drawing.Line({left[0], right[1]}, right, kResultYellow);
            drawing.Line({centre[0], left[1]}, {centre[0], right[1]}, kResultYellow);
        }
        // The line between the two side points is optional detail; for the step height it also
        // needs a step width above zero.
        if (step_inputs_.show_detail && (index != StepHeight || step_inputs_.step_width > 0.0F)) {
            drawing.Line(left, right, kGeometryCyan);
        }
    }
    // Target 1 binds this marker to the feature instead of an output, and only the unpinned pass
    // draws it.
    if (!pinned && center_point_.IsBound() && centreKnown) {
        BoundDrawing drawing(batch, center_point_.guid, false, 1);
        drawing.Marker(centre, kFeatureWhite);
    }
}

}  // namespace Quorvane::tools
