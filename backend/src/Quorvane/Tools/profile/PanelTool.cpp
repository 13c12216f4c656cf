/*
 * Measures gap and flush between two rounded panel edges and draws the outcome. CacheParamers
 * copies the user's inputs into the tool and on into the GapAndFlash parameters, ApplyRegions
 * hands over the search rectangles, and Vek runs the computation on one profile. Vek leaves its
 * results in two places: the outputs, and shown_, which holds the corners for drawing. DrawResults
 * later reads both, so Vek has to reset shown_ on every frame. Left is index 0 and right is index
 * 1 in all the per-side arrays.
 */
#include "Quorvane/Tools/profile/PanelTool.h"

#include "Quorvane/Tools/framework/ParameterProcess.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/framework/SpecialParameterCallback.h"
#include "Quorvane/Tools/profile/AbsoluteOutputCallback.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/PrimitiveBatch.h"

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDegreesPerRadian = 57.29577951308232;
// Names and tags are looked up by Output value, so both tables must keep the order of the enum.
constexpr const char* kOutputNames[PanelTool::OutputCount] = {
    "Gap",          "Flush",         "Left Gap X",         "Left Gap Z",
    "Left Flush X", "Left Flush Z",  "Left Surface Angle", "Right Gap X",
    "Right Gap Z",  "Right Flush X", "Right Flush Z",      "Right Surface Angle"};
constexpr std::uint64_t kOutputTags[PanelTool::OutputCount] = {0, 0, 2, 128, 4, 256, 0, 8, 512, 16, 1024, 0};
constexpr RoundEdgeInputs::DefaultKeys kPanelEdgeDefaults{"6F19FC47-4CC5-48CC-A7B6-72B066741B99",
                                                          "27AB3954-D022-4EDC-B92D-C4208FD843E8",
                                                          "42ECDF2F-4D7C-48CB-ADE2-D5B5D9BB7130"};
// Input indexes of the left and right groups. They hold only while InitTool adds the reference
// side at 1 and the gap limit at 2 before the groups.
constexpr std::uint32_t kPanelGroups[2] = {3, 4};
constexpr std::uint32_t kRegions[2] = {PanelTool::kLeftRegion, PanelTool::kRightRegion};

// Midpoint of the straight surface piece, the point from which flush is taken.
primitive::Point2d Middle(const FindRoundCorner::RoundCornerResult& r) {
    return {(r.line_start_x + r.line_end_x) / 2.0, (r.line_start_z + r.line_end_z) / 2.0};
}

}  // namespace

PanelTool::PanelTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType), gap_and_flash_(std::make_shared<GapAndFlash>()) {
    SetName("Profile panel tool");
    SetShowNameIdentify("Profile panel tool");
    AllowDataSource(DataSourceTopAndBottom, false);
    const DisplayRange range = DisplayRange::FromSettings();
    // Squares of a quarter of the X range centred at 1/8 and 5/8 of it, an
    // eighth below the middle height; a region is stored by its corner.
    const double w = range.x_max - range.x_min;
    // Centre height, less an eighth for the offset, less half the side to reach the corner. With X
    // 0 to 30 and Z -10 to 10, w is 30 and z is 0 - 3.75 - 3.75 = -7.5. The left corner lands at X
    // 0 and the right one at 18.75 - 3.75 = 15, both with sides of 7.5.
    const double z = (range.z_min + range.z_max) / 2.0 - w / 8.0 - w / 8.0;
    panels_[0].region = {range.x_min + w / 8.0 - w / 8.0, z, w / 4.0, w / 4.0};
    panels_[1].region = {range.x_min + 5.0 * w / 8.0 - w / 8.0, z, w / 4.0, w / 4.0};
}

PanelTool::~PanelTool() = default;

void PanelTool::InitTool() {
    CommonProfileTool::InitTool();
    const DisplayRange range = DisplayRange::FromSettings();
    auto& inputs = GetInputParameters();
    // The next free index equals the size as long as the keys run from 0 without a gap. The base
    // InitTool has to run first, since its entry comes before index 1, where CacheParamers looks
    // for the reference side.
    auto next = [&inputs] { return static_cast<std::uint32_t>(inputs.size()); };
    inputs[next()] = edge::MakeList("Reference Side", {"Left", "Right"}, reference_side_);
    inputs[next()] = edge::MakeFloat("Max Gap Width", max_gap_width_, "");
    const char* groupNames[2] = {"Left", "Right"};
    const char* regionNames[2] = {"Region(Left)", "Region(Right)"};
    for (std::size_t side = 0; side < 2; ++side) {
        auto group = panels_[side].edge_inputs.MakeGroup(groupNames[side], kPanelEdgeDefaults, range);
        const auto& r = panels_[side].region;
        // The region sits at a fixed child index because UpdateParams finds it there again. Its
        // starting values are those set by the constructor.
        group->AddParameter(edge::MakeRegionGroup(regionNames[side], r[0], r[1], r[2], r[3], true),
                            RoundEdgeInputs::kRegionChild);
        inputs[next()] = group;
    }
    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        outputs[index] = edge::MakeOutput(kOutputNames[index], index == Gap, kOutputTags[index],
                                          index == LeftSurfaceAngle || index == RightSurfaceAngle);
    }
    // The axis list hangs below the Gap output rather than among the inputs, so CacheParamers
    // reads it from there. Its keys 0, 1 and 2 follow the order of the texts and select the case
    // in DrawGap.
    ParameterUtility::InsertParameter(
        outputs[Gap], edge::MakeList("Measurement Axis", {"Edge", "Surface", "Distance"}, measurement_axis_),
        true);
    ParameterUtility::InsertParameter(outputs[Flush],
                                      MakeNamedParameter<parameter::BooleanValueParameter>("Absolute"), true);
}

void PanelTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    // The callback for the absolute value is attached once per process object. If the process has
    // been replaced, or the old one is gone and lock gives null, the comparison fails and the new
    // process gets its own callback. The weak pointer keeps the tool from holding an old process
    // alive.
    const auto process = OutputProcesses().GetProcess(Flush);
    if (process && process != abs_process_.lock() && GetOutputParameters().count(Flush) != 0) {
        abs_callback_ = std::make_shared<AbsoluteOutputCallback>(GetOutputParameters().at(Flush));
        abs_callback_->CacheParamers();
        process->SetExtParameterProcess({false, abs_callback_});
        abs_process_ = process;
    }
    const auto gap = GetOutputParameters().find(Gap);
    if (gap != GetOutputParameters().end()) {
        measurement_axis_ = edge::KeyOf(
            edge::ChildOf(gap->second, ParameterUtility::GetUpExtParameterIndex()), measurement_axis_);
    }
    reference_side_ = edge::KeyOf(GetInputParameterByIndex(1), reference_side_);
    max_gap_width_ = edge::FloatOf(GetInputParameterByIndex(2), max_gap_width_);
    for (std::size_t side = 0; side < 2; ++side) {
        Panel& panel = panels_[side];
        // Read also refreshes region_in_use, which the lines below and ApplyRegions depend on.
        const auto region = panel.edge_inputs.Read(GetInputParameterByIndex(kPanelGroups[side]));
        if (panel.edge_inputs.region_in_use) {
            AddOrUpdateRectDraggerPrimitive(kRegions[side], region->GetShowName(), edge::ChildOf(region, 0),
                                            edge::ChildOf(region, 1), edge::ChildOf(region, 2),
                                            edge::ChildOf(region, 3));
        }
        // A dragger is created only once its region is in use, so a region that has not been
        // switched on yet has none to disable.
        if (IsRectDraggerExisted(kRegions[side])) {
            EnableRectDragger(kRegions[side], panel.edge_inputs.region_in_use);
        }
    }
    // An existing parameter object is changed in place, and a new one is made only when there is
    // none.
    auto param =
        gap_and_flash_->param ? gap_and_flash_->param : std::make_shared<GapAndFlash::GapAndFlashParam>();
    // Key 1 is the right side and any other key counts as left. DrawGap and DrawFlush use the same
    // test, so the drawing refers to the side that was measured.
    param->reference_left = reference_side_ != 1;
    param->max_gap_width = max_gap_width_;
    param->measurement_axis = measurement_axis_;
    const std::shared_ptr<FindRoundCorner::RoundCornerParam> corners[2] = {param->left_param,
                                                                           param->right_param};
    for (std::size_t side = 0; side < 2; ++side) {
        panels_[side].edge_inputs.ApplyTo(*corners[side]);
    }
    gap_and_flash_->setGapAndFlashParam(param);
    CacheOutputViews(*this, outputs_, views_);
    // A region switched off stops cutting at once.
    for (std::size_t side = 0; side < 2; ++side) {
        // Only switching off is handled here. Switching on waits for ApplyRegions, which sets the
        // rectangle together with the flag, so a search does not start with an outdated rectangle.
        if (!panels_[side].edge_inputs.region_in_use) {
            (side == 0 ? gap_and_flash_->left_corner : gap_and_flash_->right_corner)->region_enabled = false;
        }
    }
}

void PanelTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    // Lets the region's fields follow its check mark: unticked, the group is collapsed and its
    // fields are inactive.
    for (std::uint32_t group : kPanelGroups) {
        edge::FollowCheck(edge::ChildOf(GetInputParameterByIndex(group), RoundEdgeInputs::kRegionChild));
    }
}

void PanelTool::ApplyRegions() {
    for (std::size_t side = 0; side < 2; ++side) {
        Panel& panel = panels_[side];
        FindRoundCorner& corner = side == 0 ? *gap_and_flash_->left_corner : *gap_and_flash_->right_corner;
        // The dragger is the source of the rectangle while the region is in use. Otherwise the
        // last one is kept, at first the constructor's default, and passed on with the flag off.
        if (panel.edge_inputs.region_in_use && IsRectDraggerExisted(kRegions[side])) {
            panel.region = GetRectDraggerValidRect(kRegions[side]);
        }
        corner.region = panel.region;
        corner.region_enabled = panel.edge_inputs.region_in_use;
    }
}

void PanelTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    ApplyRegions();
}

// The outputs succeed or fail together: one missing corner leaves no gap or flush, and then the
// values of the other side are not reported either.
void PanelTool::MarkOutputsInvalid() {
    for (const auto& output : outputs_) {
        edge::MarkInvalid(output);
    }
}

// Clears the drawn corners, rules out frames that cannot be measured, then computes and writes all
// outputs with flag 0 or marks them all invalid. A failed computation does not change the returned
// status; only an uneven grid replaces the status of the base class.
std::int32_t PanelTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    std::int32_t status = CommonProfileTool::Vek(top, bottom);
    // The cut follows the region switches every frame.
    ApplyRegions();
    // Must come before the early returns below, or a rejected frame would still show the corners
    // of the one before. NaN rather than zero marks the coordinates as unset, as zero is a
    // possible position.
    for (auto& shown : shown_) {
        shown.corner = FindRoundCorner::RoundCornerResult{};
        double* fields[] = {&shown.corner.center_x,     &shown.corner.center_z,    &shown.corner.line_start_x,
                            &shown.corner.line_start_z, &shown.corner.line_end_x,  &shown.corner.line_end_z,
                            &shown.corner.arc_start_x,  &shown.corner.arc_start_z, &shown.corner.arc_end_x,
                            &shown.corner.arc_end_z,    &shown.corner.k,           &shown.corner.b,
                            &shown.corner.edge_x,       &shown.corner.edge_z,      &shown.corner.edge_k};
        for (double* field : fields) {
            *field = kNaN;
        }
        shown.found = false;
    }
    // Exactly one profile is needed. None, several or a null one end here with the status of the
    // base class.
    if (status == kStatusAnchoringFailed || profiles.size() != 1 || !profiles.front()) {
        MarkOutputsInvalid();
        return status;
    }
    if (!IsUniformGrid(*profiles.front())) {
        MarkOutputsInvalid();
        return kStatusNotUniform;
    }
    auto result = std::make_shared<GapAndFlash::GapAndFlashResult>();
    if (gap_and_flash_->compute(*profiles.front(), result)) {
        const auto& l = *result->left_result;
        const auto& r = *result->right_result;
        // In the order of Output, as the loop below goes by index. The flush Z values are taken
        // from the fitted line at the middle's X: with k = 0 and b = -0.5 the result is -0.5 at
        // any X. Angles are in degrees between -90 and 90, so a slope of 1 gives 45.
        const double values[OutputCount] = {result->gap,
                                            result->flush,
                                            l.edge_x,
                                            l.edge_z,
                                            Middle(l)[0],
                                            l.b + l.k * Middle(l)[0],
                                            std::atan(l.k) * kDegreesPerRadian,
                                            r.edge_x,
                                            r.edge_z,
                                            Middle(r)[0],
                                            r.b + r.k * Middle(r)[0],
                                            std::atan(r.k) * kDegreesPerRadian};
        for (std::uint32_t index = 0; index < OutputCount; ++index) {
            edge::Write(outputs_[index], values[index], 0);
        }
    } else {
        MarkOutputsInvalid();
    }
    // Copied after a failed computation too: when only one side was found, its corner is still
    // drawn and shows the user which side is missing.
    shown_[0] = {*result->left_result, result->left_found};
    shown_[1] = {*result->right_result, result->right_found};
    return status;
}

void PanelTool::DrawCorners(BoundDrawing& drawing) const {
    for (std::size_t side = 0; side < 2; ++side) {
        if (!shown_[side].found) {
            continue;
        }
        const auto& c = shown_[side].corner;
        drawing.Circle({c.center_x, c.center_z}, panels_[side].edge_inputs.values[4], 100, kGeometryCyan);
        drawing.Line({c.line_start_x, c.line_start_z}, {c.line_end_x, c.line_end_z}, kGeometryCyan);
        // Ticks stand across what they mark: along the surface normal at the ends of the line, and
        // along the radius, point minus centre, at the ends of the arc.
        drawing.Ticks({c.line_start_x, c.line_start_z}, NormalOf(c.k), kGeometryCyan);
        drawing.Ticks({c.line_end_x, c.line_end_z}, NormalOf(c.k), kGeometryCyan);
        drawing.Ticks({c.arc_start_x, c.arc_start_z},
                      {c.arc_start_x - c.center_x, c.arc_start_z - c.center_z}, kGeometryCyan);
        drawing.Ticks({c.arc_end_x, c.arc_end_z}, {c.arc_end_x - c.center_x, c.arc_end_z - c.center_z},
                      kGeometryCyan);
    }
}

namespace {

// A measured line with one arrowhead at `at`: drawn from the foot towards
// the point when the foot lies lower, else the other way.
void ArrowTo(BoundDrawing& drawing, const primitive::Point2d& foot, const primitive::Point2d& at) {
    // Swapping the ends also swaps the two arrow flags, so the head stays at `at`. Equal heights,
    // as with a vertical line in DrawGap, take the second branch.
    if (foot[1] < at[1]) {
        drawing.Line(foot, at, kResultYellow, false, true);
    } else {
        drawing.Line(at, foot, kResultYellow, true, false);
    }
}

}  // namespace

// Draws a dashed line through the other side's edge point and an arrow from it, at a right angle,
// to the reference edge point. The axis only decides the slope of the dashed line.
void PanelTool::DrawGap(BoundDrawing& drawing, const DisplayRange& range) const {
    const bool left = reference_side_ != 1;
    const auto& ref = shown_[left ? 0 : 1].corner;
    const auto& other = shown_[left ? 1 : 0].corner;
    const primitive::Point2d r{ref.edge_x, ref.edge_z};
    const primitive::Point2d o{other.edge_x, other.edge_z};
    drawing.Marker(r, kResultYellow);
    drawing.Marker(o, kResultYellow);
    double s = 0.0;
    bool vertical = false;
    switch (measurement_axis_) {
        case 0:
            s = ref.edge_k;
            break;
        case 1:
            // The line stands at right angles to the reference surface, with slope -1 / k. A level
            // surface has k = 0 and would divide by zero, so that line is drawn as vertical.
            vertical = ref.k == 0.0;
            s = vertical ? 0.0 : -1.0 / ref.k;
            break;
        default:
            // The slope at right angles to the connection of both points, which puts the foot on
            // the other edge point and makes the arrow the full distance. For r = (9, -2) and o =
            // (14.9, -2.5), s is 5.9 / 0.5 = 11.8 and fx below comes out as 14.9. Points of equal
            // height need the vertical line.
            vertical = r[1] == o[1];
            s = vertical ? 0.0 : (o[0] - r[0]) / (r[1] - o[1]);
            break;
    }
    if (vertical) {
        drawing.Dashed({o[0], range.z_min}, {o[0], range.z_max}, kResultYellow);
        ArrowTo(drawing, {o[0], r[1]}, r);
        return;
    }
    drawing.SlopeLine(o, s, range, kResultYellow, true);
    // c is the intercept of the dashed line, and fx the X of the foot of the perpendicular from r
    // on it. The divisor is at least 1, so a slope of 0 needs no special case.
    const double c = o[1] - s * o[0];
    const double fx = (r[0] + (r[1] - c) * s) / (s * s + 1.0);
    ArrowTo(drawing, {fx, c + s * fx}, r);
}

// Extends the reference surface across the whole display and draws the arrow from it to the middle
// of the other surface. The arrow has no sign; that is only in the output value. With k = 0, b = 0
// and M = (21.4, -0.5) the foot is (21.4, 0) and the arrow is 0.5 long.
void PanelTool::DrawFlush(BoundDrawing& drawing, const DisplayRange& range) const {
    const bool left = reference_side_ != 1;
    const auto& ref = shown_[left ? 0 : 1].corner;
    const auto& other = shown_[left ? 1 : 0].corner;
    const primitive::Point2d m = Middle(other);
    drawing.Marker(Middle(ref), kResultYellow);
    drawing.Marker(m, kResultYellow);
    drawing.Dashed({range.x_min, ref.k * range.x_min + ref.b}, {range.x_max, ref.k * range.x_max + ref.b},
                   kResultYellow);
    // Foot of M on z = k x + b.
    const double fx = (m[0] + ref.k * (m[1] - ref.b)) / (1.0 + ref.k * ref.k);
    ArrowTo(drawing, {fx, ref.k * fx + ref.b}, m);
}

void PanelTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const OutputView& view = views_[index];
        // The pinned and the live drawing share this code and differ only in which outputs they
        // pick.
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        BoundDrawing drawing(batch, view.guid, view.pin);
        const std::uint8_t valid = edge::ValidOf(outputs_[index]);
        const std::int32_t quality = Qualitifiled(valid, edge::QualifiedOf(outputs_[index]));
        const bool rightSide = index >= RightGapX;
        const auto& corner = shown_[rightSide ? 1 : 0].corner;
        // The right outputs repeat the left ones five places later, so RightGapX, 7, becomes 2,
        // the value of LeftGapX. The comparisons below can then use the left names for both sides.
        const std::uint32_t local = rightSide ? index - 5 : index;  // 2..6 for either side
        const primitive::Point2d edgePoint{corner.edge_x, corner.edge_z};
        const primitive::Point2d middle = Middle(corner);
        const bool atCentre = index == Gap || index == Flush || local == LeftSurfaceAngle;
        const primitive::Point2d beside = local == LeftFlushX || local == LeftFlushZ ? middle : edgePoint;
        // Every output's label carries the same tag.
        drawing.ValueText("Z:", edge::ValueOf(outputs_[index]), quality, beside, atCentre, range);
        DrawCorners(drawing);
        if (valid != 0) {
            continue;
        }
        if (index == Gap) {
            DrawGap(drawing, range);
        } else if (index == Flush) {
            DrawFlush(drawing, range);
        } else if (local == LeftGapX || local == LeftFlushX) {
            drawing.Line({beside[0], range.z_min}, {beside[0], range.z_max}, kResultYellow);
            drawing.Marker(beside, kResultYellow);
        } else if (local == LeftGapZ || local == LeftFlushZ) {
            drawing.Line({range.x_min, beside[1]}, {range.x_max, beside[1]}, kResultYellow);
            drawing.Marker(beside, kResultYellow);
        } else {
            // What remains are the two angles: a level line at the height of the surface's start,
            // and the fitted surface line that is inclined to it by the angle.
            drawing.Line({range.x_min, corner.line_start_z}, {range.x_max, corner.line_start_z},
                         kGeometryCyan);
            drawing.Line({range.x_min, corner.k * range.x_min + corner.b},
                         {range.x_max, corner.k * range.x_max + corner.b}, kGeometryCyan);
        }
    }
}

}  // namespace Quorvane::tools
