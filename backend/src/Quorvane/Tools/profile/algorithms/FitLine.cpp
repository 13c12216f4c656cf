#include "Quorvane/Tools/profile/algorithms/FitLine.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/Tools/profile/algorithms/RegionPointWalk.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Quorvane::tools {
namespace {

// Running sums of the accepted points.
struct LineSums {
    double n = 0.0;
    double sx = 0.0;
    double sz = 0.0;
    double sxx = 0.0;
    double szz = 0.0;
    double sxz = 0.0;

    void Add(double x, double z) {
        n += 1.0;
        sx += x;
        sz += z;
        sxx += x * x;
        szz += z * z;
        sxz += x * z;
    }
};

struct Moments {
    double mean_x = 0.0;
    double mean_z = 0.0;
    double var_x = 0.0;
    double var_z = 0.0;
    double cov_xz = 0.0;
};

Moments MomentsOf(const LineSums& sums) {
    Moments m;
    m.mean_x = sums.sx / sums.n;
    m.mean_z = sums.sz / sums.n;
    m.var_x = sums.sxx / sums.n - m.mean_x * m.mean_x;
    m.var_z = sums.szz / sums.n - m.mean_z * m.mean_z;
    m.cov_xz = sums.sxz / sums.n - m.mean_x * m.mean_z;
    return m;
}

constexpr double kRelativeZeroSpread = 1e-10;

// Variances at or below this are rounding of the sums (they scale with the
// squared coordinates): the points are then vertical or at one place.
double SpreadFloor(const Moments& m) {
    return kRelativeZeroSpread * (m.var_x + m.var_z + m.mean_x * m.mean_x + m.mean_z * m.mean_z);
}

// D = lambda_max - var_z of the covariance matrix; k = cov / D.
double MajorAxisDenominator(const Moments& m) {
    const double diff = m.var_x - m.var_z;
    const double h = std::sqrt(diff * diff + 4.0 * m.cov_xz * m.cov_xz);
    return (diff + h) / 2.0;
}

std::vector<FitBox> BoxesOf(const std::vector<FitLine::Bounds>& regions) {
    std::vector<FitBox> boxes;
    boxes.reserve(regions.size());
    for (const FitLine::Bounds& r : regions) {
        boxes.push_back(FitBox{r[0], r[2], r[1], r[3]});
    }
    return boxes;
}

std::vector<const scan::ProfileData*> PointersOf(const FitLine::ProfileList& profiles) {
    std::vector<const scan::ProfileData*> pointers;
    pointers.reserve(profiles.size());
    for (const auto& profile : profiles) {
        pointers.push_back(profile.get());
    }
    return pointers;
}

// Points of a block whose counting points are found as one mask first.
constexpr std::size_t kBlock = 64;
// Two lanes, the width every processor's vector registers hold.
using Lanes = double __attribute__((vector_size(16)));
using LaneMasks = std::int64_t __attribute__((vector_size(16)));

// Bit i set when point i of the block counts.
std::uint64_t CountingBits(const double* xs, const double* zs, const FiniteBounds& x, const FiniteBounds& z) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kBlock; i += 2) {
        Lanes px;
        Lanes pz;
        std::memcpy(&px, xs + i, sizeof px);
        std::memcpy(&pz, zs + i, sizeof pz);
        const LaneMasks counts = CountingLanes(px, pz, x, z);
        bits |= ((static_cast<std::uint64_t>(counts[0]) & 1U) | (static_cast<std::uint64_t>(counts[1]) & 2U))
                << i;
    }
    return bits;
}

// The points [from, to) that are measured and within both bounds added in
// order: the same sums, bit for bit, as the point-by-point walk. Each block's
// counting points are found by one mask, so points that do not count cost
// neither a branch each nor a place in the chain of additions.
void AddPointsWithin(const double* xs, const double* zs, std::size_t from, std::size_t to,
                     const FiniteBounds& x, const FiniteBounds& z, std::size_t& n, LineSums& sums) {
    double sx = sums.sx;
    double sz = sums.sz;
    double sxx = sums.sxx;
    double szz = sums.szz;
    double sxz = sums.sxz;
    const auto add = [&](std::size_t i) {
        const double px = xs[i];
        const double pz = zs[i];
        ++n;
        sx += px;
        sz += pz;
        sxx += px * px;
        szz += pz * pz;
        sxz += px * pz;
    };
    std::size_t i = from;
    for (; to - i >= kBlock; i += kBlock) {
        for (std::uint64_t bits = CountingBits(xs + i, zs + i, x, z); bits != 0; bits &= bits - 1) {
            add(i + static_cast<std::size_t>(__builtin_ctzll(bits)));
        }
    }
    for (; i < to; ++i) {
        const double px = xs[i];
        const double pz = zs[i];
        if (pz != scan::InvalidValue && z.low <= pz && pz <= z.high && x.low <= px && px <= x.high) {
            add(i);
        }
    }
    sums.sx = sx;
    sums.sz = sz;
    sums.sxx = sxx;
    sums.szz = szz;
    sums.sxz = sxz;
}

// The sums of WalkRegionPoints' taken points for no box or one box, in its
// order, without gathering the boxes; false where WalkRegionPoints gives
// false. Not for more boxes: `handled` stays false.
bool SumOneBox(const std::vector<const scan::ProfileData*>& profiles, const FitLine& fit,
               bool skipBoxEndingAtLast, LineSums& sums, bool& handled) {
    handled = fit.fit_regions.size() <= 1 || !fit.region_enabled;
    if (!handled) {
        return false;
    }
    if (profiles.empty() || profiles.front() == nullptr) {
        return false;
    }
    std::size_t n = 0;
    const bool boxed = fit.region_enabled && !fit.fit_regions.empty();
    const scan::ProfileData& gridProfile = *profiles.front();
    if (fit.region_enabled && IsUniformGrid(gridProfile)) {
        if (!boxed) {
            return true;  // no box: nothing examined
        }
        const FitLine::Bounds& box = fit.fit_regions.front();
        const std::size_t count = PointCount(gridProfile);
        const IndexWindow window =
            ProfileIndexWindow(gridProfile.x_begin, gridProfile.resolution, count, box[0], box[2]);
        if (static_cast<std::size_t>(window.first) >= count || window.last < 0) {
            return false;
        }
        const int start = std::max(window.first, 0);
        const bool scanned = skipBoxEndingAtLast ? window.last > 0 : window.last >= 0;
        for (const scan::ProfileData* profile : profiles) {
            if (profile == nullptr || !scanned || window.last < start) {
                continue;
            }
            const long long end =
                std::min<long long>(window.last, static_cast<long long>(PointCount(*profile)) - 1);
            if (end < start) {
                continue;
            }
            AddPointsWithin(profile->profile_data_x32.data(), profile->profile_data_z32.data(),
                            static_cast<std::size_t>(start), static_cast<std::size_t>(end) + 1,
                            FiniteBounds::Any(), FiniteBounds::Of(box[1], box[3]), n, sums);
        }
    } else {
        const FiniteBounds x = boxed
                                   ? FiniteBounds::Of(fit.fit_regions.front()[0], fit.fit_regions.front()[2])
                                   : FiniteBounds::Any();
        const FiniteBounds z = boxed
                                   ? FiniteBounds::Of(fit.fit_regions.front()[1], fit.fit_regions.front()[3])
                                   : FiniteBounds::Any();
        if (fit.region_enabled && !boxed) {
            return true;  // no box takes a point
        }
        for (const scan::ProfileData* profile : profiles) {
            if (profile != nullptr) {
                AddPointsWithin(profile->profile_data_x32.data(), profile->profile_data_z32.data(), 0,
                                PointCount(*profile), x, z, n, sums);
            }
        }
    }
    sums.n = static_cast<double>(n);
    return true;
}

// `skipBoxEndingAtLast`: the several-profile orthogonal fit passes over a
// box whose window ends at the last examined index.
bool Collect(const std::vector<const scan::ProfileData*>& profiles, const FitLine& fit,
             bool skipBoxEndingAtLast, LineSums& sums, FitLine::LineParam* collector) {
    if (collector == nullptr) {
        bool handled = false;
        const bool walked = SumOneBox(profiles, fit, skipBoxEndingAtLast, sums, handled);
        if (handled) {
            return walked;
        }
    }
    return WalkRegionPoints(profiles, fit.region_enabled, BoxesOf(fit.fit_regions), skipBoxEndingAtLast,
                            [&](std::size_t, int index, double x, double z, int taker) {
                                if (taker >= 0) {
                                    sums.Add(x, z);
                                }
                                if (collector != nullptr) {
                                    collector->points.push_back(FitLine::PointEntry{index, x, z});
                                }
                            });
}

bool WriteLine(double k, double b, FitLine::LineParam& line) {
    if (!std::isfinite(k) || !std::isfinite(b)) {
        return false;
    }
    line.k = k;
    line.b = b;
    return true;
}

}  // namespace

void FitLine::SetFitRegion(const std::pair<bool, std::vector<Region>>& regions) {
    region_enabled = regions.first;
    fit_regions.clear();
    for (const Region& r : regions.second) {
        const auto& [x, z, width, height] = r;
        fit_regions.push_back(Bounds{x, z, x + width, z + height});
    }
    std::sort(fit_regions.begin(), fit_regions.end(), BeginXScend);
}

bool FitLine::BeginXScend(const Bounds& a, const Bounds& b) {
    return a[0] < b[0];
}

void FitLine::GetRectIndex(double x_sample_begin, double resolution, int count, double x_min, double x_max,
                           int& first, int& last) {
    const IndexWindow window = ProfileIndexWindow(x_sample_begin, resolution,
                                                  static_cast<std::size_t>(std::max(count, 0)), x_min, x_max);
    first = window.first;
    last = window.last;
}

bool FitLine::GetFitLineResult1(const ProfileList& profiles, LineParam& line) const {
    LineSums sums;
    if (!Collect(PointersOf(profiles), *this, false, sums, nullptr) || sums.n < 2.0) {
        return false;
    }
    const Moments m = MomentsOf(sums);
    if (!(m.var_x > SpreadFloor(m))) {
        return false;  // vertical (or a single position): no slope in Z over X
    }
    const double k = m.cov_xz / m.var_x;
    return WriteLine(k, m.mean_z - k * m.mean_x, line);
}

bool FitLine::GetFitLineResult2(const scan::ProfileData& profile, LineParam& line) const {
    LineSums sums;
    if (!Collect({&profile}, *this, false, sums, nullptr) || sums.n < 2.0) {
        return false;
    }
    const Moments m = MomentsOf(sums);
    const double d = MajorAxisDenominator(m);
    if (!(d > SpreadFloor(m))) {
        return false;  // vertical or all points at one place
    }
    const double k = m.cov_xz / d;
    return WriteLine(k, m.mean_z - k * m.mean_x, line);
}

bool FitLine::GetFitLineResult2(const ProfileList& profiles, LineParam& line) const {
    LineSums sums;
    if (!Collect(PointersOf(profiles), *this, true, sums, line.collect_points ? &line : nullptr) ||
        sums.n < 2.0) {
        return false;
    }
    const Moments m = MomentsOf(sums);
    const double d = MajorAxisDenominator(m);
    double k = 10000.0;
    double b = -10000.0 * m.mean_x;
    if (std::fabs(d) > 1e-5) {
        k = m.cov_xz / d;
        b = m.mean_z - k * m.mean_x;
    }
    if (!WriteLine(k, b, line)) {
        return false;
    }
    line.fit_k = k;
    line.fit_b = b;
    return true;
}

}  // namespace Quorvane::tools
