/*
 * Counts the gaps of one profile per frame and keeps their end points for drawing. Vek hands the
 * profile to process_data, which appends to a single list first the wide runs of missing points
 * and then the dips found against a moving average, without sorting or merging them. Vek then
 * turns the index pairs into points and writes the count, and DrawResults draws from what the last
 * search left in the members. Settings reach Vek only through the members that CacheParamers
 * fills, so they must be cached before a frame is measured.
 */
#include "Quorvane/Tools/profile/FindGapTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/ProfileGaps.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

// The not-uniform code; the gap search gives it also without exactly one profile.
constexpr std::int32_t kFindGapNotMeasurable = kStatusNotUniform;
// Stands both for a number without a result and for the average of a window without counted
// heights. Comparisons with it are false, so a point with such an average neither opens nor closes
// a dip.
constexpr double kFindGapNaN = std::numeric_limits<double>::quiet_NaN();
constexpr primitive::Color4f kDifferenceBlue{0.0F, 0.0F, 1.0F, 1.0F};

// The moving-average search of the dips, on the search data L of the region
// starting at profile index `offset`.
class DipSearch {
public:
    // Keeps a reference to `data`, which Run overwrites with the averages, so the vector must
    // outlive this object and no longer holds heights afterwards.
    DipSearch(std::vector<double>& data, int offset, bool inRegion, double zLow, double zHigh)
        : average_(data), offset_(offset), in_region_(inRegion), z_low_(zLow), z_high_(zHigh) {}

    // Walks the points once and holds at most one open dip. It opens where the average stands at
    // least heightThreshold above the height and closes at the first point below that, or at a
    // missing point. A dip still open after the last point adds no gap.
    void Run(int filter, double heightThreshold, double heightMax, int widthPoints,
             FindGapTool::GapList& gaps, scan::ProfileData& difference) {
        // The heights must be copied before Average runs, because average_ is the same vector and
        // is overwritten in place.
        heights_ = average_;
        Average(filter);
        const int count = static_cast<int>(heights_.size());
        int open = -1;
        for (int i = 0; i < count; ++i) {
            if (!Valid(i)) {
                if (open >= 0) {
                    // A missing point ends the dip at the next point that has a height, so the
                    // line drawn later has two real ends. With none left, the last valid point
                    // before serves; the dip's own start guarantees that there is one.
                    const int next = NextValid(i);
                    Close(open, next >= 0 ? next : PreviousValid(i, 0), widthPoints, heightMax, gaps);
                    open = -1;
                }
                continue;
            }
            const double rise = Rise(i);
            // A counted point lies in its own averaging window, so the rise stored here is never
            // NaN. The other points keep the empty height of the reset grid.
            if (Counted(i)) {
                difference.profile_data_z32[static_cast<std::size_t>(offset_ + i)] = rise;
            }
            if (open < 0 && rise >= heightThreshold) {
                // The gap starts at the last valid point before the dip, searched down to index 1
                // only. A dip that begins at index 1 therefore starts at 1 itself, not at 0.
                const int before = PreviousValid(i, 1);
                open = before >= 0 ? before : i;
            } else if (open >= 0 && rise < heightThreshold) {
                Close(open, i, widthPoints, heightMax, gaps);
                open = -1;
            }
        }
    }

private:
    bool Valid(int i) const { return !IsMissing(heights_[static_cast<std::size_t>(i)]); }
    // Whether a height takes part in the averages and the drawn difference.
    bool Counted(int i) const {
        // The bounds are excluded here, while process_data blanks only heights beyond them. A
        // height exactly on a bound thus stays valid and can belong to a dip, but adds nothing to
        // the averages.
        const double z = heights_[static_cast<std::size_t>(i)];
        return !in_region_ || (z > z_low_ && z < z_high_);
    }
    double Rise(int i) const {
        return average_[static_cast<std::size_t>(i)] - heights_[static_cast<std::size_t>(i)];
    }
    int NextValid(int i) const {
        for (int j = i + 1; j < static_cast<int>(heights_.size()); ++j) {
            if (Valid(j)) {
                return j;
            }
        }
        return -1;
    }
    int PreviousValid(int i, int lowest) const {
        for (int j = i - 1; j >= lowest; --j) {
            if (Valid(j)) {
                return j;
            }
        }
        return -1;
    }
    // Running sums of the counted heights, so each window costs two look-ups.
    void Average(int filter) {
        const int count = static_cast<int>(heights_.size());
        std::vector<double> sums(heights_.size() + 1, 0.0);
        std::vector<int> counts(heights_.size() + 1, 0);
        for (int k = 0; k < count; ++k) {
            const bool used = Valid(k) && Counted(k);
            const auto at = static_cast<std::size_t>(k);
            // Entry k + 1 covers the points 0 to k. Heights 3, missing, 5 give sums 0, 3, 3, 8 and
            // counts 0, 1, 1, 2, so the average over all three is 8 / 2 = 4.
            sums[at + 1] = sums[at] + (used ? heights_[at] : 0.0);
            counts[at + 1] = counts[at] + (used ? 1 : 0);
        }
        for (int i = 0; i < count; ++i) {
            if (!Valid(i)) {
                continue;
            }
            // The window is cut at the ends of the data, not padded: with a filter of 51, point 10
            // averages over the indices 0 to 61. `high` is one past the last index, to match the
            // running sums.
            const auto low = static_cast<std::size_t>(std::max(0, i - filter));
            const auto high = static_cast<std::size_t>(std::min(count - 1, i + filter)) + 1;
            const int used = counts[high] - counts[low];
            average_[static_cast<std::size_t>(i)] = used > 0 ? (sums[high] - sums[low]) / used : kFindGapNaN;
        }
    }
    // Applies the two final tests to a closed dip: it must span more than widthPoints steps and
    // somewhere rise above heightMax. A dip from 199 to 230 spans 31 steps and passes a width of
    // 21.
    void Close(int start, int end, int widthPoints, double heightMax, FindGapTool::GapList& gaps) const {
        if (end - start <= widthPoints) {
            return;
        }
        double deepest = 0.0;
        for (int k = start; k <= end; ++k) {
            if (Valid(k)) {
                // The running maximum has to be the first argument: std::max then keeps it when
                // the rise is NaN.
                deepest = std::max(deepest, Rise(k));
            }
        }
        if (deepest > heightMax) {
            gaps.push_back({offset_ + start, offset_ + end});
        }
    }

    std::vector<double>& average_;  // L: the search data, then its moving average
    std::vector<double> heights_;   // S: the search data as they were
    int offset_;
    bool in_region_;
    double z_low_;
    double z_high_;
};

}  // namespace

FindGapTool::FindGapTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType),
      difference_profile_(std::make_shared<scan::ProfileData>()) {
    SetName("Profile Find Gap tool");
    SetShowNameIdentify("Profile Find Gap tool");
    AllowDataSource(DataSourceTopAndBottom, false);
}

// The region check comes first, so a refused value never reaches the base class and changes
// nothing there.
bool FindGapTool::ConvertFromJsonValue(const Json::Value& value) {
    return StoredRegionGroupIsWhole(value, RegionInput) && CommonProfileTool::ConvertFromJsonValue(value);
}

void FindGapTool::InitTool() {
    CommonProfileTool::InitTool();
    auto& inputs = GetInputParameters();
    const auto append = [&inputs](const std::shared_ptr<parameter::Parameter>& parameter) {
        // Each parameter gets the next free index, so the order of the appends below must match
        // the Input enum. That enum starts at 1 and so counts on the base class having put in one
        // parameter.
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    append(MeasuringRegion::MakeGroup(DisplayRange::FromSettings(), false));
    append(edge::MakeFloat("Width Threshold", width_threshold_, "mm"));
    append(edge::MakeFloat("Height Threshold", height_threshold_, "mm"));
    append(edge::MakeFloat("Height Max", height_max_, "mm"));
    append(edge::MakeFloat("Width Filter", width_filter_, "mm"));
    append(MakeNamedParameter<parameter::BooleanValueParameter>("Difference Profile"));
    GetOutputParameters()[Number] = edge::MakeOutput("Number", true, 0, false);
}

void FindGapTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(RegionInput));
}

void FindGapTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    region_.Cache(*this, GetInputParameterByIndex(RegionInput));
    width_threshold_ = edge::FloatOf(GetInputParameterByIndex(WidthThresholdInput), width_threshold_);
    height_threshold_ = edge::FloatOf(GetInputParameterByIndex(HeightThresholdInput), height_threshold_);
    height_max_ = edge::FloatOf(GetInputParameterByIndex(HeightMaxInput), height_max_);
    width_filter_ = edge::FloatOf(GetInputParameterByIndex(WidthFilterInput), width_filter_);
    const auto difference = std::dynamic_pointer_cast<parameter::BooleanValueParameter>(
        GetInputParameterByIndex(DifferenceProfileInput));
    // Without a boolean parameter at this index the last cached choice stays in force.
    show_difference_ = difference ? difference->Value() : show_difference_;
    const auto output = GetOutputParameters().find(Number);
    number_ =
        output == GetOutputParameters().end() ? DoubleValueHandle() : edge::ViewOf(output->second).first;
}

void FindGapTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    region_.Refresh(*this);
}

// Works only on its arguments, so it can be called without a tool. `thresholds` holds the width
// first and the height second, both in profile units. `gaps` is added to and not cleared, so the
// caller passes an empty list for a fresh search.
void FindGapTool::process_data(const scan::ProfileData& profile,
                               const std::pair<bool, MeasuringRegion::Rect>& region, double widthFilter,
                               std::pair<double, double> thresholds, double heightMax, GapList& gaps,
                               scan::ProfileData& difference) {
    const std::size_t count = PointCount(profile);
    const double step = profile.resolution;
    // The difference profile starts as the profile's grid without heights.
    ResetToEmptyGrid(difference, profile.x_begin, step, count);
    // The pitch is a divisor below, so an unusable one must stop here. The difference profile has
    // already been reset by then and no gap is added.
    if (count == 0 || !IsUsableGridPitch(step)) {
        return;
    }
    const auto& [inRegion, rect] = region;
    const auto& [regionX, regionZ, regionWidth, regionHeight] = rect;
    const double zLow = regionZ;
    const double zHigh = regionZ + regionHeight;
    int offset = 0;
    std::vector<double> data;
    if (inRegion) {
        const IndexWindow window =
            ProfileIndexWindow(profile.x_begin, step, count, regionX, regionX + regionWidth);
        // Both ends are held to the profile: a region beside it searches its end point.
        const int last = static_cast<int>(count) - 1;
        const int first = std::clamp(window.first, 0, last);
        const int end = std::clamp(window.last, 0, last);
        if (end < first) {
            return;
        }
        // Both searches count from the start of `data`; adding this offset turns their indices
        // back into indices of the whole profile.
        offset = first;
        data.assign(profile.profile_data_z32.begin() + first, profile.profile_data_z32.begin() + end + 1);
    } else {
        data.assign(profile.profile_data_z32.begin(),
                    profile.profile_data_z32.begin() + static_cast<long>(count));
    }
    for (double& z : data) {
        z = PreparedZ(z);
    }
    const auto outside = [&](double z) { return z < zLow || z > zHigh; };
    // The first point is blanked whatever the width threshold, while the rest of the heights
    // outside the band are blanked only if the search for missing runs takes place. `data` holds
    // at least one point here.
    if (inRegion && outside(data.front())) {
        data.front() = scan::InvalidValue;
    }
    // A threshold of 2.0 at a pitch of 0.1 gives ceil(20.5) = 21 points. The upper limit, one more
    // than the point count, is wider than any gap can be, so a huge threshold simply finds
    // nothing.
    const int widthPoints =
        ClampedCount(std::ceil(thresholds.first / step + 0.5), 0, static_cast<int>(count) + 1);
    // This is the reach to each side, not the full window: 5.0 at a pitch of 0.1 gives ceil(50.5)
    // = 51, so up to 103 points are averaged.
    const int filterPoints =
        ClampedCount(std::ceil(widthFilter / step + 0.5), 0, static_cast<int>(count) + 1);
    // A threshold that comes to fewer than two points turns this search off, as 0.04 at a pitch of
    // 0.1 does with ceil(0.9) = 1.
    if (widthPoints >= 2) {
        if (inRegion) {
            for (double& z : data) {
                z = outside(z) ? scan::InvalidValue : z;
            }
        }
        ForEachInteriorGap(data, [&](int s, int e) {
            if (e - s > widthPoints) {
                gaps.push_back({offset + s, offset + e});
            }
        });
    }
    // A height maximum of 0.5 or less turns the dip search off altogether, and the difference
    // profile then stays without heights. It runs last because it overwrites `data`.
    if (filterPoints >= 3 && heightMax > 0.5) {
        DipSearch(data, offset, inRegion, zLow, zHigh)
            .Run(filterPoints, thresholds.second, heightMax, widthPoints, gaps, difference);
    }
}

std::int32_t FindGapTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    // The region has to be brought up to date before region_.Pair() is read for the search below.
    if (region_.enabled && IsAnchoringValid()) {
        region_.Refresh(*this);
    }
    if (status == kStatusAnchoringFailed) {
        edge::MarkInvalid(number_);
        return status;
    }
    if (profiles.size() != 1 || !profiles.front()) {
        edge::Write(number_, kFindGapNaN, 1);
        return kFindGapNotMeasurable;
    }
    const scan::ProfileData& profile = *profiles.front();
    if (!IsUniformGrid(profile)) {
        profile_usable_ = false;
        edge::Write(number_, kFindGapNaN, 1);
        return kFindGapNotMeasurable;
    }
    gap_left_points_.clear();
    gap_right_points_.clear();
    // The number starts as NaN with flag 1 and is replaced only when gaps are found, so a profile
    // without gaps reports no value instead of 0.
    edge::Write(number_, kFindGapNaN, 1);
    profile_usable_ = true;
    GapList gaps;
    process_data(profile, region_.Pair(), width_filter_, {width_threshold_, height_threshold_}, height_max_,
                 gaps, *difference_profile_);
    const auto& xs = profile.profile_data_x32;
    const auto& zs = profile.profile_data_z32;
    for (const auto& gap : gaps) {
        const auto left = static_cast<std::size_t>(gap[0]);
        const auto right = static_cast<std::size_t>(gap[1]);
        gap_left_points_.push_back({xs[left], zs[left]});
        gap_right_points_.push_back({xs[right], zs[right]});
    }
    if (!gaps.empty()) {
        edge::Write(number_, static_cast<double>(gaps.size()), 0);
    }
    return status;
}

void FindGapTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    if (pinned) {
        return;
    }
    // These points lie at average minus profile, so a level stretch is drawn near z = 0 whatever
    // height the profile itself has.
    if (profile_usable_ && show_difference_) {
        auto points = batch.AddPrimitive<primitive::PointsPrimitive>(primitive::Primitive::Points, 0);
        points->x_points = difference_profile_->profile_data_x32;
        points->z_points = difference_profile_->profile_data_z32;
        points->color = kDifferenceBlue;
        points->point_pix_size = 1.5F;
    }
    for (std::size_t k = 0; k < gap_left_points_.size() && k < gap_right_points_.size(); ++k) {
        auto line = batch.AddPrimitive<primitive::LinePrimitive>(primitive::Primitive::Line, 0);
        line->SetTargetRunTimeGuid(GetRunTimeGuid());
        line->start_point = {gap_left_points_[k][0], gap_left_points_[k][1]};
        line->end_point = {gap_right_points_[k][0], gap_right_points_[k][1]};
        line->color = kResultYellow;
        line->start_arrow_visible = true;
        line->end_arrow_visible = true;
    }
}

}  // namespace Quorvane::tools
