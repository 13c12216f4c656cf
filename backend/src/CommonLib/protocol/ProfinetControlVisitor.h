#pragma once

#include "Quorvane/core/IModuleVisitor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {

namespace outpro {
class ProfinetProtocol;
}

// Switches the PROFINET output on or off: in the logic module it reads the
// sensor's address, netmask and gateway, in the core module it sets the
// current job's protocol enable state. An address text that is not four
// numbers 0-255, or a device stack that does not start, leaves the output
// off (logged); this build has no device stack yet, so switching on always
// ends so.
class ProfinetControlVisitor : public IModuleVisitor {
public:
    ProfinetControlVisitor() : IModuleVisitor(EModuleTyp_Logic) {}

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;

    // Four numbers 0-255 separated by dots; false otherwise.
    static bool ParseAddress(const std::string& text, std::array<std::uint8_t, 4>& octets);

    bool enable = false;
    std::string ip_address;
    std::string netmask;
    std::string gateway;
    bool notify_config_finished = true;
    bool notify_all_stopped = false;
};

}  // namespace Quorvane
