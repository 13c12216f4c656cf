#pragma once

#include <cstdint>

namespace Quorvane::outpro {

// The delay still to program for an output due a scheduled delay after its
// frame. Time domain (0): total in units of 50 time-stamp ticks, elapsed =
// (now - position) x 0.02 with the difference taken unsigned. Encoder domain
// (any other): total x 4 / resolution counts, elapsed = |now - position|.
// remaining = total - elapsed in signed 64 bits; a negative one becomes
// floor (an output whose moment has passed comes out at once). A resolution that is
// not a positive finite number in the encoder domain gives floor.
std::int64_t RemainingOutputDelay(std::uint32_t domain, std::uint64_t total, double resolution,
                                  std::uint64_t now, std::int64_t position, std::int64_t floor);

}  // namespace Quorvane::outpro
