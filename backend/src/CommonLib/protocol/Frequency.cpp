#include "CommonLib/protocol/Frequency.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::rawc::util {
namespace {

// Truncated toward zero; a product beyond the count's range saturates
// instead of wrapping.
std::int64_t TruncatedHertz(double value) {
    constexpr double kLimit = 9223372036854775807.0;
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= kLimit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value <= -kLimit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

}  // namespace

const Frequency Frequency::Zero{0};
const Frequency Frequency::Inf{std::numeric_limits<std::int64_t>::max()};

Time Frequency::to_time() const {
    if (*this == Inf) {
        return Time::Zero;
    }
    if (hertz_ == 0) {
        return kTimeInf;
    }
    return seconds(static_cast<float>(1.0 / static_cast<double>(hertz_)));
}

Frequency hertz(std::int64_t value) {
    return Frequency(value);
}

Frequency kilohertz(int value) {
    return Frequency(TruncatedHertz(value * 1000.0));
}

Frequency megahertz(double value) {
    return Frequency(TruncatedHertz(value * 1e6));
}

Frequency to_frequency(Time time) {
    if (time == kTimeInf) {
        return Frequency::Zero;
    }
    if (time == Time::Zero) {
        return Frequency::Inf;
    }
    return megahertz(1.0 / static_cast<double>(time.asMicroseconds()));
}

std::ostream& operator<<(std::ostream& stream, Frequency frequency) {
    return stream << frequency.as_hertz() << " Hz";
}

Frequency operator""_Hz(unsigned long long value) {
    return Frequency(static_cast<std::int64_t>(
        std::min<unsigned long long>(value, std::numeric_limits<std::int64_t>::max())));
}

Frequency operator""_kHz(unsigned long long value) {
    // Narrowed to int first, as kilohertz takes it.
    return kilohertz(static_cast<int>(std::min<unsigned long long>(value, std::numeric_limits<int>::max())));
}

Frequency operator""_MHz(unsigned long long value) {
    return megahertz(static_cast<double>(value));
}

Frequency operator""_MHz(long double value) {
    return megahertz(static_cast<double>(value));
}

}  // namespace Quorvane::rawc::util
