#pragma once

#include "CommonLib/protocol/CollectResultString.h"
#include "Quorvane/core/IModuleVisitor.h"

#include <memory>
#include <string>

namespace Quorvane {

// Switches the serial ASCII output on or off in the core module: copies the
// settings into the current job's protocol, starts, restarts (baud rate
// changed) or stops the serial worker, and installs the protocol's callbacks.
class SerialPortAsciiControlVisitor : public IModuleVisitor {
public:
    SerialPortAsciiControlVisitor() : IModuleVisitor(EModuleTyp_Core) {}

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

    // The result sink: queues the string for the worker, counted.
    static void HandOver(std::shared_ptr<std::string> text);

    bool enable = false;
    bool notify_config_finished = true;
    bool notify_all_stopped = false;
    // The protocol's settings; the second field is the baud rate.
    outpro::AsciiOutputSettings settings;
};

// Stops the serial ASCII worker, if one runs (core module shutdown).
void StopSerialPortAsciiWorker();

}  // namespace Quorvane
