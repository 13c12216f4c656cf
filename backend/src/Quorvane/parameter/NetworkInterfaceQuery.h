#pragma once

#include <string>
#include <vector>

namespace Quorvane {

// IPv4 address, netmask and gateway of one network interface; texts stay
// empty for what cannot be found.
struct NetworkInterfaceInfo {
    std::string address;
    std::string mask;
    std::string gateway;
    // The interface these were read from and its hardware address.
    std::string name;
    std::string mac;
};

namespace platform {
struct NetworkInterface;
}

// Asks the interface for its address and netmask and takes the gateway from
// the first gateway route of the route table (the kernel's /proc/net/route
// form). The gateway is looked up only when address and netmask were found.
NetworkInterfaceInfo QueryNetworkInterface(const std::string& interfaceName,
                                           const std::string& routeTablePath);

// The figures of the interface the sensor reports (see
// platform::ChooseReportedInterface): the named interface is asked as above;
// in its absence the chosen interface's listed address and mask are taken
// and the gateway of that interface's first gateway route.
NetworkInterfaceInfo QueryReportedInterface(const std::string& interfaceName,
                                            const std::string& routeTablePath,
                                            const std::vector<platform::NetworkInterface>& interfaces);

// Rewrites a route-table address column (eight hexadecimal digits in the
// kernel's byte order) into dotted decimal form; any other text becomes
// empty.
void ConvertToHumanReadableIp(std::string& column);

}  // namespace Quorvane
