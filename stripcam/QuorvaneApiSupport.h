#pragma once

// What the exported operations share: the two managers, the result
// conventions and the device lookups. Internal to the library.

#include <cstdint>
#include <memory>
#include <utility>

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/CmosSensor.h"
#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Runnable/RunnableObjectManager.h"
#include "stripcam/SeriesLogic/SeriesLogicFactory.h"
#include "stripcam/SingletonHolder.h"

namespace QuorvaneSDK::Api {

constexpr unsigned int kErrorValue = 0xFFFFFFFFu;
constexpr uint64_t kErrorValue64 = 0xFFFFFFFFFFFFFFFFull;

inline DeviceManager* Devices() {
    return Foundation::SingletonHolder<DeviceManager>::Instance();
}

inline RunnableObjectManager* Runnables() {
    return Foundation::SingletonHolder<RunnableObjectManager>::Instance();
}

inline int Status(bool ok) {
    return ok ? 0 : -1;
}

// Runs op on the FPGA logic: -1 before the device set exists.
template <class Op>
int FpgaStatus(Op op) {
    std::shared_ptr<FpgaLogic> fpga = Devices()->GetFpgaLogic();
    return fpga ? Status(op(*fpga)) : -1;
}

// op's value, or `error` before the device set exists.
template <class Op>
auto FpgaValue(Op op, decltype(op(std::declval<FpgaLogic&>())) error) {
    std::shared_ptr<FpgaLogic> fpga = Devices()->GetFpgaLogic();
    return fpga ? op(*fpga) : error;
}

// Runs op on the FPGA logic for operations whose result is not reported.
template <class Op>
void FpgaDo(Op op) {
    if (std::shared_ptr<FpgaLogic> fpga = Devices()->GetFpgaLogic()) {
        op(*fpga);
    }
}

template <class Op>
int SensorStatus(Op op) {
    std::shared_ptr<CmosSensor> sensor = Devices()->GetCmosSensor();
    return sensor ? Status(op(*sensor)) : -1;
}

template <class Op>
unsigned int SensorValue(Op op) {
    std::shared_ptr<CmosSensor> sensor = Devices()->GetCmosSensor();
    return sensor ? op(*sensor) : kErrorValue;
}

inline void Notify(Notification n) {
    if (std::shared_ptr<SeriesLogic> series = SeriesLogicFactory::GetSeriesLogicInstance()) {
        series->Notify(n);
    }
}

}  // namespace QuorvaneSDK::Api
