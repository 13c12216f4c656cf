#pragma once

#include <string>

namespace Quorvane::outpro {

// The device description (GSDML) of the sensor as a PROFINET IO device:
// identity, device access point with its interface and port, the three IO
// modules with their submodules and data lengths, written from the
// constants the device layer plugs, so the two cannot drift apart.
class GsdmlDescription {
public:
    static std::string Text();
};

}  // namespace Quorvane::outpro
