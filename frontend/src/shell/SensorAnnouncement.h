#pragma once

#include <optional>
#include <string>

namespace Quorvane::ui {

// What the stand-in start page reads of a sensor's announcement datagram.
struct SensorAnnouncement {
    std::string device_id;
    std::string group_id;
    // The announced host address, or the datagram's sender when none is announced.
    std::string address;
    bool is_main = false;
    std::string version;
    std::string version_date;
};

// None unless the datagram is a JSON object with a non-empty "device_id";
// members of the wrong type read as empty.
std::optional<SensorAnnouncement> ReadSensorAnnouncement(const char* data, std::size_t length,
                                                         const std::string& senderAddress);

}  // namespace Quorvane::ui
