#pragma once

#include "CommonLib/protocol/EthernetIpProtocol.h"
#include "Quorvane/core/IModuleVisitor.h"

#include <cstdint>
#include <memory>

namespace Quorvane {

// Switches the EtherNet/IP output on or off: it passes the logic module and
// then, in the core module, copies the byte order and enable settings into
// the current job's protocol, starts or stops the adapter and installs or
// clears the protocol's image source and sink.
class EthernetIpControlVisitor : public IModuleVisitor {
public:
    EthernetIpControlVisitor() : IModuleVisitor(EModuleTyp_Logic) {}

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;

    // The visitor re-applying the protocol's stored settings.
    static std::shared_ptr<EthernetIpControlVisitor> FromProtocol(const outpro::EthernetIpProtocol& protocol);
    // The image sink: writes the frame key into the image and queues it
    // while a scanner is connected.
    static void HandOver(const std::shared_ptr<outpro::EthernetIpProtocol::ResultTuple>& result);

    bool enable = false;
    std::int32_t byte_order = 0;
    // The protocol's own "enable".
    bool protocol_enable_copy = false;
    bool notify_config_finished = true;
    bool notify_all_stopped = false;
};

// Stops the adapter, if one runs; the core module calls it when it shuts
// down, before the modules the adapter reads go.
void StopEthernetIpWorker();

}  // namespace Quorvane
