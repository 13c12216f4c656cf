#pragma once

#include <cstdint>
#include <string>

namespace Quorvane {

// One timed sample of a network interface's counters or, in Statistics, one
// set of rates per second.
struct DataFrame {
    std::string deviceName;
    std::string ipV4Address;
    std::uint64_t dataIn = 0;
    std::uint64_t dataOut = 0;
    std::uint64_t packetsIn = 0;
    std::uint64_t packetsOut = 0;
    std::uint64_t errorsIn = 0;
    std::uint64_t errorsOut = 0;
    std::uint64_t dropsIn = 0;
    std::uint64_t dropsOut = 0;
    std::uint32_t timeStampSeconds = 0;
    std::uint32_t timeStampMicroseconds = 0;
    bool valid = false;
};

// The eight counters of a frame, in field order.
inline constexpr std::uint64_t DataFrame::*kFrameCounters[] = {
    &DataFrame::dataIn,   &DataFrame::dataOut,   &DataFrame::packetsIn, &DataFrame::packetsOut,
    &DataFrame::errorsIn, &DataFrame::errorsOut, &DataFrame::dropsIn,   &DataFrame::dropsOut,
};

}  // namespace Quorvane
