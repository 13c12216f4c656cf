#pragma once

#include "CommonLib/protocol/AsciiOutputControlVisitor.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {

namespace outpro {
class EthernetAsciiProtocol;
}

// Switches the Ethernet ASCII output on or off in the core module: copies
// the settings into the current job's protocol, starts, restarts (port
// changed) or stops the server, and installs the protocol's callbacks.
class EthernetAsciiControlVisitor : public AsciiOutputControlVisitor {
public:
    void PreUpdate() override;

    // The visitor that re-applies the protocol's stored settings with enable.
    static std::shared_ptr<EthernetAsciiControlVisitor> FromProtocol(
        const outpro::EthernetAsciiProtocol& protocol, bool enable);
    // The result sink: queues the string while a client is connected.
    static void HandOver(std::shared_ptr<std::string> text);

    std::uint32_t health_port = 2000;
    std::uint32_t data_port = 2000;
    std::uint32_t control_port = 2000;
};

// Stops the Ethernet ASCII server, if one runs; the core module calls it when
// it shuts down, before the modules the server reads go.
void StopEthernetAsciiWorker();

}  // namespace Quorvane
