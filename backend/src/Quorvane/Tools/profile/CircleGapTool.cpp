/*
 * Finds a stretch of the profile that stands off a fitted circle and reports its middle and its
 * two bounds. Vek checks the input, adjusts the gap width and calls fit_circle, which fits the
 * circle with the worst points trimmed and then uses those trimmed points as seeds for the search.
 * GapSearch answers the search's questions by position among the collected points, not by distance
 * in millimetres. The outcome goes to results_, which later draws it, so Vek must have run before
 * DrawResults has something new to show.
 */
#include "Quorvane/Tools/profile/CircleGapTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Quorvane::tools {
namespace {

// The collected points and circle one gap search looks at.
struct GapSearch {
    // Held by reference, so a search must not outlive the points it was made from.
    const TrimmedCircleFit::Points& points;
    double cx;
    double cz;
    double r;

    std::size_t size() const { return points.xs.size(); }
    // Signed distance: positive outside the circle, negative inside. With radius 5, a point 5.4
    // from the centre gives 0.4 and one at 4.7 gives -0.3.
    double OffCircle(std::size_t j) const { return std::hypot(points.xs[j] - cx, points.zs[j] - cz) - r; }
    // Positions 1 .. N - 2 only: the first and last collected points neither count nor bound.
    bool Inner(std::ptrdiff_t j) const { return j >= 1 && j + 2 <= static_cast<std::ptrdiff_t>(size()); }

    std::size_t CountStandingOff(std::ptrdiff_t k, std::ptrdiff_t width, double height) const {
        std::size_t count = 0;
        // The window covers k and width positions on either side; Inner drops those that run past
        // the ends. The signed comparison means that points inside the circle never count.
        for (std::ptrdiff_t j = k - width; j <= k + width; ++j) {
            if (Inner(j) && OffCircle(static_cast<std::size_t>(j)) > height) {
                ++count;
            }
        }
        return count;
    }

    // The nearest position from k (exclusive) in the direction, less than
    // `reach` positions away, that lies back on the circle.
    std::optional<std::size_t> BackOnCircle(std::ptrdiff_t k, std::ptrdiff_t step, std::ptrdiff_t reach,
                                            double height) const {
        for (std::ptrdiff_t d = 1; d < reach; ++d) {
            const std::ptrdiff_t j = k + step * d;
            // Here the absolute distance is used, since a bound may lie slightly inside or outside
            // the circle.
            if (Inner(j) && std::fabs(OffCircle(static_cast<std::size_t>(j))) < height) {
                return static_cast<std::size_t>(j);
            }
        }
        return std::nullopt;
    }
};

}  // namespace

CircleGapTool::CircleGapTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeatureProfileTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Profile circle gap tool");
    SetShowNameIdentify("Profile circle gap tool");
    AllowDataSource(DataSourceTopAndBottom, false);
}

bool CircleGapTool::ConvertFromJsonValue(const Json::Value& value) {
    // The region group is checked first, so a refused value never reaches the base class and
    // changes nothing in the tool.
    return StoredRegionGroupIsWhole(value, RegionInput) && FeatureProfileTool::ConvertFromJsonValue(value);
}

void CircleGapTool::InitTool() {
    FeatureProfileTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[RegionInput] = MeasuringRegion::MakeGroup(DisplayRange::FromSettings(), false);
    inputs[GapThresholdInput] = edge::MakeFloat("Gap Threshold", 5.0F, "mm");
    inputs[OutlierInput] = edge::MakeFloat("Outlier", 5.0F, "%");
    inputs[HeightThresholdInput] = edge::MakeFloat("Height Threshold", 1.0F, "mm");
    CircleCrackOutputs::Declare(GetOutputParameters());
}

void CircleGapTool::CacheParamers() {
    FeatureProfileTool::CacheParamers();
    region_.Cache(*this, GetInputParameterByIndex(RegionInput));
    gap_threshold_ = edge::FloatOf(GetInputParameterByIndex(GapThresholdInput), gap_threshold_);
    outlier_percent_ = edge::FloatOf(GetInputParameterByIndex(OutlierInput), outlier_percent_);
    height_threshold_ = edge::FloatOf(GetInputParameterByIndex(HeightThresholdInput), height_threshold_);
    results_.Cache(*this);
}

void CircleGapTool::UpdateParams() {
    FeatureProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(RegionInput));
}

void CircleGapTool::PostConfluenceProcess() {
    FeatureProfileTool::PostConfluenceProcess();
    region_.Refresh(*this);
}

bool CircleGapTool::fit_circle(const scan::ProfileData& profile, Settings settings,
                               TrimmedCircleFit::Region region, TrimmedCircleFit::CircleValues& circle,
                               Point& middle, Point& left, Point& right) {
    const auto [percent, gap, height] = settings;
    TrimmedCircleFit::Points points;
    TrimmedCircleFit::CircleValues fitted{};
    // The trimmed points are the only seeds, so a fit that dropped none ends here as no gap.
    if (!TrimmedCircleFit::Fit(profile, region, percent, TrimmedCircleFit::TrimRounding::HalfAwayFromZero,
                               fitted, points) ||
        points.dropped == 0) {
        return false;
    }
    const auto [cx, cz, r] = fitted;
    const GapSearch search{points, cx, cz, r};
    const auto collected = static_cast<std::ptrdiff_t>(search.size());
    // The gap width in collected positions; past the point count it changes nothing.
    const double widthPoints = std::ceil(gap / profile.resolution + 0.5);
    // Compared as double before the cast, because converting a NaN or a value too large for the
    // integer type is undefined. A gap of 0.5 at resolution 0.05 gives ceil(10.5) = 11 positions.
    const std::ptrdiff_t width =
        widthPoints < static_cast<double>(collected) ? static_cast<std::ptrdiff_t>(widthPoints) : collected;
    if (!(width >= 1)) {
        return false;
    }
    // At least two points must stand off, so a single stray point never makes a gap. Width 11
    // gives 1.65, cut to 1 and raised to 2; width 30 gives 4.5, cut to 4.
    const std::size_t needed =
        std::max<std::size_t>(2, static_cast<std::size_t>(0.15 * static_cast<double>(width)));
    // The residuals are read from their end backwards, which takes the worst dropped point first.
    // The second member of an entry is the point's position in the collected points.
    for (std::size_t rank = 0; rank < points.dropped; ++rank) {
        const auto k =
            static_cast<std::ptrdiff_t>(points.residuals[points.residuals.size() - 1 - rank].second);
        if (search.CountStandingOff(k, width, height) < needed) {
            continue;
        }
        // The reach is exclusive: with width 11 the search looks at distances 1 to 21 on each
        // side.
        const auto leftBound = search.BackOnCircle(k, -1, 2 * width, height);
        const auto rightBound = search.BackOnCircle(k, 1, 2 * width, height);
        if (!leftBound || !rightBound) {
            return false;  // the first seed decides
        }
        // The results are written only from here on, so a false return leaves the caller's
        // variables untouched. The middle is halfway along the chord between the bounds, not a
        // point of the profile.
        left = {points.xs[*leftBound], points.zs[*leftBound]};
        right = {points.xs[*rightBound], points.zs[*rightBound]};
        middle = {(left.first + right.first) / 2.0, (left.second + right.second) / 2.0};
        circle = fitted;
        return true;
    }
    return false;
}

std::int32_t CircleGapTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = FeatureProfileTool::Vek(top, bottom);
    // The region is refreshed after the base class has run and only with a valid anchor, so that
    // the fit below uses the current position.
    if (region_.enabled && IsAnchoringValid()) {
        region_.Refresh(*this);
    }
    if (status == kStatusAnchoringFailed) {
        results_.MarkInvalid();
        return status;
    }
    // Fail clears the outputs' values, whereas MarkInvalid, used for a failed anchor or a missing
    // gap, keeps the last ones.
    if (profiles.size() != 1 || !profiles.front()) {
        results_.Fail();
        return status;
    }
    const scan::ProfileData& profile = *profiles.front();
    // The gap is turned into a number of positions by dividing by the resolution, which needs
    // evenly spaced points.
    if (!IsUniformGrid(profile)) {
        results_.Fail();
        return kStatusNotUniform;
    }
    double gap = static_cast<double>(gap_threshold_);
    // Raises a gap too narrow for the grid to two steps: at resolution 0.05 anything under 0.075
    // becomes 0.1. The negated test also catches NaN.
    if (!(gap >= 1.5 * profile.resolution)) {
        gap = 2.0 * profile.resolution;
    }
    TrimmedCircleFit::CircleValues circle{};
    Point middle;
    Point left;
    Point right;
    if (!fit_circle(profile, {outlier_percent_, gap, height_threshold_}, region_.Pair(), circle, middle, left,
                    right)) {
        results_.MarkInvalid();
        return status;
    }
    results_.Report(circle, {middle.first, middle.second}, {left.first, left.second},
                    {right.first, right.second});
    return status;
}

void CircleGapTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    results_.Draw(batch, pinned);
}

}  // namespace Quorvane::tools
