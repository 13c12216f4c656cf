/*
 * Finds the extreme points of a list of profiles and derives boxes, centres and radii by angle
 * from them. The searches share two walks: one over a column window on the first profile's grid,
 * one over all points with a rectangle test. A walk hands accepted points to a callback, which
 * keeps the best so far and may end the profile early. The box functions turn four extremes, or a
 * rotated rectangle, into a result and return false when there is none. The circle function takes
 * a centre from such a search or from its input, gathers points by angle around it and then
 * smooths the radii.
 */
#include "Quorvane/Tools/profile/BoundingBoxMath.h"

#include "Quorvane/Tools/profile/algorithms/LegacyRotatedRect.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

constexpr double kBoxDegreesPerRadian = 57.29577951308232;
// Start values of the running best. A search for a maximum begins at -1e9 and one for a minimum at
// 1e9, so an ordinary coordinate beats them at once and raises the hit count.
constexpr double kNoHigh = -1e9;
constexpr double kNoLow = 1e9;

using Point = BoundingBoxMath::Point;
using Region = BoundingBoxMath::Region;

// Filters every point before it is compared. A height that was not measured or an X that is not
// finite would otherwise become an extreme or spoil a sum.
bool IsBoxPoint(double x, double z) {
    return IsMeasured(z) && std::isfinite(x);
}

bool InRegion(const Region& region, double x, double z) {
    // A region that is switched off accepts everything. The rectangle is closed on all sides: x =
    // 2 with width 3 accepts both 2.0 and 5.0.
    if (!region.first) {
        return true;
    }
    const auto& [rx, rz, width, height] = region.second;
    return rx <= x && x <= rx + width && rz <= z && z <= rz + height;
}

// The column range of [x, x + width] on the first profile's grid; empty
// when that profile is no usable grid.
IndexWindow ColumnRange(const BoundingBoxMath::ProfileList& profiles, double x, double width) {
    // The first profile stands for the grid of the whole list, so without it the window is empty
    // even if later entries hold points.
    if (profiles.empty() || !profiles.front()) {
        return {};
    }
    const scan::ProfileData& grid = *profiles.front();
    return ProfileIndexWindow(grid.x_begin, grid.resolution, PointCount(grid), x, x + width);
}

// Calls take(x, z) for the valid points of each profile inside the range
// and Z band, in the order asked; take returns true to stop the profile.
template <class Take>
void WalkColumns(const BoundingBoxMath::ProfileList& profiles, double x, double z, double width, double height,
                 bool lastProfileFirst, bool descending, Take&& take) {
    // The window is worked out once and its indices are applied to each profile, which presumes
    // that all of them share the first one's grid. X is not tested again per point; only the Z
    // band is.
    const IndexWindow window = ColumnRange(profiles, x, width);
    if (window.last < window.first) {
        return;
    }
    const std::size_t n = profiles.size();
    for (std::size_t step = 0; step < n; ++step) {
        const auto& profile = profiles[lastProfileFirst ? n - 1 - step : step];
        if (!profile) {
            continue;
        }
        // Each profile is cut to its own length. A window 3 .. 7 on a profile of 6 points ends at
        // 5 and is walked 3, 4, 5 or, descending, 5, 4, 3. The count is made signed before 1 is
        // taken off, so an empty profile gives -1 and no step.
        const long long end = std::min<long long>(window.last, static_cast<long long>(PointCount(*profile)) - 1);
        for (long long k = 0; k <= end - window.first; ++k) {
            const auto i = static_cast<std::size_t>(descending ? end - k : window.first + k);
            const double px = profile->profile_data_x32[i];
            const double pz = profile->profile_data_z32[i];
            // take stands last so that it sees accepted points only. The break leaves this
            // profile; the following ones are still walked.
            if (IsBoxPoint(px, pz) && z <= pz && pz <= z + height && take(px, pz)) {
                break;
            }
        }
    }
}

// The same over all points with the region's rectangle test.
template <class Take>
void WalkAll(const BoundingBoxMath::ProfileList& profiles, const Region& region, bool lastProfileFirst,
             bool descending, Take&& take) {
    // Needs no grid: each point is tested by its own X and Z, so this also serves unevenly spaced
    // profiles, at the price of visiting every index.
    const std::size_t n = profiles.size();
    for (std::size_t step = 0; step < n; ++step) {
        const auto& profile = profiles[lastProfileFirst ? n - 1 - step : step];
        if (!profile) {
            continue;
        }
        const std::size_t count = PointCount(*profile);
        for (std::size_t k = 0; k < count; ++k) {
            // k stays below count, so count - 1 - k cannot wrap, and an empty profile never enters
            // the loop.
            const std::size_t i = descending ? count - 1 - k : k;
            const double px = profile->profile_data_x32[i];
            const double pz = profile->profile_data_z32[i];
            if (IsBoxPoint(px, pz) && InRegion(region, px, pz) && take(px, pz)) {
                break;
            }
        }
    }
}

// An extreme search's running best; stop tells the walk to leave the profile.
struct Extreme {
    // point and count belong to the caller and are written in place. The count tells how often the
    // best was replaced, not how many points were seen; 0 means that nothing was found.
    Point& point;
    int& count;
    double best;
    bool greater;
    bool stop;

    bool Take(double x, double value, double z) {
        // Equal values replace the best, so among ties the point visited last wins. The walk's
        // direction and profile order therefore decide which point is reported.
        if (greater ? value >= best : value <= best) {
            best = value;
            point = {x, z};
            ++count;
            return stop;
        }
        return false;
    }
};

// Follows both height extremes in one pass. The field order matters, since the callers fill the
// four references by position.
struct ZExtremes {
    Point& highest;
    Point& lowest;
    int& count_highest;
    int& count_lowest;
    double high = kNoHigh;
    double low = kNoLow;

    bool Take(double x, double z) {
        // The two tests are independent because the first point has to become both highest and
        // lowest. Strict comparison keeps the earliest of equal heights: 1, 3, 3, 0 leaves the
        // first 3 as highest, with two hits on each side.
        if (z > high) {
            high = z;
            highest = {x, z};
            ++count_highest;
        }
        if (z < low) {
            low = z;
            lowest = {x, z};
            ++count_lowest;
        }
        // Never stops the walk, since any later point may be higher or lower.
        return false;
    }
};

// Circular distance of two angles in degrees, in [0, 180].
double AngularDistance(double a, double b) {
    // The shorter way round is taken: 350 and 10 differ by 340, which gives min(340, 20) = 20.
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// Calls visit(k) for every k whose angle start + k * step may lie within the
// tolerance of phi around the circle (a few more, never one twice), so a
// point is not compared with all angles.
template <class Visit>
void ForAnglesNear(double phi, double start, double step, std::size_t n, double tolerance, Visit&& visit) {
    // Far from the circle's own turn the window arithmetic loses its precision.
    if (!(tolerance < 179.0) || !(std::fabs(start) < 1e6) || !(std::fabs(phi) < 1e6)) {
        // The conditions above are written as negations so that NaN also ends up here. Visiting
        // every index is still correct, because the caller checks the exact distance itself.
        for (std::size_t k = 0; k < n; ++k) {
            visit(k);
        }
        return;
    }
    // Widens the window a little so that rounding in the divisions cannot drop an angle lying
    // exactly on the tolerance. The surplus is removed by the caller's own check.
    constexpr double kSlack = 1e-6;
    const double low = phi - tolerance - kSlack;
    const double high = phi + tolerance + kSlack;
    const double last = start + static_cast<double>(n - 1) * step;
    // The window around phi is repeated every 360 degrees over all turns the angle list can touch.
    // With start 0, step 10, 36 angles, phi 355 and tolerance 10, turn 0 gives index 35 (350
    // degrees) and turn -1 gives index 0. As the tolerance is below 179, the windows of two turns
    // do not overlap and no index comes twice.
    const double firstTurn = std::floor((start - high) / 360.0);
    const double lastTurn = std::ceil((last - low) / 360.0);
    for (double turn = firstTurn; turn <= lastTurn; turn += 1.0) {
        const double from = std::ceil((low + 360.0 * turn - start) / step);
        const double to = std::floor((high + 360.0 * turn - start) / step);
        // Clamped while still double, since from and to can be negative or lie past the last
        // index, which an unsigned index could not hold.
        const double first = std::max(from, 0.0);
        const double end = std::min(to, static_cast<double>(n - 1));
        for (double k = first; k <= end; k += 1.0) {
            visit(static_cast<std::size_t>(k));
        }
    }
}

// The order of the corners is left top, right top, left bottom, right bottom. OpenCV's y carries
// the profile's Z.
void SetBoxCorners(BoundingBoxMath::GetBoundingBox& box, const cv::Point2f& leftTop, const cv::Point2f& rightTop,
                   const cv::Point2f& leftBottom, const cv::Point2f& rightBottom) {
    box.left_top_x = leftTop.x;
    box.left_top_z = leftTop.y;
    box.right_top_x = rightTop.x;
    box.right_top_z = rightTop.y;
    box.left_bottom_x = leftBottom.x;
    box.left_bottom_z = leftBottom.y;
    box.right_bottom_x = rightBottom.x;
    box.right_bottom_z = rightBottom.y;
}

// The rightmost, leftmost, highest and lowest point with their hit counts.
struct FourExtremes {
    // The points start at (0, 0), which could also be a measured position, so only the counts tell
    // whether a point was found.
    Point right{};
    Point left{};
    Point high{};
    Point low{};
    int right_count = 0;
    int left_count = 0;
    int high_count = 0;
    int low_count = 0;

    // One accepted point is enough to satisfy all four searches, but a single empty search makes
    // the whole result unusable.
    bool Found() const { return right_count > 0 && left_count > 0 && high_count > 0 && low_count > 0; }
    // Within the region's columns and Z band.
    void InColumns(const BoundingBoxMath::ProfileList& profiles, const Region& region) {
        // Hands the rectangle to the column searches without looking at region.first; the callers
        // decide whether the region applies.
        const auto& [x, z, width, height] = region.second;
        BoundingBoxMath::GetMaxXRoi(profiles, x, z, width, height, right, right_count);
        BoundingBoxMath::GetZRoi(profiles, x, z, width, height, high, low, high_count, low_count);
        BoundingBoxMath::GetMinXRoi(profiles, x, z, width, height, left, left_count);
    }
};

}  // namespace

void BoundingBoxMath::GetRoiIndex(const double& origin, const double& step, const int& count, const double& x,
                                  const double& width, int& first, int& last) {
    // A negative count is raised to 0 before the conversion, as it would otherwise turn into a
    // huge unsigned size.
    const IndexWindow window =
        ProfileIndexWindow(origin, step, static_cast<std::size_t>(std::max(count, 0)), x, x + width);
    first = window.first;
    last = window.last;
}

void BoundingBoxMath::GetZRoi(const ProfileList& profiles, double x, double z, double width, double height,
                              Point& highest, Point& lowest, int& countHighest, int& countLowest) {
    ZExtremes search{highest, lowest, countHighest, countLowest};
    WalkColumns(profiles, x, z, width, height, false, false, [&](double px, double pz) { return search.Take(px, pz); });
}

void BoundingBoxMath::GetZAll(const ProfileList& profiles, const Region& region, Point& highest, Point& lowest,
                              int& countLowest, int& countHighest) {
    // This method takes countLowest before countHighest, the reverse of GetZRoi. Both are int
    // references, so a swapped call compiles without complaint.
    ZExtremes search{highest, lowest, countHighest, countLowest};
    WalkAll(profiles, region, false, false, [&](double px, double pz) { return search.Take(px, pz); });
}

void BoundingBoxMath::GetMaxXRoi(const ProfileList& profiles, double x, double z, double width, double height,
                                 Point& point, int& count) {
    // Walks from the highest index down and leaves a profile at its first hit, which is the
    // rightmost point as long as X rises with the index. Profiles are taken last to first, so on
    // equal X the one nearest the front of the list wins.
    Extreme search{point, count, kNoHigh, true, true};
    WalkColumns(profiles, x, z, width, height, true, true, [&](double px, double pz) { return search.Take(px, px, pz); });
}

void BoundingBoxMath::GetMinXRoi(const ProfileList& profiles, double x, double z, double width, double height,
                                 Point& point, int& count) {
    // The mirror of the maximum search: indices ascend, the first hit ends the profile, and on
    // equal X the profile nearest the end of the list wins.
    Extreme search{point, count, kNoLow, false, true};
    WalkColumns(profiles, x, z, width, height, false, false,
                [&](double px, double pz) { return search.Take(px, px, pz); });
}

void BoundingBoxMath::GetMaxXAll(const ProfileList& profiles, const Region& region, Point& point, int& count) {
    // Relies on rising X just as the column search does, but takes the region as a rectangle test
    // and so needs no usable grid.
    Extreme search{point, count, kNoHigh, true, true};
    WalkAll(profiles, region, true, true, [&](double px, double pz) { return search.Take(px, px, pz); });
}

void BoundingBoxMath::GetMinXAll(const ProfileList& profiles, const Region& region, Point& point, int& count) {
    Extreme search{point, count, kNoLow, false, true};
    WalkAll(profiles, region, false, false, [&](double px, double pz) { return search.Take(px, px, pz); });
}

void BoundingBoxMath::GetMaxXAllCircleRadii(const ProfileList& profiles, const Region& region, Point& point,
                                            int& count) {
    // stop is false here, so every point is compared and X may run in any order within a profile.
    Extreme search{point, count, kNoHigh, true, false};
    WalkAll(profiles, region, true, true, [&](double px, double pz) { return search.Take(px, px, pz); });
}

void BoundingBoxMath::GetMinXAllCircleRadii(const ProfileList& profiles, const Region& region, Point& point,
                                            int& count) {
    Extreme search{point, count, kNoLow, false, false};
    WalkAll(profiles, region, false, false, [&](double px, double pz) { return search.Take(px, px, pz); });
}

bool BoundingBoxMath::FindBoundingBoxResult(const ProfileList& profiles, const Region& region, GetBoundingBox& box) {
    if (profiles.empty() || !profiles.front()) {
        return false;
    }
    FourExtremes extremes;
    // With a region the search goes through the grid window, so a first profile without a usable
    // grid finds nothing and the function returns false. Without a region every point is visited.
    if (region.first) {
        extremes.InColumns(profiles, region);
    } else {
        BoundingBoxMath::GetMaxXAll(profiles, region, extremes.right, extremes.right_count);
        BoundingBoxMath::GetZAll(profiles, region, extremes.high, extremes.low, extremes.low_count,
                                 extremes.high_count);
        BoundingBoxMath::GetMinXAll(profiles, region, extremes.left, extremes.left_count);
    }
    // The pitch enters the width and the edges below, so a value that is not finite is refused
    // before anything is written to box.
    const double s = profiles.front()->resolution;
    if (!extremes.Found() || !std::isfinite(s)) {
        return false;
    }
    const Point& right = extremes.right;
    const Point& left = extremes.left;
    const Point& high = extremes.high;
    const Point& low = extremes.low;
    const double x1 = right[0];
    const double x0 = left[0];
    const double z1 = high[1];
    const double z0 = low[1];
    box.center_x = box.global_x = box.mid_x = box.top_mid_x = box.bottom_mid_x = (x1 + x0) / 2.0;
    box.center_z = (z1 + z0) / 2.0;
    // A sample stands for a column one pitch wide, so the box reaches half a pitch beyond the
    // outer samples. Samples from X 10.0 to 11.9 at 0.1 give a width of 2.0 with edges at 9.95 and
    // 11.95.
    box.width = x1 - x0 + s;
    // The added 0.001 keeps a flat profile from having a box of no height. With all points at Z 2
    // the height is 0.001, between 1.9995 and 2.0005, and the centre stays at 2.
    box.height = (z1 + 0.001) - z0;
    box.global_y = box.global_angle = 0.0;
    const double leftX = x0 - s / 2.0;
    const double rightX = x1 + s / 2.0;
    const double top = z1 + 0.0005;
    const double bottom = z0 - 0.0005;
    const double middle = bottom + box.height / 2.0;
    box.left_mid_x = leftX;
    box.right_mid_x = rightX;
    box.left_mid_z = box.right_mid_z = middle;
    box.top_mid_z = top;
    box.bottom_mid_z = bottom;
    box.left_top_x = box.left_bottom_x = leftX;
    box.right_top_x = box.right_bottom_x = rightX;
    box.left_top_z = box.right_top_z = top;
    box.left_bottom_z = box.right_bottom_z = bottom;
    return true;
}

bool BoundingBoxMath::FindBoundingBoxResultCircleRadii(const ProfileList& profiles, const Region& region,
                                                       GetBoundingBox& box) {
    if (profiles.empty() || !profiles.front()) {
        return false;
    }
    FourExtremes extremes;
    // Column indices mean something only on a uniform grid. Any other first profile takes the full
    // walk, where the rectangle test applies the region.
    if (region.first && IsUniformGrid(*profiles.front())) {
        extremes.InColumns(profiles, region);
    } else {
        BoundingBoxMath::GetMaxXAllCircleRadii(profiles, region, extremes.right, extremes.right_count);
        BoundingBoxMath::GetZAll(profiles, region, extremes.high, extremes.low, extremes.low_count,
                                 extremes.high_count);
        BoundingBoxMath::GetMinXAllCircleRadii(profiles, region, extremes.left, extremes.left_count);
    }
    if (!extremes.Found()) {
        return false;
    }
    // Only the centre is filled in; the other fields of box stay as the caller left them. Half a
    // pitch on either side would cancel out here.
    box.center_x = (extremes.right[0] + extremes.left[0]) / 2.0;
    box.center_z = (extremes.high[1] + extremes.low[1]) / 2.0;
    return true;
}

bool BoundingBoxMath::FindNonuniformBoundingBoxResult(const ProfileList& profiles, const Region& region,
                                                      GetBoundingBox& box) {
    if (profiles.empty() || !profiles.front()) {
        return false;
    }
    constexpr double kFloatLimit = static_cast<double>(std::numeric_limits<float>::max());
    std::vector<cv::Point2f> points;
    WalkAll(profiles, region, false, false, [&](double x, double z) {
        // Converting a double beyond the float range is undefined, so such points are left out
        // rather than clamped.
        if (std::fabs(x) < kFloatLimit && std::fabs(z) < kFloatLimit) {
            points.emplace_back(static_cast<float>(x), static_cast<float>(z));
        }
        return false;
    });
    const double s = profiles.front()->resolution;
    // At least four points are required before a rectangle is fitted.
    if (points.size() <= 3 || !std::isfinite(s)) {
        return false;
    }
    const cv::RotatedRect rect = LegacyMinAreaRect(points);
    cv::Point2f p[4];
    rect.points(p);
    // Sums of two corner coordinates are formed in float, as the corners are.
    auto half = [](float a, float b) { return static_cast<double>(a + b) / 2.0; };
    box.center_x = box.global_x = rect.center.x;
    box.center_z = rect.center.y;
    box.global_y = box.global_angle = 0.0;
    // Below 45 degrees the rectangle's own width lies closer to the X axis, so its sizes can be
    // used as they are.
    if (std::fabs(rect.angle) < 45.0F) {
        box.width = rect.size.width;
        box.height = rect.size.height;
        // The corners are sample positions, so the edge is moved out by half a pitch: two corners
        // at X 10.0 with s = 0.1 give (20.0 - 0.1) / 2 = 9.95.
        box.left_mid_x = (static_cast<double>(p[0].x + p[1].x) - s) / 2.0;
        box.left_mid_z = half(p[0].y, p[1].y);
        box.right_mid_x = (static_cast<double>(p[2].x + p[3].x) + s) / 2.0;
        box.right_mid_z = half(p[2].y, p[3].y);
        box.top_mid_x = half(p[1].x, p[2].x);
        box.top_mid_z = half(p[1].y, p[2].y);
        box.bottom_mid_x = half(p[0].x, p[3].x);
        box.bottom_mid_z = half(p[0].y, p[3].y);
        SetBoxCorners(box, p[0], p[3], p[1], p[2]);
    } else {
        // The rectangle's width runs closer to Z here, so the sizes change places: size.width 2
        // and size.height 30 give a box 30 wide and 2 high.
        box.width = rect.size.height;
        box.height = rect.size.width;
        box.left_mid_x = half(p[1].x, p[2].x);
        box.left_mid_z = half(p[1].y, p[2].y);
        box.right_mid_x = half(p[0].x, p[3].x);
        box.right_mid_z = half(p[0].y, p[3].y);
        box.top_mid_x = (static_cast<double>(p[0].x + p[1].x) - s) / 2.0;
        box.top_mid_z = half(p[0].y, p[1].y);
        box.bottom_mid_x = (static_cast<double>(p[2].x + p[3].x) + s) / 2.0;
        box.bottom_mid_z = half(p[2].y, p[3].y);
        SetBoxCorners(box, p[1], p[0], p[2], p[3]);
    }
    return true;
}

// Gives the direction from the centre to the point in degrees, with 0 along +X and 90 along +Z.
// The arctangent covers only -90 to 90, so the side of the centre decides what is added: an offset
// of (-1, 1) gives -45 + 180 = 135, and (1, -1) gives 360 - 45 = 315.
void BoundingBoxMath::ComputeArc(const double& x, const double& z, double& angle, const GetBoundingBox& box) {
    const double cx = box.center_x;
    const double cz = box.center_z;
    // Almost straight above or below the centre the quotient would blow up or divide by zero. A
    // point on the centre itself gets 270, because z > cz is false.
    if (std::fabs(x - cx) < 0.0001) {
        angle = z > cz ? 90.0 : 270.0;
        return;
    }
    const double t = std::atan((z - cz) / (x - cx)) * kBoxDegreesPerRadian;
    if (x > cx) {
        angle = z > cz ? t : (z < cz ? 360.0 + t : 0.0);
    } else {
        angle = z != cz ? 180.0 + t : 180.0;
    }
}

std::vector<double> BoundingBoxMath::CircleRadiiAngles(double start, double step, double end) {
    // The negated range test also refuses a step of NaN. An infinite end is accepted and just
    // means the full circle.
    if (!(step >= 1.0 && step < 180.0) || !std::isfinite(start) || std::isnan(end) ||
        !std::isfinite(start + 360.0)) {
        return {};
    }
    // The start is always included, even when the end lies before it. A step of at least 1 lets
    // 360 entries cover the circle.
    std::vector<double> angles{start};
    for (int j = 1; j < 360; ++j) {
        // Multiplied out rather than added up, so rounding does not build over the steps. Start 0,
        // step 90 and end 360 give 0, 90, 180 and 270; 360 is dropped because it would repeat the
        // start.
        const double a = start + j * step;
        if (!(a < start + 360.0) || a > end) {
            break;
        }
        angles.push_back(a);
    }
    return angles;
}

bool BoundingBoxMath::ComputeCircleRadii(const ProfileList& profiles, const CircleRadiiInput& input,
                                         CircleRadiiResult& result) {
    // An empty list stands for unusable angle input. Checking it here also guarantees n >= 1
    // further down, where n - 1 is formed unsigned.
    std::vector<double> angles = CircleRadiiAngles(input.angle_start, input.angle_step, input.angle_end);
    if (profiles.empty() || !profiles.front() || angles.empty() || std::isnan(input.angle_tolerance)) {
        return false;
    }
    GetBoundingBox centre;
    // Mode 0 derives the centre from the extremes of the same region. Any other mode uses the
    // given centre, which must be finite because every distance and angle is measured from it.
    if (input.center_mode == 0) {
        if (!FindBoundingBoxResultCircleRadii(profiles, input.region, centre)) {
            return false;
        }
    } else if (!std::isfinite(input.center_x) || !std::isfinite(input.center_z)) {
        return false;
    } else {
        centre.center_x = input.center_x;
        centre.center_z = input.center_z;
    }
    result.center_x = centre.center_x;
    result.center_z = centre.center_z;

    const std::size_t n = angles.size();
    // Per angle, side 0 the angle itself and side 1 its opposite.
    struct Side {
        bool found = false;
        double best = 1e9;
        Point point{};
        double sum_distance = 0.0;
        double sum_x = 0.0;
        double sum_z = 0.0;
        double count = 0.0;
    };
    std::vector<std::array<Side, 2>> sides(n);
    std::vector<std::array<double, 2>> targets(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double a = angles[k];
        // The opposite direction is kept within one turn for usual starts: 30 becomes 210, and 270
        // becomes 90.
        targets[k] = {a, a < 180.0 ? a + 180.0 : a - 180.0};
    }
    // Books one point under each angle it is close enough to. With a tolerance above half the
    // step, neighbouring angles share points.
    auto visit = [&](double x, double z) {
        double theta = 0.0;
        ComputeArc(x, z, theta, centre);
        const double d = std::hypot(x - centre.center_x, z - centre.center_z);
        for (std::size_t side = 0; side < 2; ++side) {
            // For the opposite side the point is turned back by 180 degrees, so one index search
            // over the angle list serves both sides. A point at 200 is opposite to angles near 20.
            const double facing = side == 0 ? theta : theta - 180.0;
            ForAnglesNear(facing, input.angle_start, input.angle_step, n, input.angle_tolerance, [&](std::size_t k) {
                // The exact test, needed because ForAnglesNear may offer a few indices too many.
                const double distance = AngularDistance(theta, targets[k][side]);
                if (!(distance <= input.angle_tolerance)) {
                    return;
                }
                Side& s = sides[k][side];
                s.found = true;
                // Averaging collects all points within the tolerance, while the other mode keeps
                // only the one closest in angle. The distance d to the centre plays no part in
                // that choice.
                if (input.average != 0) {
                    s.sum_distance += d;
                    s.sum_x += x;
                    s.sum_z += z;
                    s.count += 1.0;
                } else if (distance < s.best) {
                    // Ties keep the earlier point.
                    s.best = distance;
                    s.point = {x, z};
                }
            });
        }
    };
    const scan::ProfileData& grid = *profiles.front();
    // Both walks go front profile first with descending indices. That order settles ties in angle:
    // the point with the higher index in the earlier profile stays.
    if (IsUniformGrid(grid) && input.region.first) {
        const auto& [x, z, width, height] = input.region.second;
        WalkColumns(profiles, x, z, width, height, false, true, [&](double px, double pz) {
            visit(px, pz);
            return false;
        });
    } else {
        WalkAll(profiles, input.region, false, true, [&](double px, double pz) {
            visit(px, pz);
            return false;
        });
    }

    result.angles = angles;
    // All result lists are as long as the angles, and an angle without points keeps zeros, so
    // index k means the same angle in each of them.
    result.radii.assign(n, 0.0);
    result.diameters.assign(n, 0.0);
    result.points.assign(n, Point{0.0, 0.0});
    result.point_pairs.assign(n, std::array<Point, 2>{});
    auto pointOf = [&](const Side& s) {
        // count is at least 1 for a side marked as found, and the code below asks for found before
        // it calls either helper.
        return input.average != 0 ? Point{s.sum_x / s.count, s.sum_z / s.count} : s.point;
    };
    auto radiusOf = [&](const Side& s) {
        // The mean of the distances is not the distance of the mean point. Around (0, 0), the
        // points (3, 4) and (4, 3) average to a radius of 5, while their mean point (3.5, 3.5)
        // lies only about 4.95 away.
        return input.average != 0 ? s.sum_distance / s.count
                                  : std::hypot(s.point[0] - centre.center_x, s.point[1] - centre.center_z);
    };
    for (std::size_t k = 0; k < n; ++k) {
        const Side& at = sides[k][0];
        const Side& opposite = sides[k][1];
        if (!at.found) {
            continue;
        }
        result.points[k] = pointOf(at);
        result.radii[k] = radiusOf(at);
        // A diameter needs points on both sides; with only one, the radius is kept and the
        // diameter and the pair stay zero.
        if (opposite.found) {
            result.point_pairs[k] = {pointOf(at), pointOf(opposite)};
            result.diameters[k] = radiusOf(at) + radiusOf(opposite);
        }
    }

    const int h = input.smooth_half_width;
    if (h == 0) {
        result.smoothed_radii = result.radii;
        result.smoothed_diameters = result.diameters;
        return true;
    }
    result.smoothed_radii.assign(n, 0.0);
    result.smoothed_diameters.assign(n, 0.0);
    // A negative half width yields smoothed lists of zeros and still counts as success; the raw
    // radii and diameters remain available.
    if (h < 0) {
        return true;
    }
    // A window wider than the circle takes every angle once.
    const long long span = std::min<long long>(2LL * h + 1, static_cast<long long>(n));
    // When the window covers all n angles the walk starts at index 0, otherwise h places before k.
    // With n = 4 and h = 2 the span is cut from 5 to 4, so no angle is counted twice.
    const long long from = span == static_cast<long long>(n) ? 0 : -static_cast<long long>(h);
    auto meanOfPositive = [&](const std::vector<double>& values, std::size_t k) {
        double sum = 0.0;
        double count = 0.0;
        for (long long j = 0; j < span; ++j) {
            const long long shifted = span == static_cast<long long>(n) ? j : static_cast<long long>(k) + from + j;
            // The last angle is next to the first: with n = 8, h = 1 and k = 0 the indices are 7,
            // 0 and 1. Adding n before the second remainder is needed because % keeps the sign of
            // a negative number.
            const auto i = static_cast<std::size_t>(((shifted % static_cast<long long>(n)) + static_cast<long long>(n)) %
                                                    static_cast<long long>(n));
            // Zeros mark angles without a value and must not pull the mean down: 4, 0 and 6 give
            // 5.
            if (values[i] > 0.0) {
                sum += values[i];
                count += 1.0;
            }
        }
        return count > 0.0 ? sum / count : 0.0;
    };
    for (std::size_t k = 0; k < n; ++k) {
        // An angle without a radius of its own stays 0, so smoothing does not fill gaps from the
        // neighbours. The diameters follow the same rule.
        if (sides[k][0].found) {
            result.smoothed_radii[k] = meanOfPositive(result.radii, k);
        }
        if (result.diameters[k] > 0.0) {
            result.smoothed_diameters[k] = meanOfPositive(result.diameters, k);
        }
    }
    return true;
}

}  // namespace Quorvane::tools
