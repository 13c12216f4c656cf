/*
 * Finds a point on the profile near the place where a fitted line meets its reference. Each run
 * intersects the lines, goes to the nearest present point and looks around it for gaps and a
 * corner. A gap wins over the corner; without one the corner, or in Bright mode the darkest spot
 * near it, becomes the point, and a step edge close by may move it once more. The searches are
 * static and work on point indexes, so a position is turned into an index with GridIndex before
 * each of them. Outputs and features are written on the failure paths too.
 */
#include "Quorvane/Tools/profile/FeaturePointTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/LineDrawing.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {

namespace {

// A meeting at this angle or less gives no point.
constexpr double kSmallestAngle = 5.0;
// These count points, not millimetres, so the windows scale with the pitch: at 0.1 mm the corner
// region of 100 points is 10 mm wide.
constexpr int kGapReach = 50;
constexpr int kStepReach = 20;
constexpr int kSideReach = 5;
constexpr int kDarkReach = 50;
constexpr int kCornerSpan = 100;

// The index is not checked here or in the two helpers below; callers first clamp it to the points
// of the profile.
bool PresentAt(const scan::ProfileData& profile, int index) {
    return IsMeasured(profile.profile_data_z32[static_cast<std::size_t>(index)]);
}
double XAt(const scan::ProfileData& profile, int index) {
    return profile.profile_data_x32[static_cast<std::size_t>(index)];
}
double ZAt(const scan::ProfileData& profile, int index) {
    return profile.profile_data_z32[static_cast<std::size_t>(index)];
}

}  // namespace

FeaturePointTool::FeaturePointTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : LineIntersectionTool(typeGuid, runTimeGuid, kToolType, LineReferenceType, false),
      corner_(std::make_shared<DetectCorner>()) {
    SetName("Profile Feature Point tool");
    SetShowNameIdentify("Profile Feature Point tool");
}

void FeaturePointTool::InitTool() {
    LineIntersectionTool::InitTool();
    auto& inputs = GetInputParameters();
    auto type = MakeNamedParameter<parameter::Int32ListOneActiveValueParameter>("Feature Type");
    type->AddListValue(Corner, "Corner", " Corner");
    type->AddListValue(Bright, "Bright", " Bright");
    type->ActiveListItemByKey(feature_type_);
    inputs[kFeatureTypeInput] = type;
    inputs[kStepThresholdInput] = edge::MakeFloat("Step threshold", step_threshold_, "mm");
}

void FeaturePointTool::CacheParamers() {
    LineIntersectionTool::CacheParamers();
    const int type = edge::KeyOf(GetInputParameterByIndex(kFeatureTypeInput), feature_type_);
    // A key that is neither kind leaves the previous choice in force.
    feature_type_ = type == Corner || type == Bright ? type : feature_type_;
    step_threshold_ = edge::FloatOf(GetInputParameterByIndex(kStepThresholdInput), step_threshold_);
}

// Walks the present points of the clipped window, remembering the last one that was followed by a
// missing point. Holes cut by either end of the window are left out, since one of their sides is
// unknown.
std::vector<std::pair<int, int>> FeaturePointTool::FindGaps(const scan::ProfileData& profile, int index) {
    const int n = static_cast<int>(PointCount(profile));
    const int lo = std::max(index - kGapReach, 0);
    const int hi = std::min(index + kGapReach, n);
    std::vector<std::pair<int, int>> gaps;
    int open = -1;
    for (int i = lo; i < hi; ++i) {
        if (!PresentAt(profile, i)) {
            continue;
        }
        // Closing comes before opening, so a lone point between two holes can serve both: present,
        // missing, present, missing, present gives (0, 2) and (2, 4).
        if (open >= 0 && i > lo && !PresentAt(profile, i - 1)) {
            gaps.emplace_back(open, i);
            open = -1;
        }
        if (i + 1 < hi && !PresentAt(profile, i + 1)) {
            open = i;
        }
    }
    return gaps;
}

void FeaturePointTool::RefineAtStep(const scan::ProfileData& profile, int c, double angle, double threshold,
                                    Placed& point) {
    const int n = static_cast<int>(PointCount(profile));
    const int lo = std::max(c - kStepReach, 0);
    const int hi = std::min(c + kStepReach + 1, n);
    double largest = 0.0;
    int at = c;
    // Stops two short of the end so that i + 1 stays inside the window.
    for (int i = lo; i <= hi - 2; ++i) {
        if (PresentAt(profile, i) && PresentAt(profile, i + 1)) {
            const double step = std::fabs(ZAt(profile, i) - ZAt(profile, i + 1));
            // Of several equally large steps the first one wins.
            if (step > largest) {
                largest = step;
                at = i;
            }
        }
    }
    // Written as a negation, so a NaN threshold also leaves the point as it came in.
    if (!(largest > threshold) || at < 0 || at + 1 >= n) {
        return;
    }
    point.x = XAt(profile, at) + profile.resolution / 2.0;
    const bool top = angle > 0.0;
    const double here = ZAt(profile, at);
    const double next = ZAt(profile, at + 1);
    // The edge of the higher side (or the foot of the lower one), over up
    // to five points on that side of the step.
    const bool leftSide = top ? here > next : here < next;
    double z = leftSide ? here : next;
    // z already holds the step's own point on this side. The scan adds at - 5 to at - 1 on the
    // left or at + 2 to at + 5 on the right, and is empty when the step lies at the border.
    const int from = leftSide ? std::max(at - kSideReach, 0) : std::min(at + 2, n);
    const int to = leftSide ? at - 1 : std::min(at + kSideReach, n - 1);
    for (int j = from; j <= to; ++j) {
        if (PresentAt(profile, j)) {
            z = top ? std::max(z, ZAt(profile, j)) : std::min(z, ZAt(profile, j));
        }
    }
    point.z = z;
}

void FeaturePointTool::FindDarkestSpot(const scan::ProfileData& profile, int c, Placed& point) {
    const int n = static_cast<int>(PointCount(profile));
    // Intensities are read by point index below, so a shorter list cannot be used and the point
    // stays as it is.
    if (profile.intensity.size() < static_cast<std::size_t>(n)) {
        return;
    }
    // A mean must be below 255 to win. If none is, the index stays at c and the height that came
    // in is kept.
    int best = 255;
    int bestIndex = c;
    bool won = false;
    for (int i = std::max(c - kDarkReach, 0); i < std::min(c + kDarkReach, n); ++i) {
        int count = 0;
        int sum = 0;
        // Averages up to four points, i - 2 to i + 1, in whole numbers; 10, 10, 200 and 200 give
        // 105. Missing points do not count, and a window without present points is skipped.
        for (int j = std::max(i - 2, 0); j < std::min(i + 2, n); ++j) {
            if (PresentAt(profile, j)) {
                ++count;
                sum += profile.intensity[static_cast<std::size_t>(j)];
            }
        }
        if (count != 0 && sum / count < best) {
            best = sum / count;
            bestIndex = i;
            won = true;
        }
    }
    if (won) {
        // A missing point under the darkest spot takes the height of the
        // nearest present point, never the missing mark.
        double x = kNoValue;
        double z = kNoValue;
        if (PresentAt(profile, bestIndex)) {
            point.z = ZAt(profile, bestIndex);
        } else if (NearestPresentPoint(profile, bestIndex, x, z)) {
            point.z = z;
        }
    }
    // Taken from the grid and not from the point's own x, so it also holds for a missing point.
    point.x = profile.x_begin + bestIndex * profile.resolution;
}

// The status of the base step is returned on every path; a failed intersection or point shows in
// the outputs alone.
std::int32_t FeaturePointTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    // The fit regions must be in place before Intersect fits the lines.
    if (IsAnchoringValid()) {
        ApplyFitRegions();
    }
    if (status == kStatusAnchoringFailed) {
        WriteAnchoringFailure();
        return status;
    }
    intersectPamResult record;
    // Without a profile, nothing of last frame stays valid.
    if (profiles.empty() || !profiles.front() || !Intersect(profiles, record)) {
        WriteFailure();
        return status;
    }
    // The negated test also turns away a NaN angle.
    if (!(std::fabs(record.angle) > kSmallestAngle)) {
        // The lines met, too flat: the features go out from the empty record.
        WriteNoMeeting();
        PublishFeatures();
        return status;
    }
    WriteIntersection(record);
    const scan::ProfileData& profile = *profiles.front();
    const double r = profile.resolution;
    Placed point;
    int index = 0;
    // If either search fails, found stays false and WritePoint is told that there is no point.
    bool found = GridIndex(profile, record.x, index) && NearestPresentPoint(profile, index, point.x, point.z);
    int pointIndex = 0;
    // The nearest present point may lie in another column than the intersection, so its index is
    // looked up anew.
    if (found && GridIndex(profile, point.x, pointIndex)) {
        const auto gaps = FindGaps(profile, pointIndex);
        const DisplayRange range = DisplayRange::FromSettings();
        // corner_ lives as long as the tool, so its region is set again in each run: at pitch 0.1,
        // from 5 before the point to 5 after it.
        corner_->region_enabled = true;
        corner_->x_min = point.x - kCornerSpan / 2 * r;
        corner_->x_max = corner_->x_min + kCornerSpan * r;
        corner_->z_min = range.z_min;
        corner_->z_max = range.z_max;
        std::vector<scan::ProfileData> copies;
        copies.reserve(profiles.size());
        for (const auto& each : profiles) {
            // Null entries are skipped, so there may be fewer copies than profiles.
            if (each) {
                copies.push_back(*each);
            }
        }
        DetectCorner::CornerResult corner;
        const bool cornerFound = corner_->compute(copies, corner) && std::isfinite(corner.corner_x) &&
                                 std::isfinite(corner.corner_z);
        int cornerIndex = 0;
        const bool cornerOnGrid = cornerFound && GridIndex(profile, corner.corner_x, cornerIndex);
        if (!gaps.empty()) {
            const int a = gaps.front().first;
            const int b = gaps.back().second;
            // Several gaps are treated as one, from the left side of the first to the right side
            // of the last: (0, 2) and (2, 4) give the middle of points 0 and 4. The corner then
            // merely tells where to look for a step.
            point = {(XAt(profile, a) + XAt(profile, b)) / 2.0, (ZAt(profile, a) + ZAt(profile, b)) / 2.0};
            if (cornerOnGrid) {
                RefineAtStep(profile, cornerIndex, record.angle, step_threshold_, point);
            }
        } else if (cornerOnGrid) {
            // Bright needs an intensity for each point; otherwise the corner is used as in Corner
            // mode.
            const bool bright = feature_type_ == Bright && profile.has_intensity &&
                                profile.intensity.size() >= PointCount(profile);
            if (!bright) {
                point = {corner.corner_x, corner.corner_z};
                RefineAtStep(profile, cornerIndex, record.angle, step_threshold_, point);
            } else {
                FindDarkestSpot(profile, cornerIndex, point);
                int darkIndex = 0;
                // The step search is now centred on the dark spot, which can lie up to 50 points
                // from the corner.
                if (GridIndex(profile, point.x, darkIndex)) {
                    RefineAtStep(profile, darkIndex, record.angle, step_threshold_, point);
                }
            }
        }
        found = std::isfinite(point.x) && std::isfinite(point.z);
    }
    WritePoint(found, point.x, point.z);
    PublishFeatures();
    return status;
}

void FeaturePointTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    // A validity of 0 means valid. The marker is added before the sections, which makes it the
    // first primitive of the batch.
    if (!pinned && edge::ValidOf(outputs_[X]) == 0) {
        static const std::string kNoTarget;
        SafeDrawing(batch, kNoTarget, false, 0)
            .Marker({edge::ValueOf(outputs_[PointX]), edge::ValueOf(outputs_[PointZ])}, kFeatureWhite);
    }
    DrawSections(batch, pinned, false, false);
}

}  // namespace Quorvane::tools
