#include "Quorvane/system/Processor.h"

#include "Quorvane/system/LinuxParser.h"

namespace Quorvane {

float Processor::Utilization() const {
    const double active = static_cast<double>(LinuxParser::ActiveJiffies());
    const double total = active + static_cast<double>(LinuxParser::IdleJiffies());
    return total > 0.0 ? static_cast<float>(active / total) : 0.0f;
}

}  // namespace Quorvane
