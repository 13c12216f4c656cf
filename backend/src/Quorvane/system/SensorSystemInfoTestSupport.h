#pragma once

// The record's 17 fields as one comparable value, so a test compares two
// records field for field and a failure prints both.

#include "Quorvane/system/SensorSystemInfo.h"

#include <tuple>

namespace Quorvane::testing {

inline auto RecordFields(const SensorSystemInfo& info) {
    return std::make_tuple(info.cpuUsage, info.memoryUtilization, info.upTime, info.storageUsed,
                           info.storageTotal, info.dataOutPerSecond, info.dataOutAverage, info.dataOutMax,
                           info.dataOutTotal, info.errorsOutTotal, info.dropsOutTotal, info.dataInPerSecond,
                           info.dataInAverage, info.dataInMax, info.dataInTotal, info.errorsInTotal,
                           info.dropsInTotal);
}

}  // namespace Quorvane::testing
