#include "CommonLib/protocol/CipObjects.h"

#include "CommonLib/protocol/EipDeviceProfile.h"
#include "CommonLib/protocol/EipWire.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace Quorvane::outpro {
namespace {

using eipwire::Bytes;
using eipwire::Put;

constexpr std::uint8_t kIdentityStateOperational = 3;

// A STRING: 16-bit length, the characters, a pad to an even size.
void PutString(Bytes& out, const std::string& text) {
    const std::size_t size = std::min<std::size_t>(text.size(), 64);
    Put<std::uint16_t>(out, static_cast<std::uint16_t>(size));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size));
    if (size % 2 != 0) {
        out.push_back(0);
    }
}

void PutAddress(Bytes& out, in_addr address) {
    Put<std::uint32_t>(out, ntohl(address.s_addr));
}

template <class T>
Bytes Encoded(T value) {
    Bytes out;
    Put<T>(out, value);
    return out;
}

}  // namespace

CipObjects::CipObjects(CipIdentity identity, Hooks hooks)
    : identity_(std::move(identity)),
      hooks_(std::move(hooks)),
      inactivity_timeout_(eipprofile::kDefaultInactivityTimeout) {}

void CipObjects::CreateAssembly(std::uint32_t instance, std::uint8_t* data, std::size_t size) {
    assemblies_[instance] = Assembly{data, size};
}

const CipObjects::Assembly* CipObjects::FindAssembly(std::uint32_t instance) const {
    const auto found = assemblies_.find(instance);
    return found == assemblies_.end() ? nullptr : &found->second;
}

std::vector<std::uint8_t> CipObjects::Reply(std::uint8_t service, std::uint8_t status,
                                            const std::vector<std::uint8_t>& data) {
    Bytes reply{static_cast<std::uint8_t>(service | 0x80), 0, status, 0};
    reply.insert(reply.end(), data.begin(), data.end());
    return reply;
}

bool CipObjects::HasInstance(std::uint32_t classId, std::uint32_t instance) const {
    if (classId == kAssemblyClass) {
        return assemblies_.count(instance) != 0;
    }
    return instance == 1;
}

CipObjects::Value CipObjects::ClassAttribute(std::uint32_t classId, std::uint32_t attribute) const {
    std::uint16_t revision = 1;
    std::uint16_t maxInstance = 1;
    std::uint16_t instances = 1;
    if (classId == kAssemblyClass) {
        revision = 2;
        maxInstance = assemblies_.empty() ? 0 : static_cast<std::uint16_t>(assemblies_.rbegin()->first);
        instances = static_cast<std::uint16_t>(assemblies_.size());
    } else if (classId == kTcpIpClass) {
        revision = 4;
    } else if (classId == kEthernetLinkClass) {
        revision = 3;
    }
    switch (attribute) {
        case 1:
            return {kSuccess, Encoded(revision)};
        case 2:
            return {kSuccess, Encoded(maxInstance)};
        case 3:
            return {kSuccess, Encoded(instances)};
        default:
            return {kAttributeNotSupported, {}};
    }
}

CipObjects::Value CipObjects::Attribute(std::uint32_t classId, std::uint32_t instance,
                                        std::uint32_t attribute, const CipInterface& where) {
    Bytes out;
    switch (classId * 0x100 + attribute) {
        case kIdentityClass * 0x100 + 1:
            Put(out, identity_.vendor_id);
            break;
        case kIdentityClass * 0x100 + 2:
            Put(out, identity_.device_type);
            break;
        case kIdentityClass * 0x100 + 3:
            Put(out, identity_.product_code);
            break;
        case kIdentityClass * 0x100 + 4:
            out = {identity_.revision_major, identity_.revision_minor};
            break;
        case kIdentityClass * 0x100 + 5:
            Put<std::uint16_t>(out, hooks_.status ? hooks_.status() : 0);
            break;
        case kIdentityClass * 0x100 + 6:
            Put(out, identity_.serial_number);
            break;
        case kIdentityClass * 0x100 + 7: {
            const std::size_t size = std::min<std::size_t>(identity_.product_name.size(), 32);
            out.push_back(static_cast<std::uint8_t>(size));
            out.insert(out.end(), identity_.product_name.begin(),
                       identity_.product_name.begin() + static_cast<std::ptrdiff_t>(size));
            break;
        }
        case kIdentityClass * 0x100 + 8:
            out.push_back(kIdentityStateOperational);
            break;
        case kMessageRouterClass * 0x100 + 1: {
            const std::uint16_t classes[] = {kIdentityClass, kMessageRouterClass,
                                             kAssemblyClass, kConnectionManagerClass,
                                             kTcpIpClass,    kEthernetLinkClass};
            Put<std::uint16_t>(out, static_cast<std::uint16_t>(std::size(classes)));
            for (const std::uint16_t id : classes) {
                Put(out, id);
            }
            break;
        }
        case kMessageRouterClass * 0x100 + 2:
            Put(out, hooks_.max_connections);
            break;
        case kAssemblyClass * 0x100 + 3: {
            const Assembly& assembly = assemblies_.at(instance);
            if (hooks_.before_read) {
                hooks_.before_read(instance);
            }
            if (assembly.size != 0) {
                out.assign(assembly.data, assembly.data + assembly.size);
            }
            break;
        }
        case kAssemblyClass * 0x100 + 4:
            Put<std::uint16_t>(out, static_cast<std::uint16_t>(assemblies_.at(instance).size));
            break;
        case kConnectionManagerClass * 0x100 + 1:
        case kConnectionManagerClass * 0x100 + 2:
        case kConnectionManagerClass * 0x100 + 3:
        case kConnectionManagerClass * 0x100 + 4:
        case kConnectionManagerClass * 0x100 + 5:
        case kConnectionManagerClass * 0x100 + 6:
        case kConnectionManagerClass * 0x100 + 7:
        case kConnectionManagerClass * 0x100 + 8: {
            const std::uint16_t counters[] = {
                counters_.open_requests,         counters_.open_format_rejects,
                counters_.open_resource_rejects, counters_.open_other_rejects,
                counters_.close_requests,        counters_.close_format_requests,
                counters_.close_other_requests,  counters_.connection_timeouts};
            Put(out, counters[attribute - 1]);
            break;
        }
        case kTcpIpClass * 0x100 + 1:
            Put<std::uint32_t>(out, 1);  // a valid configuration is in use
            break;
        case kTcpIpClass * 0x100 + 2:
        case kTcpIpClass * 0x100 + 3:
            Put<std::uint32_t>(out, 0);  // set on the sensor, not over CIP
            break;
        case kTcpIpClass * 0x100 + 4:
            out = {2, 0, 0x20, static_cast<std::uint8_t>(kEthernetLinkClass), 0x24, 0x01};
            break;
        case kTcpIpClass * 0x100 + 5:
            PutAddress(out, where.address);
            PutAddress(out, where.mask);
            out.insert(out.end(), 12, 0);  // gateway, name servers: not known here
            PutString(out, "");
            break;
        case kTcpIpClass * 0x100 + 6:
            PutString(out, where.host_name);
            break;
        case kTcpIpClass * 0x100 + 13:
            Put(out, inactivity_timeout_);
            break;
        case kEthernetLinkClass * 0x100 + 1:
            Put<std::uint32_t>(out, 100);  // Mbit/s
            break;
        case kEthernetLinkClass * 0x100 + 2:
            Put<std::uint32_t>(out, 0x0F);  // link up, full duplex, negotiated
            break;
        case kEthernetLinkClass * 0x100 + 3:
            out.assign(where.mac.begin(), where.mac.end());
            break;
        default:
            return {kAttributeNotSupported, {}};
    }
    return {kSuccess, out};
}

std::vector<std::uint32_t> CipObjects::AllAttributes(std::uint32_t classId) const {
    switch (classId) {
        case kIdentityClass:
            return {1, 2, 3, 4, 5, 6, 7};
        case kMessageRouterClass:
            return {1, 2};
        case kAssemblyClass:
            return {3};
        case kConnectionManagerClass:
            return {1, 2, 3, 4, 5, 6, 7, 8};
        case kTcpIpClass:
            return {1, 2, 3, 4, 5, 6};
        case kEthernetLinkClass:
            return {1, 2, 3};
        default:
            return {};
    }
}

std::uint8_t CipObjects::SetAttribute(std::uint32_t classId, std::uint32_t instance, std::uint32_t attribute,
                                      const std::uint8_t* data, std::size_t size) {
    if (classId == kTcpIpClass && attribute == 13) {
        if (size < 2) {
            return kNotEnoughData;
        }
        if (size > 2) {
            return kTooMuchData;
        }
        const auto seconds = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
        if (seconds > 3600) {
            return kInvalidAttributeValue;
        }
        inactivity_timeout_ = seconds;
        return kSuccess;
    }
    if (classId == kAssemblyClass && attribute == 3) {
        const Assembly& assembly = assemblies_.at(instance);
        // The input assembly is produced by the sensor; heartbeats hold nothing.
        if (instance == eipprofile::kInputInstance || assembly.size == 0) {
            return kAttributeNotSettable;
        }
        if (hooks_.fed_by_connection && hooks_.fed_by_connection(instance)) {
            return kDeviceStateConflict;
        }
        if (size < assembly.size) {
            return kNotEnoughData;
        }
        if (size > assembly.size) {
            return kTooMuchData;
        }
        std::memcpy(assembly.data, data, size);
        if (hooks_.after_write) {
            hooks_.after_write(instance);
        }
        return kSuccess;
    }
    const CipInterface nowhere;
    return Attribute(classId, instance, attribute, nowhere).status == kSuccess ? kAttributeNotSettable
                                                                               : kAttributeNotSupported;
}

std::vector<std::uint8_t> CipObjects::Handle(std::uint8_t service, const CipPath& path,
                                             const std::uint8_t* data, std::size_t size,
                                             const CipInterface& where) {
    const std::vector<std::uint32_t> all =
        path.class_id ? AllAttributes(*path.class_id) : std::vector<std::uint32_t>{};
    if (all.empty()) {
        return Reply(service, kPathDestinationUnknown);
    }
    if (path.key) {
        const KeyedIdentity own{identity_.vendor_id, identity_.device_type, identity_.product_code,
                                identity_.revision_major, identity_.revision_minor};
        if (ElectronicKeyMismatch(*path.key, own) != 0) {
            return Reply(service, kKeyFailureInPath);
        }
    }
    const std::uint32_t classId = *path.class_id;
    const std::uint32_t instance = path.instance.value_or(0);
    if (instance != 0 && !HasInstance(classId, instance)) {
        return Reply(service, kPathDestinationUnknown);
    }
    if (service == kReset && classId == kIdentityClass && instance == 1 && !path.attribute) {
        // Type 0 (the default) resets the device as it is, type 1 to its
        // initial configuration as well.
        if (size > 1) {
            return Reply(service, kTooMuchData);
        }
        const std::uint8_t type = size == 1 ? data[0] : 0;
        if (type > 1) {
            return Reply(service, kInvalidParameter);
        }
        if (type == 1) {
            inactivity_timeout_ = eipprofile::kDefaultInactivityTimeout;
        }
        if (hooks_.reset) {
            hooks_.reset();
        }
        return Reply(service, kSuccess);
    }
    if (service != kGetAttributesAll && service != kGetAttributeSingle && service != kSetAttributeSingle) {
        return Reply(service, kServiceNotSupported);
    }
    if (service == kGetAttributesAll) {
        if (instance == 0) {
            return Reply(service, kServiceNotSupported);
        }
        Bytes out;
        for (const std::uint32_t attribute : all) {
            const Value value = Attribute(classId, instance, attribute, where);
            out.insert(out.end(), value.bytes.begin(), value.bytes.end());
        }
        return Reply(service, kSuccess, out);
    }
    if (!path.attribute) {
        return Reply(service, kPathSegmentError);
    }
    if (service == kGetAttributeSingle) {
        const Value value = instance == 0 ? ClassAttribute(classId, *path.attribute)
                                          : Attribute(classId, instance, *path.attribute, where);
        return Reply(service, value.status, value.bytes);
    }
    if (instance == 0) {
        return Reply(service, ClassAttribute(classId, *path.attribute).status == kSuccess
                                  ? kAttributeNotSettable
                                  : kAttributeNotSupported);
    }
    return Reply(service, SetAttribute(classId, instance, *path.attribute, data, size));
}

}  // namespace Quorvane::outpro
