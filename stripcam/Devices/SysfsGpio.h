#pragma once

#include <string>
#include <utility>

namespace QuorvaneSDK {

// The sysfs GPIO interface: export a line, make it an output, drive it.
class SysfsGpio {
public:
    const std::string export_path = "/sys/class/gpio/export";
    const std::string direction_out = "out";
    const std::string direction_in = "in";
    const std::string value_high = "1";
    const std::string value_low = "0";

    // ("/sys/class/gpio/gpio<n>/direction", "/sys/class/gpio/gpio<n>/value")
    std::pair<std::string, std::string> GenerateDirectionAndValueBy(const std::string& number) const;

    struct LineMessages {
        const char* export_failed;
        const char* direction_failed;
        const char* value_failed;
    };
    // Exports the line, makes it an output and, unless value is null, drives
    // it. A line that is already exported refuses the export write, which is
    // expected; a failed direction or value write fails the step.
    bool DriveLine(const std::string& number, const std::string& direction_path,
                   const std::string& value_path, const std::string* value,
                   const LineMessages& messages) const;
};

}  // namespace QuorvaneSDK
