/*
 * Finds the rotation and shift that lay a measured profile over a master, and measures how far two
 * aligned profiles differ. compute crops and bridges the input with LinearInterpolation,
 * optionally matches mean heights and searches an x shift with CalTransXBAB, then repeats Cal2dICP
 * and Tran2d, folding each step into one total transform. It needs window_master prepared and
 * flagged valid beforehand. TransProfile and GetResult are separate steps that compute does not
 * call: one resamples a transformed profile onto its grid, the other compares a profile with
 * master.
 */
#include "Quorvane/Tools/profile/algorithms/TemplateMatch.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace Quorvane::tools {
namespace {

constexpr double kInvalid = 1e9;

// NaN and infinity count as missing too. The marker is matched exactly, so code that moves heights
// must skip missing samples, or they would turn into ordinary ones.
bool Valid(double z) {
    return z != kInvalid && std::isfinite(z);
}

}  // namespace

// Copies the region's samples into target and fills inner gaps with straight lines. Heights
// outside the region's Z band count as missing and are bridged too; gaps at either end stay
// missing. Only target's x and z arrays are written, and they are already overwritten when too few
// usable samples make it return false.
bool TemplateMatch::LinearInterpolation(const scan::ProfileData& source, scan::ProfileData& target,
                                        const Region& region) {
    const std::size_t n = PointCount(source);
    if (n <= 2) {
        return false;
    }
    int first = 0;
    int last = static_cast<int>(n) - 1;
    double zLow = -kInvalid;
    double zHigh = kInvalid;
    if (region.first) {
        const auto& r = region.second;
        const IndexWindow window =
            ProfileIndexWindow(source.x_begin, source.resolution, n, r[0], r[0] + r[2]);
        if (window.Misses(n)) {
            return false;
        }
        first = window.first;
        last = window.last;
        zLow = r[1];
        zHigh = r[1] + r[3];
    }
    const std::size_t m = static_cast<std::size_t>(last - first + 1);
    target.profile_data_x32.assign(source.profile_data_x32.begin() + first,
                                   source.profile_data_x32.begin() + first + m);
    target.profile_data_z32.assign(m, kInvalid);
    const double* zs = source.profile_data_z32.data() + first;
    auto usable = [&](std::size_t k) { return Valid(zs[k]) && zs[k] >= zLow && zs[k] <= zHigh; };
    int usableCount = 0;
    long long gap = -1;  // last usable index before an open gap
    // The window's last sample is never examined: it stays missing.
    for (std::size_t k = 0; k + 1 < m; ++k) {
        if (!usable(k)) {
            continue;
        }
        ++usableCount;
        target.profile_data_z32[k] = zs[k];
        if (gap >= 0 && static_cast<long long>(k) > gap + 1) {
            const double z0 = zs[gap];
            const double span = static_cast<double>(static_cast<long long>(k) - gap);
            // With height 1 at index 3 and 5 at index 7 the span is 4, so indices 4, 5 and 6
            // become 2, 3 and 4.
            for (long long j = gap + 1; j < static_cast<long long>(k); ++j) {
                target.profile_data_z32[j] = z0 + static_cast<double>(j - gap) * (zs[k] - z0) / span;
            }
        }
        gap = static_cast<long long>(k);
    }
    return usableCount >= 2;
}

double TemplateMatch::MeanZ(const scan::ProfileData& profile) {
    double sum = 0.0;
    std::size_t count = 0;
    for (double z : profile.profile_data_z32) {
        if (Valid(z)) {
            sum += z;
            ++count;
        }
    }
    return count == 0 ? kInvalid : sum / static_cast<double>(count);
}

// Branch-and-bound search for the x shift, in whole samples, with the least summed height
// difference. Shift t pairs profile sample k with master sample k + t, so both must start at the
// same x, and a positive result moves the profile towards larger x. Returns 0 when nothing pairs
// or no shift beats staying put.
double TemplateMatch::CalTransXBAB(const scan::ProfileData& profile, double resolution) const {
    const auto& p = profile.profile_data_z32;
    const auto& m = window_master.profile_data_z32;
    const long long lengthP = static_cast<long long>(p.size());
    const long long lengthM = static_cast<long long>(m.size());
    const long long n = std::min(lengthP, lengthM);
    if (n == 0 || !(resolution > 0.0)) {
        return 0.0;
    }
    double c0 = 0.0;
    long long q = 0;
    for (long long k = 0; k < n; ++k) {
        if (Valid(p[k]) && Valid(m[k])) {
            c0 += std::fabs(p[k] - m[k]);
            ++q;
        }
    }
    if (q == 0) {
        return 0.0;
    }
    // Mean cost of a pair at shift 0, charged below for samples without a partner; otherwise a
    // large shift could win just by pairing fewer points.
    const double e = c0 / static_cast<double>(q);
    // The search reaches at most a fifth of the paired length. With q = 101 and resolution 0.1
    // that is 2.0, so r = 20 unless x_shift_window is smaller; with q = 3 it is 0.4 of a sample,
    // which rounds to 0 and ends the search.
    const double reach = std::min((static_cast<double>(q) - 1.0) * 0.2 * resolution, param->x_shift_window);
    const double steps = std::round(reach / resolution);
    if (!(steps >= 1.0)) {
        return 0.0;
    }
    const long long r = static_cast<long long>(std::min(steps, 1e9));
    auto pairCost = [&](long long k, long long t) {
        const long long i = k + t;
        return i >= 0 && i < lengthM && Valid(m[i]) ? std::fabs(p[k] - m[i]) : e;
    };
    // A shift pays e for every point without a partner; shift 0 is judged by
    // its paired points alone (c0).
    auto cost = [&](long long t) {
        // The loop leaves out the |t| samples that move off the end of the array, so they are
        // charged here, valid or not.
        double total = e * static_cast<double>(t < 0 ? -t : t);
        const long long from = t < 0 ? -t : 0;
        const long long to = t > 0 ? lengthP - 1 - t : lengthP - 1;
        for (long long k = from; k <= to; ++k) {
            if (Valid(p[k])) {
                total += pairCost(k, t);
            }
        }
        return total;
    };
    // ceil(r / 4) branches of 8 shifts from -r; the shift +r is never tried.
    std::vector<BABbranch> branches;
    // For r = 20 this gives 23 / 4 = 5 branches, starting at -20, -12, -4, 4 and 12; the last end
    // is cut to r.
    const long long branchCount = (r + 3) / 4;
    for (long long j = 0; j < branchCount; ++j) {
        const long long begin = -r + 8 * j;
        branches.push_back({static_cast<double>(begin), static_cast<double>(std::min(begin + 8, r)), 0.0});
    }
    long long sampled = 0;
    for (long long k = 0; k < n; k += 10) {
        if (!Valid(p[k])) {
            continue;
        }
        ++sampled;
        for (auto& branch : branches) {
            double least = std::numeric_limits<double>::infinity();
            for (auto t = static_cast<long long>(branch.shift_begin);
                 t < static_cast<long long>(branch.shift_end); ++t) {
                least = std::min(least, pairCost(k, t));
            }
            branch.bound += least;
        }
    }
    if (sampled > 0) {
        for (auto& branch : branches) {
            // Only every tenth sample was summed, so the bound is scaled up to the q pairs behind
            // c0 to make the two comparable.
            branch.bound *= static_cast<double>(q) / static_cast<double>(sampled);
        }
    }
    // The loop below stops at the first branch whose bound exceeds the best cost, which works only
    // if dcmp puts the smallest bounds first.
    std::stable_sort(branches.begin(), branches.end(), dcmp);
    double best = c0;
    long long bestShift = 0;
    for (const auto& branch : branches) {
        if (branch.bound > best) {
            break;
        }
        for (auto t = static_cast<long long>(branch.shift_begin);
             t < static_cast<long long>(branch.shift_end); ++t) {
            if (t == 0) {
                continue;
            }
            const double c = cost(t);
            if (c < best) {
                best = c;
                bestShift = t;
            }
        }
    }
    return static_cast<double>(bestShift) * resolution;
}

// One alignment step: pairs each usable profile point with the master height interpolated at the
// same x, then solves for the least-squares rigid motion. The outputs are written only when at
// least three pairs are found, so the caller must preset them; compute passes zeros, which leave
// the window where it is.
void TemplateMatch::Cal2dICP(const scan::ProfileData& profile, double resolution, double& angle, double& tx,
                             double& tz) const {
    const auto& mx = window_master.profile_data_x32;
    const auto& mz = window_master.profile_data_z32;
    const std::size_t lengthM = std::min(mx.size(), mz.size());
    if (lengthM == 0 || !(resolution > 0.0)) {
        return;
    }
    double xf = 0.0;
    double xl = 0.0;
    bool seen = false;
    for (std::size_t i = 0; i < lengthM; ++i) {
        if (Valid(mz[i])) {
            if (!seen) {
                xf = mx[i];
                seen = true;
            } else {
                xl = mx[i];
            }
        }
    }
    double n = 0, sx = 0, sz = 0, sc = 0, sxx = 0, sxc = 0, szx = 0, szc = 0;
    const std::size_t count = PointCount(profile);
    for (std::size_t k = 0; k < count; ++k) {
        const double x = profile.profile_data_x32[k];
        const double z = profile.profile_data_z32[k];
        if (!Valid(z) || x < xf) {
            continue;
        }
        if (x >= xl) {
            break;
        }
        // Position counted in master samples: with mx[0] = 2, resolution 0.1 and x = 2.37, u is
        // 3.7 and the neighbours are 3 and 4. Exactly on a sample both are the same and the slope
        // term is 0.
        const double u = (x - mx[0]) / resolution;
        const double i0 = std::floor(u);
        const double i1 = std::ceil(u);
        if (!(i0 >= 0.0) || i1 >= static_cast<double>(lengthM) - 1.0) {
            continue;
        }
        const auto a = static_cast<std::size_t>(i0);
        const auto b = static_cast<std::size_t>(i1);
        if (!Valid(mz[a]) || !Valid(mz[b])) {
            continue;
        }
        const double zeta = mz[a] + (x - mx[a]) * (mz[b] - mz[a]) / resolution;
        if (!(std::fabs(zeta - z) <= param->match_window)) {
            continue;
        }
        n += 1;
        sx += x;
        sz += z;
        sc += zeta;
        sxx += x * x;
        sxc += x * zeta;
        szx += z * x;
        szc += z * zeta;
    }
    if (n < 3) {
        return;
    }
    const double cxx = sxx / n - (sx / n) * (sx / n);
    const double cxc = sxc / n - (sx / n) * (sc / n);
    const double czx = szx / n - (sz / n) * (sx / n);
    const double czc = szc / n - (sz / n) * (sc / n);
    // Closed form of the best rotation; stays finite when the points have no
    // spread in one direction (a level profile).
    const double theta = std::atan2(cxc - czx, cxx + czc);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    angle = theta;
    tx = (sx + s * sz - c * sx) / n;
    tz = (sc - s * sx - c * sz) / n;
}

// Rotates about the origin, then shifts, in place. Both coordinates are read before either is
// written, as each result needs the old pair.
void TemplateMatch::Tran2d(scan::ProfileData& profile, double angle, double tx, double tz) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const std::size_t count = PointCount(profile);
    for (std::size_t i = 0; i < count; ++i) {
        const double x = profile.profile_data_x32[i];
        const double z = profile.profile_data_z32[i];
        if (!Valid(z)) {
            continue;
        }
        profile.profile_data_x32[i] = tx + c * x - s * z;
        profile.profile_data_z32[i] = c * z + s * x + tz;
    }
}

// Applies the transform, or its inverse when forward is false, and resamples onto the source's own
// grid. The inverse takes off the shift first and then turns by -angle. A source that is not a
// uniform grid leaves target as it was.
void TemplateMatch::TransProfile(const scan::ProfileData& source, scan::ProfileData& target, double angle,
                                 double tx, double tz, bool forward) {
    if (!IsUniformGrid(source)) {
        return;
    }
    const std::size_t n = PointCount(source);
    const double begin = source.x_begin;
    const double h = source.resolution;
    const double c = std::cos(angle);
    const double s = forward ? std::sin(angle) : std::sin(-angle);
    // A missing sample ends a run, so interpolation never crosses a gap; a run of one point has no
    // pair and sets nothing.
    std::vector<std::vector<std::array<double, 2>>> runs;
    bool open = false;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = source.profile_data_x32[i];
        const double z = source.profile_data_z32[i];
        if (!Valid(z)) {
            open = false;
            continue;
        }
        if (!open) {
            runs.emplace_back();
            open = true;
        }
        if (forward) {
            runs.back().push_back({tx + c * x - s * z, tz + s * x + c * z});
        } else {
            runs.back().push_back({c * (x - tx) - s * (z - tz), c * (z - tz) + s * (x - tx)});
        }
    }
    ResetToEmptyGrid(target, begin, h, n);
    const double inverse = 1.0 / h;
    const double lastIndex = static_cast<double>(n) - 1.0;
    for (const auto& run : runs) {
        for (std::size_t k = 1; k < run.size(); ++k) {
            const double x0 = run[k - 1][0];
            const double z0 = run[k - 1][1];
            const double x1 = run[k][0];
            const double z1 = run[k][1];
            // A pair reaching outside the grid or running backwards sets nothing.
            const double a = std::ceil((x0 - begin) * inverse);
            const double b = std::floor((x1 - begin) * inverse);
            if (!(0.0 <= a && a <= b && b <= lastIndex)) {
                continue;
            }
            const auto first = static_cast<std::size_t>(a);
            const auto last = static_cast<std::size_t>(b);
            // Two points almost above each other would make the division below blow up, so their
            // mean height is used.
            if (first == last && std::fabs(x1 - x0) < 1e-5) {
                target.profile_data_z32[first] = (z0 + z1) / 2.0;
                continue;
            }
            for (std::size_t j = first; j <= last; ++j) {
                target.profile_data_z32[j] =
                    z0 + (z1 - z0) * (begin + static_cast<double>(j) * h - x0) / (x1 - x0);
            }
        }
    }
}

// Compares sample by sample without moving anything, so aligned must already lie on master's grid,
// with x_begin and resolution exactly equal. difference receives aligned minus master, sign kept.
// With fewer than two pairs it returns false with difference filled but result untouched.
bool TemplateMatch::GetResult(const scan::ProfileData& aligned,
                              const std::shared_ptr<TemplateMatchResult>& result,
                              scan::ProfileData& difference) const {
    const std::size_t n = PointCount(aligned);
    if (!result || !aligned.uniform_sampling || !master_valid || aligned.x_begin != master.x_begin ||
        aligned.resolution != master.resolution || n != PointCount(master)) {
        return false;
    }
    ResetToEmptyGrid(difference, aligned.x_begin, aligned.resolution, n);
    const auto& az = aligned.profile_data_z32;
    const auto& mz = master.profile_data_z32;
    double sumD2 = 0, sumAbs = 0, sumAA = 0, sumMM = 0, sumAM = 0, count = 0;
    std::size_t worst = 0;
    double worstAbs = -1.0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!Valid(az[i]) || !Valid(mz[i])) {
            continue;
        }
        const double d = az[i] - mz[i];
        difference.profile_data_z32[i] = d;
        sumD2 += d * d;
        sumAbs += std::fabs(d);
        sumAA += az[i] * az[i];
        sumMM += mz[i] * mz[i];
        sumAM += az[i] * mz[i];
        count += 1;
        if (std::fabs(d) > worstAbs) {
            worstAbs = std::fabs(d);
            worst = i;
        }
    }
    if (count < 2) {
        return false;
    }
    auto& r = *result;
    r.max_height_difference = worstAbs;
    r.max_difference_x = aligned.profile_data_x32[worst];
    r.max_difference_z = az[worst];
    r.master_max_x = master.profile_data_x32[worst];
    r.master_max_z = mz[worst];
    r.difference_sum = sumAbs;
    r.difference_average = sumAbs / count;
    // Spread of the absolute differences, not the signed ones: 1 and -3 give sumAbs 4 and sumD2
    // 10, so (10 - 16 / 2) / 2 = 1. The clamp keeps a slightly negative rounding error out of the
    // square root.
    r.variance = std::max(0.0, (sumD2 - sumAbs * sumAbs / count) / count);
    r.standard_deviation = std::sqrt(r.variance);
    // Heights count from z = 0, not from their mean, so proportional profiles such as (1, 2) and
    // (2, 4) score 1.
    const double denominator = std::sqrt(sumMM * sumAA);
    r.matching_score =
        denominator > 0.0 ? std::fabs(sumAM / denominator) : std::numeric_limits<double>::quiet_NaN();
    return true;
}

bool TemplateMatch::compute(const scan::ProfileData& profile,
                            const std::shared_ptr<TemplateMatchResult>& result) {
    // The pitch may differ by up to 1e-4, but both ends must match exactly. result is written only
    // at the end, so a false return leaves it unchanged.
    if (!result || !IsUniformGrid(profile) || !window_master_valid ||
        std::fabs(profile.resolution - master.resolution) > 1e-4 || profile.x_begin != master.x_begin ||
        profile.x_end != master.x_end) {
        return false;
    }
    scan::ProfileData window;
    if (!LinearInterpolation(profile, window, param->region)) {
        return false;
    }
    double shiftX = 0.0;
    double shiftZ = 0.0;
    double angle = 0.0;
    if (param->coarse_align) {
        // Mean heights are matched first because CalTransXBAB compares heights directly, and a z
        // offset would swamp the differences it looks for.
        const double dz = MeanZ(window_master) - MeanZ(window);
        for (double& z : window.profile_data_z32) {
            if (Valid(z)) {
                z += dz;
            }
        }
        const double s = CalTransXBAB(window, profile.resolution);
        for (double& x : window.profile_data_x32) {
            x += s;
        }
        shiftX = s;
        shiftZ = dz;
    }
    if (param->fine_align && param->max_iteration > 0) {
        for (std::int32_t i = 0; i < param->max_iteration; ++i) {
            double theta = 0.0;
            double tx = 0.0;
            double tz = 0.0;
            Cal2dICP(window, profile.resolution, theta, tx, tz);
            Tran2d(window, theta, tx, tz);
            const double c = std::cos(theta);
            const double s = std::sin(theta);
            // The step also turns the shift found so far: (2, 0) turned by 0.1 becomes about
            // (1.990, 0.200) before tx and tz are added. Both lines need the old shiftX and
            // shiftZ, hence the temporaries.
            const double x = tx + c * shiftX - s * shiftZ;
            const double z = s * shiftX + c * shiftZ + tz;
            shiftX = x;
            shiftZ = z;
            angle += theta;
        }
    }
    result->angle = angle;
    result->trans_x = shiftX;
    result->trans_z = shiftZ;
    return true;
}

}  // namespace Quorvane::tools
