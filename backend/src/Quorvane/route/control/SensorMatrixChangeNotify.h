#pragma once

#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/core/SensorLayoutInfoType.h"

namespace Quorvane {

// Carries a complete new sensor layout; the hub copies it into its own record
// so that states and workers created later see it.
class SensorMatrixChangeNotify : public IStateNotify {
public:
    explicit SensorMatrixChangeNotify(SensorLayoutInfoType layout)
        : IStateNotify(CommonNotifyName::sensor_matrix_change_notify_), sensor_layout(std::move(layout)) {}

    SensorLayoutInfoType sensor_layout;
};

}  // namespace Quorvane
