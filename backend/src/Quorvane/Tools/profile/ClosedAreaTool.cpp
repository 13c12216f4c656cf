/*
 * Measures for each frame the area enclosed by the profile points and publishes it as one output,
 * along with the polygon to draw. InitTool creates the parameters, UpdateParams adapts them to the
 * choices made, and CacheParamers copies them into input_, which Vek hands to ClosedAreaMath.
 * Region and centre can follow other tools, so Vek refreshes them before it computes. Vek leaves
 * its outcome in area_, shown_ and polygon_present_, and DrawResults only reads these.
 */
#include "Quorvane/Tools/profile/ClosedAreaTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/PrimitiveBatch.h"

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

constexpr const char* kMaxGapWidthId = "7D729105-DBBA-45EA-9B09-601CD2B405A3";
constexpr double kClosedNone = std::numeric_limits<double>::quiet_NaN();

// Null when the parameter is null or no group, so callers must test the result.
std::shared_ptr<parameter::GroupParameter> GroupOf(const std::shared_ptr<parameter::Parameter>& parameter) {
    return std::dynamic_pointer_cast<parameter::GroupParameter>(parameter);
}

}  // namespace

ClosedAreaTool::ClosedAreaTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeatureProfileTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Profile closedarea tool");
    SetShowNameIdentify("Profile closedarea tool");
}

void ClosedAreaTool::InitTool() {
    FeatureProfileTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[RegionInput] = MeasuringRegion::MakeGroup(DisplayRange::FromSettings(), false);
    auto centre = MakeNamedParameter<parameter::Int32ListOneActiveValueParameter>("Center Selection");
    // The keys 0 and 1 are used directly as center_mode_, so they must agree with the modes of
    // ClosedAreaInput.
    centre->AddListValue(0, "Bounding Box", " Bounding Box");
    centre->AddListValue(1, "Feature Input", " Feature Input");
    centre->ActiveListItemByKey(0);
    inputs[CenterSelectionInput] = centre;
    inputs[InputCenterInput] =
        MakeNamedParameter<parameter::StringListOneActiveValueParameter>("Input Center");
    // The group starts without children; UpdateParams adds the width once the group is checked.
    auto maxGap = MakeNamedParameter<parameter::GroupParameter>("Use Max Gap");
    maxGap->SetCheckable(true);
    maxGap->SetChecked(false);
    maxGap->SetCollapsed(true);
    inputs[UseMaxGapInput] = maxGap;
    auto spacing = edge::MakeFloat("Sample Spacing", 1.0F, "deg");
    // The lower bound 0 is a setting of its own: it switches the rays off and makes every point a
    // vertex.
    edge::SetFloatRange(*spacing, 0.0F, 360.0F);
    inputs[SampleSpacingInput] = spacing;
    GetOutputParameters()[0] = edge::MakeOutput("Area", true, 0, false);
}

void ClosedAreaTool::UpdateParams() {
    FeatureProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(RegionInput));
    if (const auto list = GetInputParameterByIndex(InputCenterInput)) {
        // Uses the mode from the last CacheParamers, so a new choice takes effect here only after
        // it has been cached.
        list->SetActive(center_mode_ == 1);
    }
    const auto maxGap = GroupOf(GetInputParameterByIndex(UseMaxGapInput));
    if (!maxGap) {
        return;
    }
    if (!maxGap->IsChecked()) {
        maxGap->ClearAllParameters();
        return;
    }
    maxGap->SetCollapsed(false);
    // The width is created only when it is absent; otherwise each update would replace an edited
    // value with the default.
    if (!maxGap->IsParameterIndexExisted(0)) {
        max_gap_width_ = edge::DeviceDefault(kMaxGapWidthId, 1.0F);
        maxGap->AddParameter(edge::MakeFloat("Max Gap Width", max_gap_width_, "mm"), 0);
    }
}

// Every parameter read here as a number passes the current member as fallback, so a missing
// parameter keeps its last value. That matters for the gap width, whose parameter is absent while
// the group is unchecked.
void ClosedAreaTool::CacheParamers() {
    FeatureProfileTool::CacheParamers();
    region_.Cache(*this, GetInputParameterByIndex(RegionInput));
    center_mode_ = edge::KeyOf(GetInputParameterByIndex(CenterSelectionInput), center_mode_);
    centre_feature_.Register(*this, GetInputParameterByIndex(InputCenterInput));
    const auto maxGap = GetInputParameterByIndex(UseMaxGapInput);
    use_max_gap_ = edge::IsSwitchedOn(maxGap);
    max_gap_width_ = edge::FloatOf(edge::ChildOf(maxGap, 0), max_gap_width_);
    sample_spacing_ = edge::FloatOf(GetInputParameterByIndex(SampleSpacingInput), sample_spacing_);
    input_.region = region_.Pair();
    input_.max_gap = {use_max_gap_, static_cast<double>(max_gap_width_)};
    input_.sample_spacing = static_cast<double>(sample_spacing_);
    const auto output = GetOutputParameters().find(0);
    // Without output 0 both become empty, so no handle from an earlier caching stays behind.
    std::tie(area_, view_) = output == GetOutputParameters().end()
                                 ? std::pair<DoubleValueHandle, OutputView>{}
                                 : edge::ViewOf(output->second);
}

// Passes the feature's coordinates on as they are: ClosedAreaMath gives no area for a centre that
// is not a number. A mode other than 0 and 1 leaves the last centre settings in place.
void ClosedAreaTool::RefreshCentre() {
    if (center_mode_ == 0) {
        input_.center_mode = 0;
    } else if (center_mode_ == 1) {
        input_.center_mode = 1;
        const auto [x, z] = centre_feature_.Read();
        input_.center_x = x;
        input_.center_z = z;
    }
}

void ClosedAreaTool::PostConfluenceProcess() {
    FeatureProfileTool::PostConfluenceProcess();
    region_.Refresh(*this);
    input_.region = region_.Pair();
    RefreshCentre();
}

void ClosedAreaTool::NoArea() {
    edge::Write(area_, kClosedNone, 1);
}

// Returns the status of the base class, except for a profile on the uniform grid. A frame that
// merely encloses nothing keeps that status and shows it in the output's valid flag alone.
std::int32_t ClosedAreaTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = FeatureProfileTool::Vek(top, bottom);
    // Without a valid anchor the region stays where the last frame put it.
    if (IsAnchoringValid()) {
        region_.Refresh(*this);
        input_.region = region_.Pair();
    }
    if (status == kStatusAnchoringFailed) {
        // The last area and its polygon stay shown, marked as no result.
        edge::MarkInvalid(area_);
        return status;
    }
    // Written before the checks below, so that each early return leaves NaN and flag 1 instead of
    // the area of the frame before.
    NoArea();
    if (profiles.empty() || !profiles.front()) {
        polygon_present_ = false;
        return status;
    }
    // The flag alone decides, whatever the pitch it carries.
    if (profiles.front()->uniform_sampling) {
        polygon_present_ = false;
        return kStatusOnUniformGrid;
    }
    RefreshCentre();
    // A new Result for each frame, because the lists are appended to and would otherwise grow from
    // frame to frame.
    ClosedAreaMath::Result result;
    if (ClosedAreaMath::ClosedAreaResult(profiles, input_, result) && std::isfinite(result.area)) {
        edge::Write(area_, result.area, 0);
    }
    // Judged by the lists, not by the success of the computation: a contour with too wide a gap
    // has no area but is still drawn. This has to happen before the move below empties the lists.
    polygon_present_ = !result.vertex_x.empty() || !result.edge_later_index.empty();
    if (polygon_present_) {
        // A frame without a polygon leaves the old one in shown_, so polygon_present_ must be
        // tested before it is used.
        shown_ = std::move(result);
    }
    return status;
}

void ClosedAreaTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    if (!(pinned ? view_.pin : view_.active)) {
        return;
    }
    BoundDrawing drawing(batch, view_.guid, view_.pin);
    const std::uint8_t valid = edge::ValidOf(area_);
    const auto& xs = shown_.vertex_x;
    const auto& zs = shown_.vertex_z;
    const std::size_t n = std::min(xs.size(), zs.size());
    if (polygon_present_ && std::isfinite(shown_.center_x) && std::isfinite(shown_.center_z)) {
        drawing.Marker({shown_.center_x, shown_.center_z}, kResultYellow);
        // Skips edges with an index out of range or a coordinate that is not finite. A negative
        // index, cast to std::size_t, becomes huge and is skipped too.
        auto line = [&](std::size_t from, std::size_t to) {
            if (from < n && to < n && std::isfinite(xs[from]) && std::isfinite(zs[from]) &&
                std::isfinite(xs[to]) && std::isfinite(zs[to])) {
                drawing.Line({xs[from], zs[from]}, {xs[to], zs[to]}, kResultYellow);
            }
        };
        if (use_max_gap_) {
            // Only the edges within the limit: a failed contour shows its gaps.
            for (std::size_t j = 0;
                 j < shown_.edge_later_index.size() && j < shown_.edge_earlier_index.size(); ++j) {
                line(static_cast<std::size_t>(shown_.edge_later_index[j]),
                     static_cast<std::size_t>(shown_.edge_earlier_index[j]));
            }
        } else if (valid == 0 && n > 0) {
            // Draws n - 1 edges, and the call after the loop closes the contour: for n = 4 these
            // are 0-1, 1-2, 2-3 and then 0-3.
            for (std::size_t k = 0; k + 1 < n; ++k) {
                line(k, k + 1);
            }
            line(0, n - 1);
        }
    }
    // Outside the polygon check, so a frame without a polygon still shows its text.
    drawing.ValueText("Area:", edge::ValueOf(area_), Qualitifiled(valid, edge::QualifiedOf(area_)),
                      range.Centre(), true, range);
}

}  // namespace Quorvane::tools
