#include "Quorvane/parameter/NetworkInterfaceQuery.h"

#include "common/runtime/NetworkInterfaces.h"
#include "common/runtime/StringUtility.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <vector>

namespace Quorvane {
namespace {

constexpr unsigned long kGatewayFlag = 0x2;

// One interface request; empty when it fails or the answer is not IPv4.
std::string AskInterface(int socket, const std::string& name, unsigned long request) {
    ifreq query{};
    std::strncpy(query.ifr_name, name.c_str(), IFNAMSIZ - 1);
    if (::ioctl(socket, request, &query) != 0) {
        return {};
    }
    const auto* address = reinterpret_cast<const sockaddr_in*>(&query.ifr_addr);
    if (address->sin_family != AF_INET) {
        return {};
    }
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)) == nullptr ? std::string() : text;
}

bool ParseHexFlags(const std::string& column, unsigned long& flags) {
    if (column.empty() || column.size() > 8) {
        return false;
    }
    for (const char c : column) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    flags = std::stoul(column, nullptr, 16);
    return true;
}

// The first gateway route's gateway; of one interface's routes only when
// onInterface is given.
std::string FindGateway(const std::string& routeTablePath, const std::string& onInterface = std::string()) {
    std::ifstream table(routeTablePath);
    std::string line;
    while (std::getline(table, line)) {
        std::vector<std::string> columns;
        utility::SplitString(columns, line, "\t", true);
        // Iface, Destination, Gateway, Flags, RefCnt, Use, Metric, Mask, ...
        if (columns.size() < 8 || columns[0] == "Iface") {
            continue;
        }
        for (std::string& column : columns) {
            utility::StripString(column, " \r\n");
        }
        unsigned long flags = 0;
        if (!ParseHexFlags(columns[3], flags) || (flags & kGatewayFlag) == 0 ||
            (!onInterface.empty() && columns[0] != onInterface)) {
            continue;
        }
        ConvertToHumanReadableIp(columns[1]);
        ConvertToHumanReadableIp(columns[2]);
        ConvertToHumanReadableIp(columns[7]);
        return columns[2];
    }
    return {};
}

}  // namespace

void ConvertToHumanReadableIp(std::string& column) {
    if (column.size() != 8) {
        column.clear();
        return;
    }
    std::string dotted;
    for (std::size_t end = column.size(); end >= 2; end -= 2) {
        const std::string piece = column.substr(end - 2, 2);
        if (!std::isxdigit(static_cast<unsigned char>(piece[0])) ||
            !std::isxdigit(static_cast<unsigned char>(piece[1]))) {
            column.clear();
            return;
        }
        dotted += (dotted.empty() ? "" : ".") + std::to_string(std::stoul(piece, nullptr, 16));
    }
    column = dotted;
}

NetworkInterfaceInfo QueryNetworkInterface(const std::string& interfaceName,
                                           const std::string& routeTablePath) {
    NetworkInterfaceInfo info;
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0) {
        return info;
    }
    info.address = AskInterface(socket, interfaceName, SIOCGIFADDR);
    if (!info.address.empty()) {
        info.mask = AskInterface(socket, interfaceName, SIOCGIFNETMASK);
        if (!info.mask.empty()) {
            info.gateway = FindGateway(routeTablePath);
        }
    }
    ::close(socket);
    info.name = interfaceName;
    return info;
}

NetworkInterfaceInfo QueryReportedInterface(const std::string& interfaceName,
                                            const std::string& routeTablePath,
                                            const std::vector<platform::NetworkInterface>& interfaces) {
    const platform::NetworkInterface* chosen = platform::ChooseReportedInterface(interfaceName, interfaces);
    if (chosen == nullptr || chosen->name == interfaceName) {
        NetworkInterfaceInfo info = QueryNetworkInterface(interfaceName, routeTablePath);
        info.mac = platform::ReadHardwareAddress(interfaceName);
        return info;
    }
    NetworkInterfaceInfo info;
    info.name = chosen->name;
    info.address = chosen->address;
    info.mask = chosen->mask;
    if (!info.mask.empty()) {
        info.gateway = FindGateway(routeTablePath, chosen->name);
    }
    info.mac = platform::ReadHardwareAddress(chosen->name);
    return info;
}

}  // namespace Quorvane
