#pragma once

#include <string>

namespace Quorvane::outpro {

// The adapter's electronic data sheet, written from the constants the
// adapter itself uses (identity, assemblies, connection points), so the
// file a controller's engineering tool reads cannot drift from the device.
class EipEdsFile {
public:
    static std::string Text();
    static constexpr const char* kFileName = "Sensor3d.eds";
};

}  // namespace Quorvane::outpro
