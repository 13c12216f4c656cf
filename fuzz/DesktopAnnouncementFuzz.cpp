// A datagram on the desktop program's announcement port, as the start page's
// discovery thread reads it.

#include "shell/SensorAnnouncement.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto announcement =
        Quorvane::ui::ReadSensorAnnouncement(reinterpret_cast<const char*>(data), size, "127.0.0.1");
    if (announcement && announcement->device_id.empty()) {
        __builtin_trap();
    }
    return 0;
}
