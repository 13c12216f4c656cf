/*
 * Keeps one signed 16-bit value per name behind a mutex and feeds it with this sensor's own
 * processor temperature. A reading passes the validity check, the conversion to hundredths and the
 * range check in turn. A failed reading erases the entry, so that an old temperature is not taken
 * for a current one.
 */
#include "Quorvane/camera/MultiSensorStatisticsSyncModule.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "common/runtime/Logger.h"

#include <algorithm>
#include <cmath>
#include <limits>

template class Quorvane::utility::Module<Quorvane::MultiSensorStatisticsSyncModule>;

namespace Quorvane {

MultiSensorStatisticsSyncModule::MultiSensorStatisticsSyncModule(SensorLayoutInfoType layout)
    : layout_(std::move(layout)) {
    utility::LogInfo("MultiSensorStatisticsSyncModule::MultiSensorStatisticsSyncModule");
}

void MultiSensorStatisticsSyncModule::OnStartUp() {
    utility::LogInfo("MultiSensorStatisticsSyncModule::OnStartUp");
}

bool MultiSensorStatisticsSyncModule::IsTemperatureReading(float celsius) {
    constexpr float kAbsoluteZero = -273.15f;
    return std::isfinite(celsius) && celsius > kAbsoluteZero;
}

void MultiSensorStatisticsSyncModule::UpdateMainSensorTemperature() {
    const float celsius = CamearManager::Instance().GetCpuTemperature();
    std::string ownId;
    {
        auto& settings = APPSettingManager::Instance();
        const auto lock = settings.Lock();
        // Copied so that the settings lock is released before mutex_ is taken.
        ownId = settings.device_id_;
    }
    if (!IsTemperatureReading(celsius)) {
        ClearValue(ownId);
        return;
    }
    // 45.678 becomes 4567, cut toward zero. The clamp keeps the integer cast defined for huge
    // readings; its limits lie far outside 16 bits, so StoreValue still refuses such a value.
    const double hundredths = std::trunc(static_cast<double>(celsius) * 100.0);
    StoreValue(ownId, static_cast<std::int64_t>(std::clamp(hundredths, -1e12, 1e12)));
}

bool MultiSensorStatisticsSyncModule::StoreValue(const std::string& name, std::int64_t value) {
    // A refused value leaves an earlier one under the same name in place.
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max()) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    values_[name] = static_cast<std::int16_t>(value);
    return true;
}

void MultiSensorStatisticsSyncModule::ClearValue(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    values_.erase(name);
}

std::optional<std::int16_t> MultiSensorStatisticsSyncModule::GetValue(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto value = values_.find(name);
    if (value == values_.end()) {
        return std::nullopt;
    }
    return value->second;
}

}  // namespace Quorvane
