#pragma once

#include "Quorvane/sdk_server/SdkVisitor.h"

namespace Quorvane {

// Reboots the sensor for an SDK client: in the core module it closes every
// SDK server, waits for the clients to see their connections end and runs
// "reboot" through the device platform. It finishes only when the reboot
// command returns (a PC only logs it), with 0 when the command succeeded.
class SdkRebootVekVisitor : public SdkVisitor {
public:
    SdkRebootVekVisitor();

    // Tells the reboot control that the command came back.
    static const std::string reboot_command_returned_notify_;

    // How long the core module waits between closing the servers and the
    // reboot command; tests shorten it.
    std::int32_t settle_milliseconds_ = 4000;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
};

}  // namespace Quorvane
