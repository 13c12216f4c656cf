#pragma once

#include "Quorvane/core/PersistentRunModule.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "common/utility/Module.h"

namespace Quorvane {

// The core actor's run module: the capture main loop. Today it runs its
// frames and visitors at 220 frames per second; the capture work joins it
// with the camera and reconstruction areas.
class CoreModule : public PersistentRunModule, public utility::Module<CoreModule> {
public:
    explicit CoreModule(SensorLayoutInfoType layout);

    void BeginMainLoop() override;
    void EndMainLoop() override;

    const SensorLayoutInfoType& GetSensorLayout() const { return sensor_layout_; }

    // Replaces the SDK server manager by one with these switches (a running
    // one is shut down first); without enable only shuts it down.
    void SetSDKServerState(bool enable, bool scanDataEnable, bool measureDataEnable);

private:
    SensorLayoutInfoType sensor_layout_;
};

}  // namespace Quorvane
