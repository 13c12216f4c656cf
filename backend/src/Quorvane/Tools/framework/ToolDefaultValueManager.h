#pragma once

#include "common/utility/Module.h"

#include <string>

namespace Quorvane::tools {

// Default values of the tools of this device. The logic module hands over the
// device's serial number and the defaults file as soon as the settings are
// loaded, which is before the core module starts this module; so they are
// kept process-wide.
class ToolDefaultValueManager : public utility::Module<ToolDefaultValueManager> {
public:
    static void InitDeviceSerNumAndFilePath(const std::string& serialNumber, const std::string& filePath);
    static std::string GetDeviceSerNum();
    static std::string GetFilePath();
};

}  // namespace Quorvane::tools
