#pragma once

#include "Quorvane/sdk_server/SdkVisitor.h"

#include <cstdint>
#include <string>

namespace Quorvane {

// Tells the protocol-client play control that the other sensors must follow
// a changed play state.
class ProtocalPlayStateVekNotify : public IStateNotify {
public:
    explicit ProtocalPlayStateVekNotify(bool play)
        : IStateNotify(CommonNotifyName::protocol_multi_system_play_trigger_notify_), play_(play) {}
    bool play_;
};

// Starts (1) or stops (0) acquisition and measurement: the core module's
// play-back state follows, the reconstruction module switches the camera
// (on a main sensor with assist sensors it has them follow instead, under
// the run-time state's fixed GUID), and point-cloud generation restarts.
// A request equal to the current state changes nothing and still finishes.
// From a protocol client on a main sensor whose state changes, the finish is
// left to the control, which waits for the assists.
class PlayTriggerVisitor : public SdkVisitor {
public:
    static const char* const kAssistFollowGuid;
    // The command by which the other sensors follow a play change, as the
    // one-element array they take.
    static std::string MasterStateText(const std::string& runTimeGuid, bool play);

    explicit PlayTriggerVisitor(std::uint32_t requestedState, bool fromProtocolClient = false);

    std::uint32_t requested_state_ = 0;
    bool from_protocol_client_ = false;
    // Found in the core module.
    std::uint16_t current_state_ = 0;
    bool now_playing_ = false;
    bool has_assist_sensors_ = false;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;

private:
    void FollowInReconstruction(bool start);
    std::uint16_t camera_result_ = kDone;
};

// Switches the camera into the full-image drive mode with the full sensor
// area, or back to the measuring area and the normal drive mode.
class FullImageModelVekVisitor : public SdkVisitor {
public:
    explicit FullImageModelVekVisitor(bool fullImage);

    bool full_image_ = true;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
};

}  // namespace Quorvane
