#pragma once

#include <cstdint>

namespace Quorvane {

// The sensor's system figures as one record, in the order it travels in:
// processor and memory as fractions 0..1, uptime in seconds, storage in MiB,
// network rates in bytes per second and totals in bytes.
struct SensorSystemInfo {
    float cpuUsage = 0.0f;
    float memoryUtilization = 0.0f;
    std::uint64_t upTime = 0;
    float storageUsed = 0.0f;
    float storageTotal = 0.0f;
    float dataOutPerSecond = 0.0f;
    float dataOutAverage = 0.0f;
    float dataOutMax = 0.0f;
    float dataOutTotal = 0.0f;
    std::uint64_t errorsOutTotal = 0;
    std::uint64_t dropsOutTotal = 0;
    float dataInPerSecond = 0.0f;
    float dataInAverage = 0.0f;
    float dataInMax = 0.0f;
    float dataInTotal = 0.0f;
    std::uint64_t errorsInTotal = 0;
    std::uint64_t dropsInTotal = 0;
};

// Where a record comes from: this sensor, or a sensor head over the link.
class SystemInfoCollectBase {
public:
    virtual ~SystemInfoCollectBase() = default;
    virtual SensorSystemInfo GetSensorSystemInfo() = 0;
};

// This sensor's own figures: one collection, under the process-wide
// collection lock, takes one network sample and may advance the processor
// load sampler.
class LocalSystemInfoCollect : public SystemInfoCollectBase {
public:
    SensorSystemInfo GetSensorSystemInfo() override;
};

}  // namespace Quorvane
