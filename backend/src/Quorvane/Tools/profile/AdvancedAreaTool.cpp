/*
 * Measures the area between a profile and the chord of its base part and draws the result.
 * CacheParamers copies the inputs and output handles into members, Vek computes from those and
 * keeps strips, chord and step, and DrawResults later draws from what Vek kept. Changed inputs
 * therefore take effect only after CacheParamers has run again.
 */
#include "Quorvane/Tools/profile/AdvancedAreaTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

// The not-uniform code; the advanced area gives it also when it finds no part or has no outputs to write.
constexpr std::int32_t kAdvancedNoResult = kStatusNotUniform;
// Written together with validity 1, so an output without a result cannot be mistaken for an area
// of 0.
constexpr double kAdvancedNone = std::numeric_limits<double>::quiet_NaN();
constexpr const char* kAdvancedOutputNames[AdvancedAreaTool::OutputCount] = {"Area Up", "Area Down",
                                                                             "Area Add"};
constexpr primitive::Color4f kAdvancedFill{1.0F, 1.0F, 0.0F, 0.3F};
constexpr primitive::Color4f kAdvancedRegion{1.0F, 1.0F, 0.0F, 0.15F};

// Flattens each segment's two points into x0, z0, x1, z1, the order in which
// RectCombinationAreaPrimitive writes its rectangles.
std::vector<std::array<double, 4>> StripsOf(const std::vector<AdvancedArea::Segment>& segments) {
    std::vector<std::array<double, 4>> strips;
    strips.reserve(segments.size());
    for (const auto& [from, to] : segments) {
        strips.push_back({from.first, from.second, to.first, to.second});
    }
    return strips;
}

}  // namespace

AdvancedAreaTool::AdvancedAreaTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Profile advanced area tool");
    SetShowNameIdentify("Profile advanced area tool");
}

void AdvancedAreaTool::InitTool() {
    CommonProfileTool::InitTool();
    auto& inputs = GetInputParameters();
    // Inputs 1 to 4 are set by index, and CacheParamers reads them back by the same numbers.
    // Moving one means changing both methods.
    inputs[kRegionInput] = MeasuringRegion::MakeGroup(DisplayRange::FromSettings(), true);
    inputs[2] = edge::MakeFloat("Gap Width", 1.0F, "mm");
    inputs[3] = edge::MakeFloat("Gap Height", 1.0F, "mm");
    inputs[4] = edge::MakeFloat("Min Width", 1.0F, "mm");
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        GetOutputParameters()[index] =
            edge::MakeOutput(kAdvancedOutputNames[index], index == AreaUp, 0, false);
    }
}

void AdvancedAreaTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(kRegionInput));
}

void AdvancedAreaTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    region_.Cache(*this, GetInputParameterByIndex(kRegionInput));
    gap_width_ = edge::FloatOf(GetInputParameterByIndex(2), gap_width_);
    gap_height_ = edge::FloatOf(GetInputParameterByIndex(3), gap_height_);
    min_width_ = edge::FloatOf(GetInputParameterByIndex(4), min_width_);
    // Vek gives no result while this is false, which spares the computation when there is no
    // output to write.
    ready_ = CacheOutputViews(*this, outputs_, views_);
}

void AdvancedAreaTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    // The region is refreshed after the base class has done its own step, and again in Vek
    // whenever anchoring is valid.
    region_.Refresh(*this);
}

std::int32_t AdvancedAreaTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    // All outputs are cleared before the first return, so a frame that stops early cannot leave
    // the previous frame's numbers marked as valid.
    for (const auto& output : outputs_) {
        edge::Write(output, kAdvancedNone, 1);
    }
    if (IsAnchoringValid()) {
        region_.Refresh(*this);
    }
    if (status == kStatusAnchoringFailed) {
        return status;
    }
    // Exactly one profile can be measured. None, or two at once, returns the base status with the
    // outputs still invalid, so the status alone does not tell whether there is an area.
    if (profiles.size() != 1 || !profiles.front()) {
        return status;
    }
    const scan::ProfileData& profile = *profiles.front();
    if (!IsUniformGrid(profile) || !ready_) {
        return kAdvancedNoResult;
    }
    AdvancedArea area;
    area.SetQuorvaPartParam({static_cast<double>(gap_width_), static_cast<double>(gap_height_),
                             static_cast<double>(min_width_), 0});
    area.SetRegion(region_.Pair());
    std::vector<AdvancedArea::PartResult> parts;
    double up = 0.0;
    double down = 0.0;
    std::vector<AdvancedArea::Segment> upSegments;
    std::vector<AdvancedArea::Segment> downSegments;
    // A part of one point has no chord and gives no result.
    if (!area.Compute(profile, parts) || parts.empty() ||
        !area.Computearea(profile, parts, up, down, upSegments, downSegments) || !std::isfinite(up) ||
        !std::isfinite(down)) {
        result_present_ = false;
        return kAdvancedNoResult;
    }
    // Copies for the display, since the profile and the segments are gone by the time DrawResults
    // runs.
    step_ = profile.resolution;
    up_strips_ = StripsOf(upSegments);
    down_strips_ = StripsOf(downSegments);
    // The part is given by its first and last index in the profile, and the chord ends are the
    // profile points at those two indices.
    const auto first = static_cast<std::size_t>(area.base_part.start_index);
    const auto last = static_cast<std::size_t>(area.base_part.end_index);
    chord_start_ = {profile.profile_data_x32[first], profile.profile_data_z32[first]};
    chord_end_ = {profile.profile_data_x32[last], profile.profile_data_z32[last]};
    result_present_ = true;
    edge::Write(outputs_[AreaUp], up, 0);
    edge::Write(outputs_[AreaDown], down, 0);
    // The total is the plain sum of the other two: 4 above and 0 below give 4.
    edge::Write(outputs_[AreaAdd], up + down, 0);
    return status;
}

void AdvancedAreaTool::DrawAreas(primitive::PrimitiveBatch& batch, bool pinned) const {
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const OutputView& view = views_[index];
        // The pinned pass takes the pinned outputs and the other pass the active ones, so an
        // output that is both is drawn in each.
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        auto area = batch.AddPrimitive<primitive::RectCombinationAreaPrimitive>(
            primitive::Primitive::RectCombinationArea, 2);
        area->SetTargetRunTimeGuid(view.guid);
        area->SetPin(view.pin);
        area->color = kAdvancedFill;
        area->sample_resolution = static_cast<float>(step_);
        // The two conditions share out the strips: Area Up takes the upper ones, Area Down the
        // lower ones, and Area Add passes both tests and gets the upper followed by the lower.
        if (index != AreaDown) {
            area->points = up_strips_;
        }
        if (index != AreaUp) {
            area->points.insert(area->points.end(), down_strips_.begin(), down_strips_.end());
        }
    }
}

void AdvancedAreaTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const auto& [x, z, width, height] = region_.rect;
    // One NaN or infinity among the four makes the sum non-finite, so a single test covers them
    // all. The region does not need a result and is drawn even when nothing was measured.
    if (!pinned && region_.enabled && std::isfinite(x + z + width + height)) {
        auto rectangle =
            batch.AddPrimitive<primitive::RectanglePrimitive>(primitive::Primitive::Rectangle, 0);
        rectangle->start_point = {x, z};
        // The region is kept as a corner and a size, the primitive as two corners: x 5 with width
        // 10 ends at 15.
        rectangle->end_point = {x + width, z + height};
        rectangle->color = kAdvancedRegion;
        rectangle->line_width = 3;
    }
    if (!result_present_) {
        return;
    }
    // The chord belongs to no single output, so it is left out of the pinned pass, as the region
    // is.
    if (!pinned && std::isfinite(chord_start_[0] + chord_start_[1] + chord_end_[0] + chord_end_[1])) {
        const std::string unbound;
        BoundDrawing chord(batch, unbound, false, 0);
        chord.Line(chord_start_, chord_end_, kResultYellow);
    }
    DrawAreas(batch, pinned);
}

}  // namespace Quorvane::tools
