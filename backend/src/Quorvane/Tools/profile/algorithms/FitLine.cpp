#include "Quorvane/Tools/profile/algorithms/FitLine.h"

#include "Quorvane/Tools/profile/algorithms/RegionPointWalk.h"

#include <algorithm>
#include <cmath>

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
    return kRelativeZeroSpread *
           (m.var_x + m.var_z + m.mean_x * m.mean_x + m.mean_z * m.mean_z);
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

bool Collect(const std::vector<const scan::ProfileData*>& profiles, const FitLine& fit, LineSums& sums,
             FitLine::LineParam* collector) {
    return WalkRegionPoints(profiles, fit.region_enabled, BoxesOf(fit.fit_regions),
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
    if (!Collect(PointersOf(profiles), *this, sums, nullptr) || sums.n < 2.0) {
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
    if (!Collect({&profile}, *this, sums, nullptr) || sums.n < 2.0) {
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
    if (!Collect(PointersOf(profiles), *this, sums, line.collect_points ? &line : nullptr) || sums.n < 2.0) {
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
