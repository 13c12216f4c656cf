/*
 * Finds a gap in a roughly circular profile and reports its edges, middle, width and direction.
 * Vek lets the base class handle the frame, refreshes the region, fits a circle and passes it to
 * Process, which lists runs of absent points as index pairs. Vek then drops runs that are too
 * wide, projects the ends of the others onto the circle and keeps the one with the smallest angle.
 * The shared outputs object takes the result and draws it. Profiles off a uniform grid are
 * refused, because run lengths are counted in points.
 */
#include "Quorvane/Tools/profile/CircleCrackTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

primitive::Point2d OnCircle(const TrimmedCircleFit::CircleValues& circle, double degrees) {
    const auto& [cx, cz, r] = circle;
    const double radians = degrees * M_PI / 180.0;
    return {cx + r * std::cos(radians), cz + r * std::sin(radians)};
}

}  // namespace

CircleCrackTool::CircleCrackTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Profile Circle Crack tool");
    SetShowNameIdentify("Profile Circle Crack tool");
    AllowDataSource(DataSourceTopAndBottom, false);
}

bool CircleCrackTool::ConvertFromJsonValue(const Json::Value& value) {
    // The region group is checked first, so a stored tool with an incomplete group is turned down
    // before the base class reads anything from it.
    return StoredRegionGroupIsWhole(value, RegionInput) && CommonProfileTool::ConvertFromJsonValue(value);
}

void CircleCrackTool::InitTool() {
    CommonProfileTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[RegionInput] = MeasuringRegion::MakeGroup(DisplayRange::FromSettings(), false);
    inputs[GapThresholdInput] = edge::MakeFloat("Gap Threshold", 5.0F, "mm");
    auto outlier = edge::MakeFloat("Outlier Threshold", 5.0F, "%");
    edge::SetFloatRange(*outlier, 0.0F, 90.0F);
    inputs[OutlierThresholdInput] = outlier;
    CircleCrackOutputs::Declare(GetOutputParameters());
}

void CircleCrackTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    region_.Cache(*this, GetInputParameterByIndex(RegionInput));
    gap_threshold_ = edge::FloatOf(GetInputParameterByIndex(GapThresholdInput), gap_threshold_);
    outlier_percent_ = edge::FloatOf(GetInputParameterByIndex(OutlierThresholdInput), outlier_percent_);
    results_.Cache(*this);
}

void CircleCrackTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(RegionInput));
}

void CircleCrackTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    region_.Refresh(*this);
}

// Lists runs of absent points as pairs of profile indices: the last present point before the run
// and the first present one after it. Returning early leaves the list as it was, which the caller
// treats as no crack.
void CircleCrackTool::Process(const scan::ProfileData& profile, CrackRegion region, CrackList& cracks,
                              const TrimmedCircleFit::CircleValues& circle) {
    if (!IsUniformGrid(profile)) {
        return;
    }
    const double spacing = profile.resolution;
    const std::size_t count = PointCount(profile);
    // Plain names, not structured bindings: the lambda below captures them.
    const bool inUse = std::get<0>(region.first);
    const auto& rect = std::get<1>(region.first);
    const double rx = std::get<0>(rect);
    const double rz = std::get<1>(rect);
    const double width = std::get<2>(rect);
    const double height = std::get<3>(rect);
    std::size_t first = 0;
    std::size_t last = count == 0 ? 0 : count - 1;
    if (inUse) {
        const IndexWindow window = ProfileIndexWindow(profile.x_begin, spacing, count, rx, rx + width);
        if (window.Misses(count)) {
            return;
        }
        first = static_cast<std::size_t>(window.first);
        last = static_cast<std::size_t>(window.last);
    }
    if (count == 0 || last <= first) {
        return;  // one point holds no crack
    }
    // The shortest run reported, in whole points: a gap threshold of 2.5
    // spacings or less gives m <= 1, no crack.
    const double gapPoints = std::trunc(std::ceil(region.second / spacing + 0.5) * 0.5);
    if (!(gapPoints > 1.0) || !std::isfinite(gapPoints)) {
        return;
    }
    // Capping at the point count keeps the cast in range for a huge threshold; no run can then be
    // longer.
    const auto longest = static_cast<std::size_t>(std::min(gapPoints, static_cast<double>(count)));
    const double cx = std::get<0>(circle);
    const double cz = std::get<1>(circle);
    const double r = std::get<2>(circle);
    const auto absentAt = [&](std::size_t i, bool testCircle) {
        const double x = profile.profile_data_x32[i];
        const double z = profile.profile_data_z32[i];
        if (!IsMeasured(z) || (inUse && !(z >= rz && z <= rz + height))) {
            return true;
        }
        // Only points outside the circle count as absent, those more than 1.5 spacings beyond the
        // radius; points inside it stay present however deep they lie.
        return testCircle && std::hypot(x - cx, z - cz) - r > 1.5 * spacing;
    };
    std::vector<bool> absent(last - first + 1);
    for (std::size_t i = first; i <= last; ++i) {
        // The range's first point is never held against the circle.
        absent[i - first] = absentAt(i, i != first);
    }
    bool open = false;
    std::size_t start = 0;
    for (std::size_t j = 1; j < absent.size(); ++j) {
        if (!open) {
            // The run starts at the last present point, so absent points at the very start of the
            // range open nothing.
            if (!absent[j - 1] && absent[j]) {
                open = true;
                start = j - 1;
            }
            continue;
        }
        // The end is noticed one step late. For present, absent, absent, present, present the run
        // opens at j = 1 with start 0 and closes at j = 4 with end 3. A run still open when the
        // range ends is not reported.
        if (j >= 2 && !absent[j - 1] && absent[j - 2]) {
            const std::size_t end = j - 1;
            if (end - start > longest) {
                cracks.push_back(
                    {static_cast<std::uint32_t>(start + first), static_cast<std::uint32_t>(end + first)});
            }
            open = false;
            // The loop's own increment brings j back to the same value, now with no run open. If
            // point j is absent, the closing point becomes the start of the next run.
            --j;  // the closing point may open the next run
        }
    }
}

std::int32_t CircleCrackTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    // The refresh follows the base call and runs only while anchoring is valid, so the region is
    // up to date before the fit and the search below read it.
    if (region_.enabled && IsAnchoringValid()) {
        region_.Refresh(*this);
    }
    // Failed anchoring keeps the old values and only marks them invalid, whereas the failures
    // below overwrite them with NaN.
    if (status == kStatusAnchoringFailed) {
        results_.MarkInvalid();
        return status;
    }
    if (profiles.size() != 1 || !profiles.front()) {
        results_.Fail();
        return status;
    }
    const scan::ProfileData& profile = *profiles.front();
    if (!IsUniformGrid(profile)) {
        results_.Fail();
        return kStatusNotUniform;
    }
    double gap = static_cast<double>(gap_threshold_);
    // Written as a negation so that a NaN threshold is replaced too. Two spacings come out as 1
    // point in Process, ceil(2.5) = 3 halved and cut, so such a frame ends without a crack.
    if (!(gap >= 1.5 * profile.resolution)) {
        gap = 2.0 * profile.resolution;
    }
    TrimmedCircleFit::CircleValues circle{};
    TrimmedCircleFit::Points points;
    CrackList cracks;
    // If the fit fails, the crack list stays empty and the frame ends in the same Fail as one
    // without a crack.
    if (TrimmedCircleFit::Fit(profile, region_.Pair(), static_cast<double>(outlier_percent_),
                              TrimmedCircleFit::TrimRounding::TowardZero, circle, points)) {
        Process(profile, {region_.Pair(), gap}, cracks, circle);
    }
    const auto& [cx, cz, r] = circle;
    bool found = false;
    double bestAngle = 0.0;
    primitive::Point2d left{};
    primitive::Point2d right{};
    for (const auto& crack : cracks) {
        const double xs0 = profile.profile_data_x32[crack[0]];
        const double zs0 = profile.profile_data_z32[crack[0]];
        const double xe = profile.profile_data_x32[crack[1]];
        const double ze = profile.profile_data_z32[crack[1]];
        // Process sets the lower bound for a run and this line the upper one: with a gap of 5 the
        // measured ends must be less than 10 apart.
        if (!(2.0 * gap > std::hypot(xe - xs0, ze - zs0))) {
            continue;
        }
        // Both ends are moved along their radius onto the fitted circle, so the reported width is
        // a chord of that circle and not the distance between the measured points.
        const primitive::Point2d a =
            OnCircle(circle, CircleCrackOutputs::DegreesFromCentre(cx, cz, xs0, zs0));
        const primitive::Point2d b = OnCircle(circle, CircleCrackOutputs::DegreesFromCentre(cx, cz, xe, ze));
        // The direction comes from the middle of the chord because averaging angles breaks across
        // 0: ends at 350 and 10 degrees would average 180, while their midpoint lies at 0.
        const double angle =
            CircleCrackOutputs::DegreesFromCentre(cx, cz, (a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0);
        // The smallest angle wins, not the widest crack: of cracks at 200 and 40 degrees the one
        // at 40 is reported.
        if (!found || angle < bestAngle) {
            found = true;
            bestAngle = angle;
            left = a;
            right = b;
        }
    }
    if (!found) {
        results_.Fail();
        return status;
    }
    // The middle is placed on the arc at the chosen angle, so it lies off the straight line
    // between the two edges.
    results_.Report(circle, OnCircle(circle, bestAngle), left, right);
    return status;
}

void CircleCrackTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    results_.Draw(batch, pinned);
}

}  // namespace Quorvane::tools
