#pragma once

#include "CommonLib/protocol/CipPath.h"

#include <netinet/in.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Quorvane::outpro {

struct CipIdentity {
    std::uint16_t vendor_id = 0;
    std::uint16_t device_type = 0;
    std::uint16_t product_code = 0;
    std::uint8_t revision_major = 0;
    std::uint8_t revision_minor = 0;
    std::uint32_t serial_number = 0;
    std::string product_name;
};

// The network interface a request came in on, as the TCP/IP and Ethernet
// link objects report it.
struct CipInterface {
    in_addr address{};
    in_addr mask{};
    std::array<std::uint8_t, 6> mac{};
    std::string host_name;
};

// The objects an explicit request reaches: identity, message router,
// assembly, connection manager (its attributes; its services are the
// adapter's), TCP/IP interface and Ethernet link. Everything else is
// refused with the standard general status.
class CipObjects {
public:
    enum Service : std::uint8_t {
        kGetAttributesAll = 0x01,
        kReset = 0x05,
        kGetAttributeSingle = 0x0E,
        kSetAttributeSingle = 0x10,
    };
    enum Status : std::uint8_t {
        kSuccess = 0x00,
        kConnectionFailure = 0x01,
        kPathSegmentError = 0x04,
        kPathDestinationUnknown = 0x05,
        kServiceNotSupported = 0x08,
        kInvalidAttributeValue = 0x09,
        kAttributeNotSettable = 0x0E,
        kDeviceStateConflict = 0x10,
        kNotEnoughData = 0x13,
        kAttributeNotSupported = 0x14,
        kTooMuchData = 0x15,
        kInvalidParameter = 0x20,
        kKeyFailureInPath = 0x25,
        kPathSizeInvalid = 0x26,
    };
    enum ClassId : std::uint32_t {
        kIdentityClass = 0x01,
        kMessageRouterClass = 0x02,
        kAssemblyClass = 0x04,
        kConnectionManagerClass = 0x06,
        kTcpIpClass = 0xF5,
        kEthernetLinkClass = 0xF6,
    };

    struct Assembly {
        std::uint8_t* data = nullptr;
        std::size_t size = 0;
    };
    struct ConnectionManagerCounters {
        std::uint16_t open_requests = 0;
        std::uint16_t open_format_rejects = 0;
        std::uint16_t open_resource_rejects = 0;
        std::uint16_t open_other_rejects = 0;
        std::uint16_t close_requests = 0;
        std::uint16_t close_format_requests = 0;
        std::uint16_t close_other_requests = 0;
        std::uint16_t connection_timeouts = 0;
    };
    struct Hooks {
        // Before an assembly's data is read, after it was written.
        std::function<void(std::uint32_t)> before_read;
        std::function<void(std::uint32_t)> after_write;
        // True while a connection feeds the assembly: explicit writes wait.
        std::function<bool(std::uint32_t)> fed_by_connection;
        // The identity's status word.
        std::function<std::uint16_t()> status;
        // The identity's reset: every connection closed.
        std::function<void()> reset;
        std::uint16_t max_connections = 0;
    };

    CipObjects(CipIdentity identity, Hooks hooks);

    // The buffer stays the caller's and must outlive the objects.
    void CreateAssembly(std::uint32_t instance, std::uint8_t* data, std::size_t size);
    const Assembly* FindAssembly(std::uint32_t instance) const;
    const CipIdentity& Identity() const { return identity_; }
    ConnectionManagerCounters& Counters() { return counters_; }
    // Seconds; 0 keeps silent sessions open.
    std::uint16_t InactivityTimeout() const { return inactivity_timeout_; }

    // One message-router request (service, its parsed path, its data): the
    // whole reply.
    std::vector<std::uint8_t> Handle(std::uint8_t service, const CipPath& path, const std::uint8_t* data,
                                     std::size_t size, const CipInterface& where);

    static std::vector<std::uint8_t> Reply(std::uint8_t service, std::uint8_t status,
                                           const std::vector<std::uint8_t>& data = {});

private:
    using Bytes = std::vector<std::uint8_t>;
    // An attribute's value, or a general status.
    struct Value {
        std::uint8_t status = kSuccess;
        Bytes bytes;
    };

    bool HasInstance(std::uint32_t classId, std::uint32_t instance) const;
    Value ClassAttribute(std::uint32_t classId, std::uint32_t attribute) const;
    Value Attribute(std::uint32_t classId, std::uint32_t instance, std::uint32_t attribute,
                    const CipInterface& where);
    std::vector<std::uint32_t> AllAttributes(std::uint32_t classId) const;
    std::uint8_t SetAttribute(std::uint32_t classId, std::uint32_t instance, std::uint32_t attribute,
                              const std::uint8_t* data, std::size_t size);

    CipIdentity identity_;
    Hooks hooks_;
    std::map<std::uint32_t, Assembly> assemblies_;
    ConnectionManagerCounters counters_;
    std::uint16_t inactivity_timeout_;
};

}  // namespace Quorvane::outpro
