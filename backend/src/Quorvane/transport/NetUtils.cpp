/*
 * Works out which address and user name this host and process go by. DetermineHost takes an
 * explicit setting first, then a public address the host name resolves to, and then picks from the
 * usable interfaces. DetermineInterfaces is the base for the last two steps and falls back to
 * loopback, so its callers have an address to work with even on an isolated host. Nothing is
 * cached: each call asks the system again.
 */
#include "Quorvane/transport/NetUtils.h"

#include "Quorvane/transport/Helpers.h"
#include "Quorvane/transport/Uuid.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <set>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Transport::v1 {

namespace {

const char* const kLoopback = "127.0.0.1";

// Closes the descriptor on every path out of DetermineInterfaces.
class ScopedDescriptor {
public:
    explicit ScopedDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~ScopedDescriptor() {
        // The socket call may have failed and left a negative value, which must not be closed.
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    // A copy would close the same descriptor twice.
    ScopedDescriptor(const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;
    int Get() const { return descriptor_; }

private:
    int descriptor_;
};

// Asks the kernel for the index of a named interface; index is written only on success. A negative
// descriptor counts as failure, so the caller may pass on a socket that did not open.
bool InterfaceIndex(int descriptor, const char* name, int& index) {
    struct ifreq request;
    std::memset(&request, 0, sizeof(request));
    // Copying at most IFNAMSIZ - 1 characters keeps the last zero byte from memset as the
    // terminator.
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    if (descriptor < 0 || ::ioctl(descriptor, SIOCGIFINDEX, &request) < 0) {
        return false;
    }
    index = request.ifr_ifindex;
    return true;
}

}  // namespace

bool IsPrivateIP(const char* address) {
    if (address == nullptr) {
        return false;
    }
    const std::string text = address;
    return text.compare(0, 7, "192.168") == 0 || text.compare(0, 3, "10.") == 0 ||
           text.compare(0, 7, "169.254") == 0;
}

int HostnameToIp(const char* hostName, std::string& address) {
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    // Restricting the look-up to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    struct addrinfo* result = nullptr;
    if (hostName == nullptr || ::getaddrinfo(hostName, nullptr, &hints, &result) != 0 || result == nullptr) {
        return 1;
    }
    char text[INET_ADDRSTRLEN] = {0};
    // Only the first result is used, even if the name resolves to several addresses.
    const auto* ipv4 = reinterpret_cast<const struct sockaddr_in*>(result->ai_addr);
    const bool ok = ::inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof(text)) != nullptr;
    ::freeaddrinfo(result);
    if (!ok) {
        return 1;
    }
    // Written last, so the caller's string is untouched on every failure path.
    address = text;
    return 0;
}

std::string HostName() {
    char name[201] = {0};
    // One byte is held back so that a truncated name still ends in zero.
    if (::gethostname(name, sizeof(name) - 1) != 0) {
        return "";
    }
    return name;
}

std::vector<std::string> DetermineInterfaces() {
    std::vector<std::string> result;
    struct ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        // Without the interface list the host can still talk to its own
        // processes; ending the process here would take the sensor down.
        std::cerr << "error in getifaddrs: " << std::strerror(errno) << std::endl;
        std::cerr << "Using " << kLoopback << " for discovery." << std::endl;
        return {kLoopback};
    }
    ScopedDescriptor control(::socket(AF_UNIX, SOCK_DGRAM, 0));
    if (control.Get() < 0) {
        std::cerr << "Unable to open a socket for using IOCTL" << std::endl;
    }
    std::set<int> seen;
    for (struct ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // getifaddrs may list an interface without an address; reading its family would
        // dereference null.
        if (entry->ifa_addr == nullptr) {
            continue;
        }
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) {
            continue;
        }
        int index = 0;
        if (!InterfaceIndex(control.Get(), entry->ifa_name, index)) {
            std::cerr << "Error requesting SIOCGIFINDEX for [" << entry->ifa_name << "]" << std::endl;
            continue;
        }
        // The list has one entry per address, so an interface can turn up repeatedly. insert
        // reports false for an index already seen, and the entry is passed over.
        if (!seen.insert(index).second) {
            continue;
        }
        char host[200];
        const socklen_t length =
            family == AF_INET ? sizeof(struct sockaddr_in) : sizeof(struct sockaddr_in6);
        if (::getnameinfo(entry->ifa_addr, length, host, sizeof(host), nullptr, 0, NI_NUMERICHOST) != 0) {
            std::cerr << "getnameinfo couldn't get the ip of interface " << entry->ifa_name << std::endl;
            continue;
        }
        const std::string text = host;
        const bool usable = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_MULTICAST);
        // A colon occurs only in IPv6 text, so this keeps IPv4. Loopback is left out here and
        // comes back only as the fallback for an empty result.
        if (text == kLoopback || text.find(':') != std::string::npos || !usable) {
            continue;
        }
        if (std::find(result.begin(), result.end(), text) == result.end()) {
            result.push_back(text);
        }
    }
    ::freeifaddrs(list);
    const bool fallback = result.empty();
    if (fallback) {
        result.push_back(kLoopback);
    }
    if (fallback) {
        std::cerr
            << "Couldn't find a preferred IP via the getifaddrs() call; I'm assuming that your IP address "
               "is 127.0.0.1.  This should work for local processes, but will almost certainly not work "
               "if you have remote processes.Report to the vorn-zmq development team to seek a fix."
            << std::endl;
    }
    return result;
}

// Succeeds only when the host name resolves to an address that is neither private nor loopback and
// that also sits on a usable interface of this machine. The address is written only on success.
bool PreferredPublicIP(std::string& address) {
    char name[1024] = {0};
    if (::gethostname(name, sizeof(name) - 1) != 0 || name[0] == '\0') {
        return false;
    }
    if (std::string(name) == "localhost") {
        return false;
    }
    std::string resolved;
    if (HostnameToIp(name, resolved) != 0) {
        return false;
    }
    if (IsPrivateIP(resolved.c_str()) || resolved.rfind("127.0.", 0) == 0) {
        return false;
    }
    const std::vector<std::string> interfaces = DetermineInterfaces();
    // A name can resolve to an address held by another device, such as a router; this host could
    // not be reached there directly.
    if (std::find(interfaces.begin(), interfaces.end(), resolved) == interfaces.end()) {
        return false;
    }
    address = resolved;
    return true;
}

std::string DetermineHost() {
    std::string address;
    // A variable that is set but empty counts as not set, and the search goes on.
    if (Env("TRANSPORT_IP", address) && !address.empty()) {
        return address;
    }
    if (PreferredPublicIP(address)) {
        return address;
    }
    const std::vector<std::string> interfaces = DetermineInterfaces();
    for (const std::string& candidate : interfaces) {
        if (!IsPrivateIP(candidate.c_str())) {
            return candidate;
        }
    }
    // All candidates are private, so the first is taken; front() is valid because
    // DetermineInterfaces returns at least loopback.
    return interfaces.front();
}

// Looks up the password record of the real user id, trying up to ten times. If every attempt
// fails, the result is "error-" plus a fresh id, so two failing calls do not share a name.
std::string UserName() {
    Uuid fallbackId;
    const std::string fallback = "error-" + fallbackId.ToString();
    // Large enough for long directory entries; a short buffer fails with ERANGE every time.
    std::vector<char> buffer(16384);
    for (int attempt = 0; attempt < 10; ++attempt) {
        struct passwd record;
        struct passwd* found = nullptr;
        errno = 0;
        const int error = ::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found);
        // getpwuid_r returns its error code directly, so that value is printed and not errno.
        if (error != 0) {
            std::cerr << "Error getting username: " << std::strerror(error) << std::endl;
            continue;
        }
        // A zero return with a null record means the look-up worked but the user id has no entry.
        if (found == nullptr) {
            std::cerr << "Error getting username: no matching password record.\n";
            continue;
        }
        // pw_name points into buffer; the conversion to std::string copies it before the buffer is
        // freed.
        return found->pw_name;
    }
    return fallback;
}

}  // namespace Transport::v1
