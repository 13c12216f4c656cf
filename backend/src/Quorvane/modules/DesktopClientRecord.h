#pragma once

#include <string>

namespace Quorvane {

// The desktop program this sensor is connected with, named by the transport
// node that offers the response service this sensor answers to. The logic
// module writes it; the hub's states and controls read it to take requests
// that restart the sensor, change its address or open it for new software
// from that program only.
class DesktopClientRecord {
public:
    // Empty while no desktop program is connected.
    static std::string Current();
    // An empty node clears the record. The address is the program's IPv4
    // address as the transport knows it, empty when unknown.
    static void Set(const std::string& node, const std::string& address = {});
    // Where the recorded program connects from; empty while none is known.
    static std::string Address();
    // True only for a known sender that is the recorded desktop program.
    static bool IsClient(const std::string& senderNode);
};

}  // namespace Quorvane
