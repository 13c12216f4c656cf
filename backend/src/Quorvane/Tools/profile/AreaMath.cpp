#include "Quorvane/Tools/profile/AreaMath.h"

#include "Quorvane/Tools/profile/algorithms/FitLine.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {
namespace {

// Strips of 0.001 mm or less count in the area but are not drawn.
constexpr double kDrawnHeight = 0.001;
// Gaps up to the maximum gap plus this are bridged.
constexpr double kGapTolerance = 0.001;
// More interpolated strips than this in one gap is a setting no profile
// needs; such a gap is left open instead of filling memory.
constexpr double kMostBridgedStrips = 1.0e6;

// Number of interpolation intervals of a gap d on a grid of the step, or 0
// when the gap is not bridged.
double BridgeIntervals(double d, double step, double maxGap) {
    if (!(d - maxGap < kGapTolerance)) {
        return 0.0;
    }
    const double n = std::ceil(d / step + 0.5);
    return n > 2.0 && n <= kMostBridgedStrips ? n : 0.0;
}

// Running sums of the area and its first moments.
struct AreaSums {
    double x = 0.0;
    double z = 0.0;

    void Add(AreaMath::GetArea& result, double area, double x_, double zMiddle) {
        result.area += area;
        x += area * x_;
        z += area * zMiddle;
    }
    bool Finish(AreaMath::GetArea& result) const {
        if (result.segments.empty()) {
            return false;
        }
        // A zero area (two equal profiles) leaves the centroid without a
        // number; the caller flags such a centre as out of range.
        result.center_x = x / result.area;
        result.center_z = z / result.area;
        return true;
    }
};

struct SampleWindow {
    int first = 0;
    int last = -1;
    double z_low = 0.0;
    double z_high = 0.0;
    bool band = false;
    bool Holds(double z) const { return !band || (z_low <= z && z <= z_high); }
};

// The samples a computation visits: all, or those of the region's columns.
bool WindowOf(const AreaMath::ActiveInputParm& param, const scan::ProfileData& grid, SampleWindow& window) {
    const std::size_t count = PointCount(grid);
    if (!param.region_enabled) {
        window.first = 0;
        window.last = static_cast<int>(count) - 1;
        return count > 0;
    }
    const auto& [x, z, width, height] = param.region;
    int first = 0;
    int last = -1;
    AreaMath::GetRoiIndex(grid.x_begin, grid.resolution,
                          static_cast<int>(std::min<std::size_t>(count, 0x7fffffff)), x, width, first, last);
    if (last < 0 || first > last || static_cast<std::size_t>(first) >= count) {
        return false;
    }
    window = {first, last, z, z + height, true};
    return true;
}

// The one-profile strip rule against a base line z = slope x + intercept.
class OneProfileArea {
public:
    OneProfileArea(const AreaMath::ActiveInputParm& param, double step, double slope, double intercept,
                   AreaMath::GetArea& result)
        : param_(param), step_(step), slope_(slope), intercept_(intercept), result_(result) {}

    void Sample(double x, double z) {
        const double base = Base(x);
        if (!Beyond(z, base)) {
            // A dip ends the run: the next sample is not bridged across it.
            has_previous_ = false;
            return;
        }
        if (has_previous_) {
            Bridge(x, z);
        }
        const double height = std::fabs(z - base);
        sums_.Add(result_, height * step_, x, base + (z - base) * 0.5);
        if (height > kDrawnHeight) {
            result_.segments.push_back({x, base, x, z});
        }
        has_previous_ = true;
        previous_x_ = x;
        previous_z_ = z;
    }
    bool Finish() const { return sums_.Finish(result_); }

private:
    double Base(double x) const { return param_.baseline == 1 ? intercept_ + slope_ * x : 0.0; }
    bool Beyond(double z, double base) const { return param_.side == 1 ? z < base : z > base; }

    // The bridged strips are measured against the base value at the later
    // sample; above a rising fitted line such a strip is negative and takes
    // area away. Each is drawn from the line at its own x.
    void Bridge(double x, double z) {
        const double n = BridgeIntervals(x - previous_x_, step_, param_.max_gap);
        const double base = Base(x);
        for (double k = 1.0; k <= n - 2.0; k += 1.0) {
            const double xk = previous_x_ + k * step_;
            const double zk = previous_z_ + k * (z - previous_z_) / (n - 1.0);
            const double height = param_.side == 1 ? base - zk : zk - base;
            const double area = param_.side == 1 ? std::fabs(zk - base) * step_ : height * step_;
            sums_.Add(result_, area, xk, base + (zk - base) * 0.5);
            if (height > kDrawnHeight) {
                result_.segments.push_back({xk, Base(xk), xk, zk});
            }
        }
    }

    const AreaMath::ActiveInputParm& param_;
    double step_;
    double slope_;
    double intercept_;
    AreaMath::GetArea& result_;
    AreaSums sums_;
    bool has_previous_ = false;
    double previous_x_ = 0.0;
    double previous_z_ = 0.0;
};

bool IsUsableSample(double x, double z) {
    return IsMeasured(z) && std::isfinite(x);
}

}  // namespace

// The two profiles' heights after gap filling; a filled height counts as
// valid even where the sample it replaced lay outside the region's band.
struct AreaMath::Columns {
    const scan::ProfileData* first = nullptr;
    SampleWindow window;
    std::vector<double> z[2];
    std::vector<char> filled[2];
};

AreaMath::AreaMath() : fit_line(std::make_shared<FitLine>()) {}

void AreaMath::GetRoiIndex(double origin, double step, int count, double x, double width, int& left,
                           int& right) {
    const IndexWindow window =
        ProfileIndexWindow(origin, step, static_cast<std::size_t>(std::max(count, 0)), x, x + width);
    left = window.first;
    right = window.last;
}

bool AreaMath::Compute1(const scan::ProfileData& profile, GetArea& result) const {
    const double step = profile.resolution;
    if (!IsUsableGridPitch(step)) {
        return false;
    }
    double slope = 0.0;
    double intercept = 0.0;
    if (param_.baseline == 1) {
        FitLine::LineParam line;
        if (!fit_line || !fit_line->GetFitLineResult2(profile, line) || !std::isfinite(line.k) ||
            !std::isfinite(line.b)) {
            return false;
        }
        slope = result.slope = line.k;
        intercept = result.intercept = line.b;
    }
    SampleWindow window;
    if (!WindowOf(param_, profile, window)) {
        return false;
    }
    OneProfileArea area(param_, step, slope, intercept, result);
    for (int i = window.first; i <= window.last; ++i) {
        const double x = profile.profile_data_x32[static_cast<std::size_t>(i)];
        const double z = profile.profile_data_z32[static_cast<std::size_t>(i)];
        if (IsUsableSample(x, z) && window.Holds(z)) {
            area.Sample(x, z);
        }
    }
    return area.Finish();
}

bool AreaMath::Compute1(const std::vector<const scan::ProfileData*>& profiles, GetArea& result) const {
    if (profiles.size() < 2 || profiles[0] == nullptr || profiles[1] == nullptr) {
        return false;
    }
    Columns columns;
    columns.first = profiles[0];
    if (!WindowOf(param_, *profiles[0], columns.window)) {
        return false;
    }
    for (std::size_t p = 0; p < 2; ++p) {
        const scan::ProfileData& profile = *profiles[p];
        const std::size_t count = PointCount(profile);
        columns.z[p].assign(profile.profile_data_z32.begin(), profile.profile_data_z32.begin() + count);
        columns.filled[p].assign(count, 0);
        const double step = profile.resolution;
        if (!IsUsableGridPitch(step)) {
            continue;  // no grid to interpolate on: gaps stay open
        }
        const int end = std::min<long long>(columns.window.last, static_cast<long long>(count) - 1);
        int previous = -1;
        for (int i = columns.window.first; i <= end; ++i) {
            const double x = profile.profile_data_x32[static_cast<std::size_t>(i)];
            const double z = profile.profile_data_z32[static_cast<std::size_t>(i)];
            if (!IsUsableSample(x, z) || !columns.window.Holds(z)) {
                continue;
            }
            if (previous >= 0) {
                const double px = profile.profile_data_x32[static_cast<std::size_t>(previous)];
                const double pz = profile.profile_data_z32[static_cast<std::size_t>(previous)];
                const double n = BridgeIntervals(x - px, step, param_.max_gap);
                for (int k = 1; k <= static_cast<int>(n) - 2 && previous + k < i; ++k) {
                    columns.z[p][static_cast<std::size_t>(previous + k)] = pz + k * (z - pz) / (n - 1.0);
                    columns.filled[p][static_cast<std::size_t>(previous + k)] = 1;
                }
            }
            previous = i;
        }
    }
    return Compute2(columns, result);
}

bool AreaMath::Compute2(const Columns& columns, GetArea& result) const {
    const scan::ProfileData& grid = *columns.first;
    const double step = grid.resolution;
    if (!IsUsableGridPitch(step)) {
        return false;
    }
    const long long end = std::min<long long>({static_cast<long long>(columns.window.last),
                                               static_cast<long long>(columns.z[0].size()) - 1,
                                               static_cast<long long>(columns.z[1].size()) - 1});
    AreaSums sums;
    auto addColumn = [&](double x, double z1, double z2) {
        sums.Add(result, std::fabs(z1 - z2) * step, x, (z1 + z2) / 2.0);
        result.segments.push_back({x, z1, x, z2});
    };
    auto counts = [&](std::size_t p, std::size_t j) {
        const double z = columns.z[p][j];
        return columns.filled[p][j] != 0 || (IsMeasured(z) && columns.window.Holds(z));
    };
    bool hasPrevious = false;
    double px = 0.0;
    double pz1 = 0.0;
    double pz2 = 0.0;
    for (long long j = columns.window.first; j <= end; ++j) {
        const auto index = static_cast<std::size_t>(j);
        const double x = grid.profile_data_x32[index];
        if (!std::isfinite(x) || !counts(0, index) || !counts(1, index)) {
            continue;
        }
        const double z1 = columns.z[0][index];
        const double z2 = columns.z[1][index];
        if (hasPrevious) {
            const double n = BridgeIntervals(x - px, step, param_.max_gap);
            for (double k = 1.0; k <= n - 2.0; k += 1.0) {
                addColumn(px + k * step, pz1 + k * (z1 - pz1) / (n - 1.0), pz2 + k * (z2 - pz2) / (n - 1.0));
            }
        }
        addColumn(x, z1, z2);
        hasPrevious = true;
        px = x;
        pz1 = z1;
        pz2 = z2;
    }
    return sums.Finish(result);
}

}  // namespace Quorvane::tools
