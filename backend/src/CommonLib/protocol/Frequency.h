#pragma once

#include <SFML/System/Time.hpp>

#include <cstdint>
#include <limits>
#include <ostream>

// A frequency in whole hertz beside the network layer's time type, with the
// conversions between the two.
namespace Quorvane::rawc::util {

using Time = sf::Time;
using sf::seconds;

// The network layer's time has no unbounded value; its largest count stands
// for one, as Frequency::Inf does for frequencies.
inline const Time kTimeInf = sf::microseconds(std::numeric_limits<sf::Int64>::max());

class Frequency {
public:
    static const Frequency Zero;
    static const Frequency Inf;

    constexpr Frequency() = default;
    constexpr explicit Frequency(std::int64_t hertz) : hertz_(hertz) {}

    constexpr std::int64_t as_hertz() const { return hertz_; }
    // Toward zero.
    constexpr std::int64_t as_kilohertz() const { return hertz_ / 1000; }
    constexpr double as_megahertz() const { return static_cast<double>(hertz_) / 1e6; }
    // Inf gives a zero time, 0 Hz the unbounded one, else one period.
    Time to_time() const;

    friend constexpr bool operator==(Frequency a, Frequency b) { return a.hertz_ == b.hertz_; }
    friend constexpr bool operator!=(Frequency a, Frequency b) { return a.hertz_ != b.hertz_; }

private:
    std::int64_t hertz_ = 0;
};

Frequency hertz(std::int64_t value);
Frequency kilohertz(int value);
Frequency megahertz(double value);
// The unbounded time gives Zero, a zero time Inf, else one over the period.
Frequency to_frequency(Time time);

std::ostream& operator<<(std::ostream& stream, Frequency frequency);

Frequency operator""_Hz(unsigned long long value);
Frequency operator""_kHz(unsigned long long value);
Frequency operator""_MHz(unsigned long long value);
Frequency operator""_MHz(long double value);

}  // namespace Quorvane::rawc::util
