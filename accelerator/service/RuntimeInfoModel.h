#pragma once

#include "accelerator/service/AcceleratorTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Accelerator {

// The run-time statistics the connected accelerator publishes. Copies share
// the detailed records of the two maps, which are never changed after reading.
class RuntimeInfoModel {
public:
    virtual ~RuntimeInfoModel() = default;

    // Fills the model from the run-time JSON text without clearing it first
    // (lists are appended to, maps inserted into). False, with one line on
    // standard output, when a key is missing or of the wrong kind.
    bool Json2Model(const std::string& text);

    std::vector<SDeviceInfo> visible;
    std::unordered_map<std::string, std::shared_ptr<ADetailedInfo>> exception;
    std::unordered_map<std::string, std::shared_ptr<ADetailedInfo>> accelerated;
    std::vector<double> cpu_utilisation;  // fractions, 1.0 = 100 %
    std::vector<std::int64_t> cpu_speed;
    double memory_total = 0;      // megabytes
    double memory_available = 0;  // megabytes
    double memory_utilisation = 0;
    std::vector<ANetResource> net_resource;
};

}  // namespace Accelerator
