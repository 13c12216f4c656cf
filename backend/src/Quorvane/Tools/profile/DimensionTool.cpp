/*
 * Finds one point in each of two regions and turns the pair into signed width and height, distance
 * and centre, then draws them. InitTool builds the parameters; CacheParamers takes modes, regions,
 * output handles and views from them, and Vek and the drawing work on these cached members. Vek
 * clears the outputs, picks both points, writes the outputs whose group is shown and keeps points
 * and centre in the last_ members. DrawResults reads those members later, so it draws without
 * picking again.
 */
#include "Quorvane/Tools/profile/DimensionTool.h"

#include "Quorvane/Tools/framework/ParameterProcess.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/framework/SpecialParameterCallback.h"
#include "Quorvane/Tools/profile/AbsoluteOutputCallback.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {
namespace {

// The arrays below are indexed by Output, so their order has to follow the enum; an entry left out
// at the end would compile and give a null name.
constexpr const char* kOutputNames[DimensionTool::OutputCount] = {"Width", "Height", "Distance", "Center X",
                                                                  "Center Z"};
constexpr const char* kOutputLabels[DimensionTool::OutputCount] = {
    "Width:", "Height:", "Distance:", "X:", "Z:"};
constexpr std::uint64_t kOutputTags[DimensionTool::OutputCount] = {0, 0, 0, 1, 64};
constexpr primitive::Color4f kGuideYellow{1.0F, 1.0F, 0.0F, 0.5F};
constexpr float kTickPixels = 30.0F;

}  // namespace

DimensionTool::DimensionTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Profile dimension tool");
    SetShowNameIdentify("Profile dimension tool");
}

DimensionTool::~DimensionTool() = default;

void DimensionTool::InitTool() {
    CommonProfileTool::InitTool();
    const DisplayRange range = DisplayRange::FromSettings();
    // Squares of a quarter of the X range around the middle of Z, over the
    // second and the sixth eighth of X.
    const double side = (range.x_max - range.x_min) * 0.25;
    // With X 0 .. 30 and Z -10 .. 10 the side is 7.5 and z is -3.75, half a side below the middle
    // of Z, since z names the lower edge.
    const double z = (range.x_min - range.x_max) * 0.125 + (range.z_min + range.z_max) * 0.5;
    const double x[2] = {range.x_max * 0.125 + range.x_min * 0.875,
                         range.x_max * 0.625 + range.x_min * 0.375};
    const char* featureNames[2] = {"Feature 1", "Feature 2"};
    const char* regionNames[2] = {"Region(F1)", "Region(F2)"};
    const std::uint32_t modeIndices[2] = {kModeIndex1, kModeIndex2};
    const std::uint32_t regionIndices[2] = {kRegionIndex1, kRegionIndex2};
    auto& inputs = GetInputParameters();
    for (std::size_t point = 0; point < 2; ++point) {
        inputs[modeIndices[point]] = MakePointModeList(featureNames[point], modes_[point]);
        auto region = edge::MakeRegionGroup(regionNames[point], x[point], z, side, side, false);
        region->SetCollapsed(true);
        inputs[regionIndices[point]] = region;
    }
    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        outputs[index] = edge::MakeOutput(kOutputNames[index], index == Width, kOutputTags[index], false);
        // Nothing measured yet: no value, not a measured 0.
        edge::Write(edge::ViewOf(outputs[index]).first, kNone, 1);
        // Distance is a square root with no sign to drop and the centre is a position, so only the
        // two signed spans get the switch.
        if (index == Width || index == Height) {
            ParameterUtility::InsertParameter(
                outputs[index], MakeNamedParameter<parameter::BooleanValueParameter>("Absolute"), true);
        }
    }
}

// The arrays indexed here hold two entries, so output may only be Width (0) or Height (1).
void DimensionTool::InstallAbsolute(std::uint32_t output) {
    AbsoluteOutputCallback::InstallOn(OutputProcesses(), GetOutputParameters(), output, absolute_[output],
                                      absolute_process_[output]);
}

void DimensionTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    InstallAbsolute(Width);
    InstallAbsolute(Height);
    const std::uint32_t modeIndices[2] = {kModeIndex1, kModeIndex2};
    const std::uint32_t regionIndices[2] = {kRegionIndex1, kRegionIndex2};
    for (std::size_t point = 0; point < 2; ++point) {
        modes_[point] = edge::KeyOf(GetInputParameterByIndex(modeIndices[point]), modes_[point]);
        pickers_[point].CacheRegion(*this, regionIndices[point]);
    }
    // Vek and DrawResults go by outputs_ and views_, so these have to be refreshed after an output
    // is edited.
    CacheOutputViews(*this, outputs_, views_);
}

void DimensionTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(kRegionIndex1));
    edge::FollowCheck(GetInputParameterByIndex(kRegionIndex2));
}

void DimensionTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    // Places the regions without waiting for a frame; Vek places them again on each run.
    pickers_[0].PlaceRegion(*this, kRegionIndex1);
    pickers_[1].PlaceRegion(*this, kRegionIndex2);
}

void DimensionTool::WriteOutput(std::uint32_t index, double value) {
    // A NaN or infinite result is written as it is, with flag 1. A distance that overflows is thus
    // marked as no value while width and height stay valid.
    edge::Write(outputs_[index], value, std::isfinite(value) ? 0 : 1);
}

std::int32_t DimensionTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    // Cleared before any return below, so neither failed anchoring nor a missing point leaves the
    // previous frame's numbers.
    for (const auto& output : outputs_) {
        edge::Write(output, kNone, 1);
    }
    pickers_[0].PlaceRegion(*this, kRegionIndex1);
    pickers_[1].PlaceRegion(*this, kRegionIndex2);
    // A run cut short by anchoring leaves the drawn points where they were.
    if (status == kStatusAnchoringFailed) {
        return status;
    }
    Point p1{kNone, kNone};
    Point p2{kNone, kNone};
    // Both pickers run, so each keeps its own state for the frame.
    const bool firstPicked = pickers_[0].Pick(modes_[0], profiles, p1[0], p1[1]);
    const bool secondPicked = pickers_[1].Pick(modes_[1], profiles, p2[0], p2[1]);
    const bool both = firstPicked && secondPicked;
    const bool spanShown = views_[Width].active || views_[Height].active || views_[Distance].active;
    const bool centreShown = views_[CenterX].active || views_[CenterZ].active;
    if (spanShown || centreShown) {
        // One missing point drops both, so the drawing never pairs a new point with an old one.
        last_p1_ = both ? p1 : Point{kNone, kNone};
        last_p2_ = both ? p2 : Point{kNone, kNone};
    }
    const Point centre = both ? Point{(p1[0] + p2[0]) / 2.0, (p1[1] + p2[1]) / 2.0} : Point{kNone, kNone};
    if (centreShown) {
        last_centre_ = centre;
    }
    if (!both) {
        return status;
    }
    // Signed from P1 to P2: (10, 5) and (4, 2) give -6 and -3, and a distance of sqrt(45). The
    // "Absolute" switch does not act on these numbers but on the corrected value.
    const double width = p2[0] - p1[0];
    const double height = p2[1] - p1[1];
    // The span outputs are measured together when any of them is shown, the
    // centre outputs likewise.
    if (spanShown) {
        WriteOutput(Width, width);
        WriteOutput(Height, height);
        WriteOutput(Distance, std::sqrt(width * width + height * height));
    }
    if (centreShown) {
        WriteOutput(CenterX, centre[0]);
        WriteOutput(CenterZ, centre[1]);
    }
    return status;
}

// Called for outputs with a valid value only, which means both points were found and the last_
// members are finite.
void DimensionTool::DrawGeometry(std::uint32_t index, BoundDrawing& drawing,
                                 const DisplayRange& range) const {
    const auto [x1, z1] = last_p1_;
    const auto [x2, z2] = last_p2_;
    const auto [cx, cz] = last_centre_;
    drawing.Marker(last_p1_, kResultYellow);
    drawing.Marker(last_p2_, kResultYellow);
    switch (index) {
        case Width:
            // P2 is projected vertically onto P1's Z, and the width is drawn along that level: (0,
            // 0) and (4, 3) give a dashed line to (4, 0) and an arrowed one from (0, 0) to it.
            drawing.Dashed(last_p2_, {x2, z1}, kGuideYellow);
            drawing.Ticks({x2, z1}, {0.0, -1.0}, kResultYellow, kTickPixels);
            drawing.Ticks(last_p1_, {0.0, -1.0}, kResultYellow, kTickPixels);
            drawing.Line(last_p1_, {x2, z1}, kResultYellow, true, true);
            break;
        case Height:
            drawing.Dashed(last_p2_, {x1, z2}, kGuideYellow);
            drawing.Ticks({x1, z2}, {-1.0, 0.0}, kResultYellow, kTickPixels);
            drawing.Ticks(last_p1_, {-1.0, 0.0}, kResultYellow, kTickPixels);
            // Ordered by Z, so the line runs upwards whichever point is higher.
            drawing.Line({x1, std::min(z1, z2)}, {x1, std::max(z1, z2)}, kResultYellow, true, true);
            break;
        // The pair's direction times (1, s) must be 0: (x2 - x1) + s (z2 - z1) = 0 gives the
        // quotient below. (0, 0) and (4, 3) give s = -4/3. The test for a level pair also keeps
        // the divisor from being 0.
        case Distance: {
            // s makes (1, s) square to P1-P2; a level pair, and any pair whose
            // s is -1, shows its two markers only.
            const double s = std::fabs(z2 - z1) < 1e-6 ? -1.0 : (x2 - x1) / (z1 - z2);
            if (s == -1.0) {
                break;
            }
            drawing.Ticks(last_p2_, {1.0, s}, kResultYellow, kTickPixels);
            drawing.Ticks(last_p1_, {1.0, s}, kResultYellow, kTickPixels);
            if (z2 > z1) {
                drawing.Line(last_p1_, last_p2_, kResultYellow, true, true);
            } else {
                drawing.Line(last_p2_, last_p1_, kResultYellow, true, true);
            }
            break;
        }
        case CenterX:
            drawing.Dashed(last_p1_, last_p2_, kGuideYellow);
            drawing.Line({cx, range.z_min}, {cx, range.z_max}, kResultYellow);
            drawing.Marker(last_centre_, kResultYellow);
            break;
        // CenterZ, the one index left; an output added to the enum without a case of its own would
        // be drawn like it.
        default:
            drawing.Dashed(last_p1_, last_p2_, kGuideYellow);
            drawing.Line({static_cast<float>(range.x_min), cz}, {static_cast<float>(range.x_max), cz},
                         kResultYellow);
            drawing.Marker(last_centre_, kResultYellow);
            break;
    }
}

void DimensionTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    const auto [x1, z1] = last_p1_;
    const auto [x2, z2] = last_p2_;
    const primitive::Point2d labelAt[OutputCount] = {{(x1 + x2) / 2.0 - 0.1, z1 - 0.1},
                                                     {x1 + 0.1, (z1 + z2) / 2.0 + 0.1},
                                                     {(x1 + x2) / 2.0, (z1 + z2) / 2.0 - 0.1},
                                                     {last_centre_[0] + 0.1, last_centre_[1] - 0.1},
                                                     {last_centre_[0] + 0.1, last_centre_[1] - 0.1}};
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const OutputView& view = views_[index];
        // The two passes are independent: an output both active and pinned is drawn in each, one
        // that is only pinned in the pinned pass alone.
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        BoundDrawing drawing(batch, view.guid, view.pin);
        const std::uint8_t valid = edge::ValidOf(outputs_[index]);
        if (valid == 0) {
            DrawGeometry(index, drawing, range);
        }
        const std::int32_t quality = Qualitifiled(valid, edge::QualifiedOf(outputs_[index]));
        auto label = batch.AddPrimitive<primitive::FloatValueTextWithChecked>(
            primitive::Primitive::FloatValueWithChecked, 2);
        label->SetTargetRunTimeGuid(view.guid);
        label->SetPin(view.pin);
        label->value_tag = kOutputLabels[index];
        label->float_value = edge::ValueOf(outputs_[index]);
        label->qualitifiled = quality;
        // Quality 2 goes with an output that has no valid value. labelAt may hold NaN then, so the
        // label moves to the middle of the range, where it can still be seen.
        label->text_center_position = quality == 2 ? range.Centre() : labelAt[index];
    }
}

}  // namespace Quorvane::tools
