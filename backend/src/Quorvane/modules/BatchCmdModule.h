#pragma once

#include "Quorvane/core/PersistentRunModule.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "common/utility/Module.h"

namespace Quorvane {

// The batch actor's run module: the periodic real-time commands for the
// desktop program run from here at 20 frames per second.
class BatchCmdModule : public PersistentRunModule, public utility::Module<BatchCmdModule> {
public:
    explicit BatchCmdModule(SensorLayoutInfoType layout);

    void BeginMainLoop() override;
    void EndMainLoop() override;

private:
    SensorLayoutInfoType sensor_layout_;
};

}  // namespace Quorvane
