#include "CommonLib/protocol/OutputDelay.h"

#include <cmath>
#include <limits>

namespace Quorvane::outpro {
namespace {

constexpr double kTimeFactor = 0.02;
constexpr double kQuadrature = 4.0;
constexpr double kTwoTo63 = 9223372036854775808.0;

// A non-negative double as signed 64 bits, saturating.
std::int64_t Saturated(double value) {
    return value >= kTwoTo63 ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(value);
}

std::int64_t ClampedDifference(std::int64_t total, std::int64_t elapsed, std::int64_t floor) {
    // Both are non-negative: the difference cannot overflow.
    const std::int64_t remaining = total - elapsed;
    return remaining < 0 ? floor : remaining;
}

}  // namespace

std::int64_t RemainingOutputDelay(std::uint32_t domain, std::uint64_t total, double resolution,
                                  std::uint64_t now, std::int64_t position, std::int64_t floor) {
    if (domain == 0) {
        const std::uint64_t ticks = now - static_cast<std::uint64_t>(position);
        const double elapsed = std::trunc(static_cast<double>(ticks) * kTimeFactor);
        const std::int64_t whole =
            total > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                ? std::numeric_limits<std::int64_t>::max()
                : static_cast<std::int64_t>(total);
        return ClampedDifference(whole, Saturated(elapsed), floor);
    }
    if (!(resolution > 0.0) || !std::isfinite(resolution)) {
        return floor;
    }
    const double counts = std::trunc(static_cast<double>(total) * kQuadrature / resolution);
    const std::uint64_t gap = now - static_cast<std::uint64_t>(position);
    // |now - position| as the signed difference it wraps to.
    const std::uint64_t distance = static_cast<std::int64_t>(gap) < 0 ? ~gap + 1U : gap;
    const std::int64_t elapsed =
        distance > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
            ? std::numeric_limits<std::int64_t>::max()
            : static_cast<std::int64_t>(distance);
    return ClampedDifference(Saturated(counts), elapsed, floor);
}

}  // namespace Quorvane::outpro
