#pragma once

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"

#include <array>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// One characteristic point (x, z) of the valid points of a frame's profiles
// inside a rectangular region: the extremes in x or z (or a percentile of
// z), the mean point or the median point. Owned by one tool and used on the
// thread that runs its job; the result operations change neither the
// object nor the profiles.
class Position {
public:
    // (x, z, width, height): the corner with the smaller x and z, then the size.
    using Region = std::tuple<double, double, double, double>;
    using ProfileList = std::vector<std::shared_ptr<scan::ProfileData>>;
    // x, then z.
    using Result = std::array<double, 2>;

    // With the flag set the bounds become [x, x + width] and [z, z + height];
    // with it clear the bounds stay and are not used.
    void SetRegion(const std::pair<bool, Region>& region);
    void SetFilter10(const double& percentile) { max_z_percentile_ = percentile; }
    void SetFilter11(const double& percentile) { min_z_percentile_ = percentile; }
    void SetRegionFilter12(const double& coverage) { average_coverage_ = coverage; }
    void SetRegionFilter13(const double& coverage) { median_coverage_ = coverage; }

    // The extreme searches' pass over blocks as a processor without 256-bit
    // registers runs it, on any processor (both builds checked on one).
    static void UsePortableBlockPass(bool portable);

    // True with the point written to result; false (result unchanged) when
    // no point counts.
    bool GetMaxXResult(const ProfileList& profiles, Result& result) const;
    bool GetMinXResult(const ProfileList& profiles, Result& result) const;
    bool GetMaxZResult(const ProfileList& profiles, Result& result) const;
    bool GetMinZResult(const ProfileList& profiles, Result& result) const;
    bool GetAverageResult(const ProfileList& profiles, Result& result) const;
    bool GetMedianResult(const ProfileList& profiles, Result& result) const;

    // Index window [first, last] of [lower, upper] on the grid start + i * step
    // of count points (the shared profile index window). first >= count or
    // last < 0 means the window misses; so does every unusable step.
    static void GetRectIndex(const double& start, const double& step, const int& count, const double& lower,
                             const double& upper, int& first, int& last);
    // The same for [x, x + width], x + width taken in single precision, from
    // the unrounded quotients. A window wholly off the grid misses as above.
    static void GetRoiIndex(const double& start, const double& step, const int& count, const float& x,
                            const float& width, int& first, int& last);
    // GetRoiIndex, but an edge whose quotient, in single precision, lies
    // within 1e-7 above a whole number takes that number.
    static void GetRoiIndex2(const double& start, const double& step, const int& count, const float& x,
                             const float& width, int& first, int& last);

private:
    struct Span {
        int first = 0;
        int last = -1;
    };
    // Whether an examined point counts: measured, and inside the region's Z
    // band, and its X bound where the index window does not stand for it.
    struct PointTest {
        bool z_bound;
        bool x_bound;
        double x_min, x_max, z_min, z_max;
        bool Counts(double x, double z) const {
            const bool measured = IsMeasured(z) && std::isfinite(x);
            const bool inZ = !z_bound || (z_min <= z && z <= z_max);
            const bool inX = !x_bound || (x_min <= x && x <= x_max);
            return measured && inZ && inX;
        }
    };
    // Calls visitRange(x values, z values, first index, end index, test)
    // for each profile's examined index range in profile order; the span of
    // the first profile's window (window path only) goes to span.
    template <class VisitRange>
    void VisitExaminedRanges(const ProfileList& profiles, VisitRange&& visitRange, Span* span) const;
    // Calls visit(x, z) for every counting point, in the same order.
    template <class Visit>
    void VisitCountingPoints(const ProfileList& profiles, Visit&& visit, Span* span) const;
    template <bool kZKey, bool kNegate>
    struct BlockTest;
    // The counting point that better(point, best so far) keeps last; best
    // starts at `start`, which better must let every counting point beat.
    // better keeps only points whose key (z, or x) is at least (kLargest)
    // or at most the best's.
    template <bool kZKey, bool kLargest, class Better>
    bool KeepBest(const ProfileList& profiles, Better&& better, const Result& start, Result& result) const;
    bool ZRankResult(const ProfileList& profiles, double percentile, bool largest, Result& result) const;
    bool UsesWindow(const ProfileList& profiles) const;

    bool region_enabled_ = false;
    double x_min_ = 0.0;
    double x_max_ = 0.0;
    double z_min_ = 0.0;
    double z_max_ = 0.0;
    double max_z_percentile_ = 100.0;
    double min_z_percentile_ = 0.0;
    double average_coverage_ = 0.0;
    double median_coverage_ = 0.0;
};

}  // namespace Quorvane::tools
