#pragma once

#include "CommonLib/protocol/CollectResultString.h"
#include "Quorvane/core/IModuleVisitor.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {

// Switches the Ethernet ASCII output on or off in the core module: copies
// the settings into the current job's protocol, starts, restarts (port
// changed) or stops the server, and installs the protocol's callbacks.
class EthernetAsciiControlVisitor : public IModuleVisitor {
public:
    EthernetAsciiControlVisitor() : IModuleVisitor(EModuleTyp_Core) {}

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

    // The result sink: queues the string while a client is connected.
    static void HandOver(std::shared_ptr<std::string> text);

    bool enable = false;
    bool notify_config_finished = true;
    bool notify_all_stopped = false;
    std::uint32_t health_port = 2000;
    std::uint32_t data_port = 2000;
    std::uint32_t control_port = 2000;
    // The protocol's own settings, "enable" and "operate" among them.
    outpro::AsciiOutputSettings settings;
};

// Stops the Ethernet ASCII server, if one runs; the core module calls it when
// it shuts down, before the modules the server reads go.
void StopEthernetAsciiWorker();

}  // namespace Quorvane
