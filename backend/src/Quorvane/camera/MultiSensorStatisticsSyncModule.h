#pragma once

#include "Quorvane/core/SensorLayoutInfoType.h"
#include "common/utility/Module.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace Quorvane {

// Per-sensor statistic values (temperatures and the like) that the sensors of
// a layout report to the main sensor. mutex_ guards values_: the frame
// channel's callback thread and the callers of UpdateMainSensorTemperature
// both write it.
class MultiSensorStatisticsSyncModule : public utility::Module<MultiSensorStatisticsSyncModule> {
public:
    // Stores this sensor's processor temperature in hundredths of a degree
    // under its own device id; a reading that does not fit is not stored.
    void UpdateMainSensorTemperature();

    // Stores one reported value; false, with nothing stored, when it does not
    // fit a signed 16-bit value.
    bool StoreValue(const std::string& name, std::int64_t value);
    // Forgets a value whose latest report was that no reading could be made.
    void ClearValue(const std::string& name);
    std::optional<std::int16_t> GetValue(const std::string& name) const;

    // Whether a processor temperature is a reading: the camera library
    // reports a failed one as absolute zero or below, a missing one as NaN.
    static bool IsTemperatureReading(float celsius);

protected:
    void OnStartUp() override;
    void OnShutDown() override {}

private:
    friend class utility::Module<MultiSensorStatisticsSyncModule>;
    explicit MultiSensorStatisticsSyncModule(SensorLayoutInfoType layout);

    SensorLayoutInfoType layout_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::int16_t> values_;
};

}  // namespace Quorvane

extern template class Quorvane::utility::Module<Quorvane::MultiSensorStatisticsSyncModule>;
