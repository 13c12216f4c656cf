#pragma once

#include "accelerator/service/AcceleratorTypes.h"

#include <string>
#include <vector>

namespace Accelerator {

// The announcement of one accelerator host, as its service broadcasts it.
class DeviceIdentityInfoModel {
public:
    virtual ~DeviceIdentityInfoModel() = default;

    // Fills the model from the announcement's JSON text without clearing it
    // first (interfaces are appended). False, with one line on standard
    // output, when a key is missing or of the wrong kind; the fields read
    // before the failure keep their values.
    bool Json2Model(const std::string& text);

    std::string host_name;
    std::string accelerator_soft_version;
    std::string architecture;
    std::string kernel;
    std::string system_version;
    std::vector<ANetworkInterface> interface_group;
};

}  // namespace Accelerator
