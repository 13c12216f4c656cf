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
// sensor's address, netmask and gateway, in the core module it starts or
// stops the device worker with the protocol's name as station name and
// installs or clears the protocol's image source and sink. An address text
// that is not four numbers 0-255, or a device stack that does not start,
// leaves the output off (logged).
class ProfinetControlVisitor : public IModuleVisitor {
public:
    ProfinetControlVisitor() : IModuleVisitor(EModuleTyp_Logic) {}

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;

    // The image sink: queues the image with the frame's raw key.
    static void HandOver(std::shared_ptr<std::array<std::uint8_t, 800>> image);
    // Four numbers 0-255 separated by dots; false otherwise.
    static bool ParseAddress(const std::string& text, std::array<std::uint8_t, 4>& octets);

    bool enable = false;
    std::string ip_address;
    std::string netmask;
    std::string gateway;
    bool notify_config_finished = true;
    bool notify_all_stopped = false;
};

// Sets the PROFINET protocol's name to a station name a controller set. Core
// module; the control that sent it marks the project unsaved.
class PnetSetNameVisitor : public IModuleVisitor {
public:
    explicit PnetSetNameVisitor(std::string name, std::uint32_t routeTag = 0)
        : IModuleVisitor(EModuleTyp_Core), station_name(std::move(name)), route_tag(routeTag) {}

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

    std::string station_name;
    std::uint32_t route_tag;
};

// Stops the PROFINET worker, if one runs; the core module calls it when it
// shuts down, before the modules the worker reads go.
void StopProfinetWorker();

}  // namespace Quorvane
