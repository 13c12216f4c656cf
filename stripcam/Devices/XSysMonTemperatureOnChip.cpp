/*
 * Reads a raw converter code from a sysfs file and turns it into degrees Celsius with the scale,
 * bit width and offset given by the derived class. ReadTemp reports an unreadable file as empty,
 * while GetTemp converts 0 in its place.
 */
#include "stripcam/Devices/XSysMonTemperatureOnChip.h"

#include <fcntl.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "stripcam/Devices/SystemInterface.h"
#include "stripcam/Log.h"

namespace QuorvaneSDK {
namespace {

// The leading unsigned decimal number of a sysfs file; false when there is none.
bool ReadRawValue(const std::string& path, unsigned long& raw) {
    SystemInterface& system = System();
    const int fd = system.Open(path, O_RDONLY);
    if (fd < 0) {
        log_error("fopen %s failed!\n", path.c_str());
        return false;
    }
    // Zero-filled and read one byte short, so the text is always terminated for strtoul.
    char text[32] = {};
    const ssize_t length = system.Read(fd, text, sizeof(text) - 1);
    system.Close(fd);
    if (length <= 0) {
        return false;
    }
    char* end = nullptr;
    raw = std::strtoul(text, &end, 10);
    return end != text;
}

}  // namespace

float XSysMonTemperatureOnChip::Celsius(unsigned long raw) const {
    // Scales the code as a fraction of the full range, 2 to the power bits_. For the 12-bit
    // sensor, 2500 / 4096 * 503.975 - 273.15 gives about 34.45.
    const double celsius =
        static_cast<double>(static_cast<float>(raw)) * scale_ * std::ldexp(1.0, -bits_) + offset_;
    return static_cast<float>(celsius);
}

std::optional<float> XSysMonTemperatureOnChip::ReadTemp() {
    unsigned long raw = 0;
    if (!ReadRawValue(path_, raw)) {
        return std::nullopt;
    }
    return Celsius(raw);
}

float XSysMonTemperatureOnChip::GetTemp() {
    // A file that cannot be read leaves the raw value at 0.
    unsigned long raw = 0;
    if (!ReadRawValue(path_, raw)) {
        raw = 0;
    }
    const float result = Celsius(raw);
    log_trace("GetTemp succuffully. temperature %f\n", static_cast<double>(result));
    return result;
}

int ReadTemperatureSensor18b20() {
    return 0;
}

}  // namespace QuorvaneSDK
