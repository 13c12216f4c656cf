#include "Quorvane/Tools/profile/algorithms/Position.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace Quorvane::tools {
namespace {

// Sample rank of a percentile among n sorted values, 1-based. The small
// allowance keeps n * 100 / 100 at n where the product rounds just below.
std::size_t PercentileRank(std::size_t n, double percentile) {
    const double rank = std::floor(static_cast<double>(n) * percentile / 100.0 + 1e-9);
    if (!(rank >= 1.0)) {
        return 1;
    }
    return rank >= static_cast<double>(n) ? n : static_cast<std::size_t>(rank);
}

// Quotient edge for GetRoiIndex2: a single-precision quotient within 1e-7
// above a whole number is that number.
double SnappedEdge(double quotient, bool lower) {
    const double single = static_cast<double>(static_cast<float>(quotient));
    const double whole = std::trunc(single);
    if (single - whole <= 1e-7) {
        return whole;
    }
    return lower ? std::ceil(quotient) : std::floor(quotient);
}

// first in [0, count], last in [-1, count - 1]: a window off the grid stays
// empty instead of shrinking onto the end sample. Clamped in double first.
void ClampWindow(double first, double last, int count, int& firstOut, int& lastOut) {
    if (count <= 0 || !std::isfinite(first) || !std::isfinite(last)) {
        firstOut = 0;
        lastOut = -1;
        return;
    }
    const double end = static_cast<double>(count);
    firstOut = static_cast<int>(std::clamp(first, 0.0, end));
    lastOut = static_cast<int>(std::clamp(last, -1.0, end - 1.0));
}

template <class Edge>
void RoiWindow(const double& start, const double& step, const int& count, const float& x, const float& width,
               Edge&& edge, int& first, int& last) {
    if (!IsUsableGridPitch(step) || !std::isfinite(start)) {
        first = 0;
        last = -1;
        return;
    }
    const float upper = x + width;
    const double lowerQuotient = (static_cast<double>(x) - start) / step;
    const double upperQuotient = (static_cast<double>(upper) - start) / step;
    ClampWindow(edge(lowerQuotient, true), edge(upperQuotient, false), count, first, last);
}

// Starts of the extreme searches that every counting (finite) point beats.
constexpr Position::Result kLowest{-std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity()};
constexpr Position::Result kHighest{std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::infinity()};

// Points of a block that the extreme searches first pass over as a whole.
constexpr std::size_t kBlock = 64;
// Two lanes, the width every processor's vector registers hold (wider
// vectors built from halves narrow and widen their masks at every step).
using Lanes = double __attribute__((vector_size(16)));
constexpr std::size_t kLanes = 2;
// Four lanes, for the build of the block pass for 256-bit registers. They
// pass only between functions of this file that are built into that build,
// so the note that such vectors are passed differently with and without
// 256-bit registers does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
using WideLanes = double __attribute__((vector_size(32)));

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define POSITION_WIDE_BLOCKS 1
std::atomic<bool> portable_blocks{false};

bool HasWideRegisters() {
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide && !portable_blocks.load(std::memory_order_relaxed);
}
#endif

template <class V>
using MasksOf = decltype(std::declval<V>() > std::declval<V>());

template <class V>
[[gnu::always_inline]] inline V LanesAt(const double* from) {
    V lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

template <class V>
[[gnu::always_inline]] inline V EveryLane(double value) {
    V lanes{};
    for (std::size_t lane = 0; lane < sizeof(V) / sizeof(double); ++lane) {
        lanes[lane] = value;
    }
    return lanes;
}

template <class To, class From>
[[gnu::always_inline]] inline To BitsAs(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// `chosen` where the mask is set, `other` elsewhere, by the bits: a select
// on the mask's truth would first narrow it where 64-bit lanes cannot be
// compared as whole numbers.
template <class V>
[[gnu::always_inline]] inline V Select(const MasksOf<V>& mask, const V& chosen, const V& other) {
    using M = MasksOf<V>;
    return BitsAs<V>((BitsAs<M>(chosen) & mask) | (BitsAs<M>(other) & ~mask));
}

// The bounds of a point test on one axis: the region's where it bounds
// that axis, any finite value elsewhere.
FiniteBounds BoundsOf(bool bound, double low, double high) {
    return bound ? FiniteBounds::Of(low, high) : FiniteBounds::Any();
}

}  // namespace

// The largest key (x or z; negated for the smallest, kNegate) of a block's
// counting points, -infinity when none counts: a block whose value cannot
// beat the best so far holds no point the exact walk would keep.
template <bool kZKey, bool kNegate>
struct Position::BlockTest {
    FiniteBounds x;
    FiniteBounds z;

    explicit BlockTest(const PointTest& test)
        : x(BoundsOf(test.x_bound, test.x_min, test.x_max)),
          z(BoundsOf(test.z_bound, test.z_min, test.z_max)) {}

    // Each lane's key where its point counts, -infinity elsewhere.
    template <class V = Lanes>
    [[gnu::always_inline]] V Offer(const double* xs, const double* zs) const {
        const V px = LanesAt<V>(xs);
        const V pz = LanesAt<V>(zs);
        const MasksOf<V> counts = CountingLanes(px, pz, x, z);
        const V key = kZKey ? pz : px;
        return Select<V>(counts, kNegate ? -key : key,
                         EveryLane<V>(-std::numeric_limits<double>::infinity()));
    }
    template <class V>
    [[gnu::always_inline]] double LargestOf(const double* xs, const double* zs) const {
        // Two chains of maxima, so neither waits on the other.
        constexpr std::size_t kWidth = sizeof(V) / sizeof(double);
        V first = Offer<V>(xs, zs);
        V second = Offer<V>(xs + kWidth, zs + kWidth);
        for (std::size_t i = 2 * kWidth; i < kBlock; i += 2 * kWidth) {
            const V a = Offer<V>(xs + i, zs + i);
            const V b = Offer<V>(xs + i + kWidth, zs + i + kWidth);
            first = Select<V>(a > first, a, first);
            second = Select<V>(b > second, b, second);
        }
        const V both = Select<V>(first > second, first, second);
        double largest = both[0];
        for (std::size_t lane = 1; lane < kWidth; ++lane) {
            largest = std::max(largest, both[lane]);
        }
        return largest;
    }
#ifdef POSITION_WIDE_BLOCKS
    [[gnu::target("avx2")]] double LargestWide(const double* xs, const double* zs) const {
        return LargestOf<WideLanes>(xs, zs);
    }
#endif
    double Largest(const double* xs, const double* zs) const {
#ifdef POSITION_WIDE_BLOCKS
        if (HasWideRegisters()) {
            return LargestWide(xs, zs);
        }
#endif
        return LargestOf<Lanes>(xs, zs);
    }
    // Whether a point of the block may be kept over `best`.
    bool MayBeat(double largest, const Result& best) const {
        if (!(largest > -std::numeric_limits<double>::infinity())) {
            return false;  // no counting point
        }
        const double held = best[kZKey ? 1 : 0];
        return kNegate ? -largest <= held : largest >= held;
    }
};

void Position::UsePortableBlockPass(bool portable) {
#ifdef POSITION_WIDE_BLOCKS
    portable_blocks.store(portable, std::memory_order_relaxed);
#else
    static_cast<void>(portable);
#endif
}

void Position::SetRegion(const std::pair<bool, Region>& region) {
    region_enabled_ = region.first;
    if (!region_enabled_) {
        return;
    }
    const auto& [x, z, width, height] = region.second;
    x_min_ = x;
    x_max_ = x + width;
    z_min_ = z;
    z_max_ = z + height;
}

void Position::GetRectIndex(const double& start, const double& step, const int& count, const double& lower,
                            const double& upper, int& first, int& last) {
    const IndexWindow window =
        ProfileIndexWindow(start, step, static_cast<std::size_t>(std::max(count, 0)), lower, upper);
    first = window.first;
    last = window.last;
}

void Position::GetRoiIndex(const double& start, const double& step, const int& count, const float& x,
                           const float& width, int& first, int& last) {
    RoiWindow(
        start, step, count, x, width,
        [](double quotient, bool lower) { return lower ? std::ceil(quotient) : std::floor(quotient); }, first, last);
}

void Position::GetRoiIndex2(const double& start, const double& step, const int& count, const float& x,
                            const float& width, int& first, int& last) {
    RoiWindow(start, step, count, x, width, SnappedEdge, first, last);
}

bool Position::UsesWindow(const ProfileList& profiles) const {
    return region_enabled_ && !profiles.empty() && profiles.front() && IsUniformGrid(*profiles.front());
}

template <class VisitRange>
void Position::VisitExaminedRanges(const ProfileList& profiles, VisitRange&& visitRange, Span* span) const {
    for (std::size_t p = 0; p < profiles.size(); ++p) {
        if (!profiles[p]) {
            continue;
        }
        const scan::ProfileData& profile = *profiles[p];
        const std::size_t count = PointCount(profile);
        // Each grid profile is read in its own window, clipped to its length.
        const bool windowed = region_enabled_ && IsUniformGrid(profile);
        std::size_t from = 0;
        std::size_t to = count;
        if (windowed) {
            const IndexWindow window = ProfileIndexWindow(profile.x_begin, profile.resolution, count, x_min_, x_max_);
            if (p == 0 && span != nullptr) {
                *span = Span{window.first, window.last};
            }
            if (window.Misses(count)) {
                continue;
            }
            from = static_cast<std::size_t>(window.first);
            to = static_cast<std::size_t>(window.last) + 1;
        }
        const PointTest test{region_enabled_, region_enabled_ && !windowed, x_min_, x_max_, z_min_, z_max_};
        visitRange(profile.profile_data_x32.data(), profile.profile_data_z32.data(), from, to, test);
    }
}

template <class Visit>
void Position::VisitCountingPoints(const ProfileList& profiles, Visit&& visit, Span* span) const {
    VisitExaminedRanges(
        profiles,
        [&visit](const double* xs, const double* zs, std::size_t from, std::size_t to,
                 const PointTest& test) {
            for (std::size_t i = from; i < to; ++i) {
                if (test.Counts(xs[i], zs[i])) {
                    visit(xs[i], zs[i]);
                }
            }
        },
        span);
}

template <bool kZKey, bool kLargest, class Better>
bool Position::KeepBest(const ProfileList& profiles, Better&& better, const Result& start,
                        Result& result) const {
    // From a start that every counting point beats, the walk needs no test
    // of whether a point was found yet and keeps a point by a select.
    bool found = false;
    Result best = start;
    VisitExaminedRanges(
        profiles,
        [&](const double* xs, const double* zs, std::size_t from, std::size_t to, const PointTest& test) {
            const auto walk = [&](std::size_t first, std::size_t end) {
                for (std::size_t i = first; i < end; ++i) {
                    const double x = xs[i];
                    const double z = zs[i];
                    const bool counts = test.Counts(x, z);
                    const bool take = counts && better(Result{x, z}, best);
                    found = found || counts;
                    best[0] = take ? x : best[0];
                    best[1] = take ? z : best[1];
                }
            };
            // A block's point that the walk keeps last has the block's
            // extreme key (or there is none), so of a block that may beat
            // the best so far only the lanes with that key are walked, in
            // order: the point kept is the one the whole walk keeps.
            const BlockTest<kZKey, !kLargest> blocks(test);
            std::size_t i = from;
            for (; to - i >= kBlock; i += kBlock) {
                const double largest = blocks.Largest(xs + i, zs + i);
                if (!blocks.MayBeat(largest, best)) {
                    continue;
                }
                for (std::size_t j = i; j < i + kBlock; j += kLanes) {
                    const MasksOf<Lanes> extreme = blocks.Offer(xs + j, zs + j) == EveryLane<Lanes>(largest);
                    if ((extreme[0] | extreme[1]) != 0) {
                        walk(j, j + kLanes);
                    }
                }
            }
            walk(i, to);
        },
        nullptr);
    if (found) {
        result = best;
    }
    return found;
}

bool Position::GetMaxXResult(const ProfileList& profiles, Result& result) const {
    // Forward with >=: of equal x the latest profile's highest index stays.
    return KeepBest<false, true>(
        profiles, [](const Result& point, const Result& best) { return point[0] >= best[0]; }, kLowest,
        result);
}

bool Position::GetMinXResult(const ProfileList& profiles, Result& result) const {
    return KeepBest<false, false>(
        profiles, [](const Result& point, const Result& best) { return point[0] < best[0]; }, kHighest,
        result);
}

bool Position::ZRankResult(const ProfileList& profiles, double percentile, bool largest, Result& result) const {
    if (percentile == 0.0 || !std::isfinite(percentile)) {
        // The plain extreme; of equal z the last point met stays.
        return largest ? KeepBest<true, true>(
                             profiles,
                             [](const Result& point, const Result& best) { return point[1] >= best[1]; },
                             kLowest, result)
                       : KeepBest<true, false>(
                             profiles,
                             [](const Result& point, const Result& best) { return point[1] <= best[1]; },
                             kHighest, result);
    }
    if (percentile >= 100.0) {
        // The rank is the last: the greatest (z, x) pair, found in one pass
        // instead of gathering every point for the selection.
        return KeepBest<true, true>(
            profiles,
            [](const Result& point, const Result& best) {
                return point[1] > best[1] || (point[1] == best[1] && point[0] > best[0]);
            },
            kLowest, result);
    }
    std::vector<std::pair<double, double>> points;  // (z, x)
    VisitCountingPoints(profiles, [&](double x, double z) { points.emplace_back(z, x); }, nullptr);
    if (points.empty()) {
        return false;
    }
    const std::size_t rank = PercentileRank(points.size(), percentile);
    auto nth = points.begin() + static_cast<std::ptrdiff_t>(rank - 1);
    std::nth_element(points.begin(), nth, points.end());
    result = {nth->second, nth->first};
    return true;
}

bool Position::GetMaxZResult(const ProfileList& profiles, Result& result) const {
    return ZRankResult(profiles, max_z_percentile_, true, result);
}

bool Position::GetMinZResult(const ProfileList& profiles, Result& result) const {
    return ZRankResult(profiles, min_z_percentile_, false, result);
}

bool Position::GetAverageResult(const ProfileList& profiles, Result& result) const {
    double sumX = 0.0;
    double sumZ = 0.0;
    std::size_t n = 0;
    Span span;
    VisitCountingPoints(
        profiles,
        [&](double x, double z) {
            sumX += x;
            sumZ += z;
            ++n;
        },
        &span);
    if (n == 0) {
        return false;
    }
    if (UsesWindow(profiles) &&
        static_cast<double>(n) < std::trunc((static_cast<double>(span.last - span.first) * 0.01) * average_coverage_)) {
        return false;
    }
    result = {sumX / static_cast<double>(n), sumZ / static_cast<double>(n)};
    return true;
}

bool Position::GetMedianResult(const ProfileList& profiles, Result& result) const {
    std::vector<double> xs;
    std::vector<double> zs;
    Span span;
    VisitCountingPoints(
        profiles,
        [&](double x, double z) {
            xs.push_back(x);
            zs.push_back(z);
        },
        &span);
    const std::size_t n = xs.size();
    if (n == 0) {
        return false;
    }
    if (UsesWindow(profiles) &&
        static_cast<double>(n) < std::trunc((median_coverage_ * 0.01) * static_cast<double>(span.last - span.first))) {
        return false;
    }
    // x and z are medians of their own lists.
    const auto median = [n](std::vector<double>& values) {
        const auto upper = values.begin() + static_cast<std::ptrdiff_t>(n / 2);
        std::nth_element(values.begin(), upper, values.end());
        if (n % 2 == 1) {
            return *upper;
        }
        const double lower = *std::max_element(values.begin(), upper);
        return (lower + *upper) * 0.5;
    };
    const double x = median(xs);
    const double z = median(zs);
    result = {x, z};
    return true;
}

}  // namespace Quorvane::tools
