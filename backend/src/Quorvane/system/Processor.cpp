#include "Quorvane/system/Processor.h"

#include "Quorvane/system/LinuxParser.h"

namespace Quorvane {

float Processor::Utilization() const {
    const long active = LinuxParser::ActiveJiffies();
    const long total = active + LinuxParser::IdleJiffies();
    return total > 0 ? static_cast<float>(active) / static_cast<float>(total) : 0.0f;
}

}  // namespace Quorvane
