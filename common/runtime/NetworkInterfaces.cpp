/*
 * Gathers the machine's interfaces, picks the one to report and reads its hardware address. The
 * system's list has one entry per address, so entries are merged by name into one record each. The
 * choice works on a list passed in and asks the system nothing, so it can be tried with made-up
 * interfaces.
 */
#include "common/runtime/NetworkInterfaces.h"

#include "common/runtime/DevicePlatform.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace Quorvane::platform {
namespace {

// Gives an empty text for a missing address or another family, which the caller takes as "no IPv4
// address here".
std::string Dotted(const sockaddr* address) {
    if (address == nullptr || address->sa_family != AF_INET) {
        return {};
    }
    char text[INET_ADDRSTRLEN] = {};
    const auto* inet = reinterpret_cast<const sockaddr_in*>(address);
    return ::inet_ntop(AF_INET, &inet->sin_addr, text, sizeof text) == nullptr ? std::string() : text;
}

// A name that would leave the interfaces' folder names no interface.
bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

std::vector<NetworkInterface> ListNetworkInterfaces() {
    std::vector<NetworkInterface> interfaces;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return interfaces;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr) {
            continue;
        }
        // The same name comes back for each of its addresses; only its first entry creates a
        // record and sets the flags.
        auto known = std::find_if(interfaces.begin(), interfaces.end(),
                                  [&](const NetworkInterface& i) { return i.name == entry->ifa_name; });
        if (known == interfaces.end()) {
            NetworkInterface added;
            added.name = entry->ifa_name;
            added.up = (entry->ifa_flags & IFF_UP) != 0;
            added.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
            interfaces.push_back(std::move(added));
            // push_back may move the elements, so the iterator is taken anew.
            known = std::prev(interfaces.end());
        }
        // Entries of other families leave the address empty and the search open. The first IPv4
        // entry settles it, and the mask comes from that same entry so that the two belong
        // together.
        if (known->address.empty()) {
            known->address = Dotted(entry->ifa_addr);
            if (!known->address.empty()) {
                known->mask = Dotted(entry->ifa_netmask);
            }
        }
    }
    ::freeifaddrs(list);
    return interfaces;
}

// The result points into the caller's vector and is valid only while that vector lives unchanged.
const NetworkInterface* ChooseReportedInterface(const std::string& named,
                                                const std::vector<NetworkInterface>& interfaces) {
    const auto byName = std::find_if(interfaces.begin(), interfaces.end(),
                                     [&](const NetworkInterface& i) { return i.name == named; });
    if (byName != interfaces.end()) {
        return &*byName;
    }
    const auto reached = std::find_if(interfaces.begin(), interfaces.end(), [](const NetworkInterface& i) {
        return i.up && !i.loopback && !i.address.empty();
    });
    return reached == interfaces.end() ? nullptr : &*reached;
}

std::string ReadHardwareAddress(const std::string& name) {
    if (!PlainName(name)) {
        return {};
    }
    std::ifstream file(DevicePlatform::SystemFilePath("/sys/class/net/" + name + "/address"));
    std::string address;
    // Reading a word drops the trailing newline and leaves the text empty when the file could not
    // be opened.
    file >> address;
    return address.size() > 64 ? std::string() : address;
}

}  // namespace Quorvane::platform
