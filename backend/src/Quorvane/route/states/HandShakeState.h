#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/route/assist/ForwardedSenderCheck.h"
#include "Quorvane/route/control/SyncWait.h"
#include "Quorvane/route/states/IActorState.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {
class IStateControl;
namespace command {
class Command;
}

// Takes the network identity of a sensor or master that answered the
// handshake into the settings and the logic module's announcement.
class NetInfoCollectVekVisitor : public IModuleVisitor {
public:
    NetInfoCollectVekVisitor() : IModuleVisitor(EModuleTyp_Logic) {}

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

    std::uint8_t role = 0;  // 0 main sensor, 1 assist sensor, 2 master
    std::string device_id;
    std::string serial_number;
    std::string address;
    std::string version;
    std::string hardware_sdk_version;
    std::string channel_info;
};

namespace route {

// The hub's state during the handshake: records who answered in the logic
// module, collects the answering sensors' network identity, serves the
// layout and recovery requests of the desktop program allowed before job
// synchronisation (one control at a time), and switches to job
// synchronisation when the logic actor says so. While a control is
// installed the switch waits for it, offered again a little later, and not
// longer than a handshake wait lasts.
class HandShakeState : public IActorState {
public:
    explicit HandShakeState(SensorLayoutInfoType layout);
    ~HandShakeState() override;

    void InitState() override {}
    void VekState() override {}
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;

    const std::shared_ptr<IStateControl>& CurrentControl() const { return current_control_; }
    // Layouts dropped because another backend than the main sensor sent them.
    std::uint64_t DroppedForwardedCommands() const { return forwarded_sender_.Dropped(); }

private:
    void OnSwitch(std::shared_ptr<IStateNotify> notify);
    void OnReply(const std::string& text, std::shared_ptr<IStateNotify> notify);
    void OnFrontendRequest(const std::string& text);
    void OnPublished(const std::string& text);
    // Installs the control of the class (when this backend has it) and runs it.
    void RunControl(const char* controlClass, const std::shared_ptr<command::Command>& cmd,
                    bool fromFrontend);
    void RunLayoutControl(const std::shared_ptr<command::Command>& cmd);
    void RunAssistLayoutControl(const std::shared_ptr<command::Command>& cmd, std::uint8_t role);
    // The new control replaces the current one, which answers and puts back
    // or restarts what it changed.
    void Install(std::shared_ptr<IStateControl> control);
    void OnControlReset(const IStateNotify& notify);

    std::string device_id_;
    SensorLayoutInfoType layout_;
    bool main_sensor_;
    bool has_assist_sensors_;
    ForwardedSenderCheck forwarded_sender_;
    std::shared_ptr<IStateControl> current_control_;
    bool switch_sent_ = false;
    SyncWait control_wait_{"handshake switch"};
};

}  // namespace route
}  // namespace Quorvane
