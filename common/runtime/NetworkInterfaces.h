#pragma once

#include <string>
#include <vector>

namespace Quorvane::platform {

// One network interface of the machine, as the system lists it.
struct NetworkInterface {
    std::string name;
    bool up = false;
    bool loopback = false;
    // First IPv4 address and its netmask, dotted; empty when it has none.
    std::string address;
    std::string mask;
};

// The machine's interfaces, each once, in the system's order.
std::vector<NetworkInterface> ListNetworkInterfaces();

// The interface whose figures the sensor reports: the named one when it
// exists (as it does on a sensor), else the first that is up, not loopback
// and has an IPv4 address, which is the one a PC is reached on. nullptr when
// neither is there.
const NetworkInterface* ChooseReportedInterface(const std::string& named,
                                                const std::vector<NetworkInterface>& interfaces);

// The interface's hardware address from the system's interface folder
// ("/sys/class/net/<name>/address"); empty when it cannot be read.
std::string ReadHardwareAddress(const std::string& name);

}  // namespace Quorvane::platform
