#pragma once

#include "CommonLib/protocol/IProtocol.h"
#include "Quorvane/core/IModuleVisitor.h"

namespace Quorvane {

// Before a network or serial output is switched on, switches off every other
// running output of its family (Modbus TCP, Ethernet ASCII, PROFINET and
// EtherNet/IP; or the serial ASCII output) and lets the requesting control
// know with the all-stopped notification once they are off. The analog and
// digital outputs are never touched. Core module.
class DisableAllOutputProtocolControlVisitor : public IModuleVisitor {
public:
    DisableAllOutputProtocolControlVisitor(bool enableRequested, outpro::EProtocolType type,
                                           outpro::EThernetSubType subType)
        : IModuleVisitor(EModuleTyp_Core),
          enable(enableRequested),
          protocol_type(type),
          protocol_sub_type(subType) {}

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

    bool enable;
    outpro::EProtocolType protocol_type;
    outpro::EThernetSubType protocol_sub_type;
};

}  // namespace Quorvane
