#include "CommonLib/protocol/CipPath.h"

#include "CommonLib/protocol/EipWire.h"

namespace Quorvane::outpro {
namespace {

using eipwire::Reader;

// A logical segment's value by its format bits: 8, 16 or 32 bits, the
// wider ones after a pad byte.
bool ReadLogicalValue(Reader& path, std::uint8_t segment, std::uint32_t& value) {
    switch (segment & 0x03) {
        case 0: {
            std::uint8_t narrow = 0;
            return path.Read(narrow) && ((value = narrow), true);
        }
        case 1: {
            std::uint16_t wide = 0;
            return path.Skip(1) && path.Read(wide) && ((value = wide), true);
        }
        case 2:
            return path.Skip(1) && path.Read(value);
        default:
            return false;
    }
}

CipPath::Error ReadKey(Reader& path, CipPath& out) {
    std::uint8_t format = 0;
    ElectronicKey key;
    if (!path.Read(format)) {
        return CipPath::Error::Segment;
    }
    if (format != 4) {
        return CipPath::Error::KeyFormat;
    }
    if (!path.Read(key.vendor_id) || !path.Read(key.device_type) || !path.Read(key.product_code) ||
        !path.Read(key.major_revision) || !path.Read(key.minor_revision)) {
        return CipPath::Error::Segment;
    }
    out.key = key;
    return CipPath::Error::None;
}

}  // namespace

CipPath::Error CipPath::Parse(const std::uint8_t* bytes, std::size_t size, CipPath& out) {
    Reader path(bytes, size);
    std::uint8_t segment = 0;
    while (path.Read(segment)) {
        if (segment == 0x34) {
            if (const Error error = ReadKey(path, out); error != Error::None) {
                return error;
            }
            continue;
        }
        if (segment == 0x80) {  // simple data segment
            std::uint8_t words = 0;
            if (!path.Read(words) || !path.Has(std::size_t{words} * 2)) {
                return Error::Segment;
            }
            out.data.assign(path.Here(), path.Here() + std::size_t{words} * 2);
            out.has_data = true;
            path.Skip(std::size_t{words} * 2);
            continue;
        }
        if (segment == 0x43) {  // production inhibit time: not used here
            if (!path.Skip(1)) {
                return Error::Segment;
            }
            continue;
        }
        std::uint32_t value = 0;
        if ((segment & 0xE0) != 0x20 || !ReadLogicalValue(path, segment, value)) {
            return Error::Segment;
        }
        switch (segment & 0x1C) {
            case 0x00:
                out.class_id = value;
                break;
            case 0x04:
                if (!out.instance) {
                    out.instance = value;
                }
                out.points.push_back(value);
                break;
            case 0x0C:  // connection point
                out.points.push_back(value);
                break;
            case 0x10:
                out.attribute = value;
                break;
            default:
                return Error::Segment;
        }
    }
    return Error::None;
}

std::uint16_t ElectronicKeyMismatch(const ElectronicKey& key, const KeyedIdentity& identity) {
    constexpr std::uint16_t kVendorOrProduct = 0x0114;
    constexpr std::uint16_t kDeviceType = 0x0115;
    constexpr std::uint16_t kRevision = 0x0116;
    if (key.vendor_id != 0 && key.vendor_id != identity.vendor_id) {
        return kVendorOrProduct;
    }
    if (key.device_type != 0 && key.device_type != identity.device_type) {
        return kDeviceType;
    }
    if (key.product_code != 0 && key.product_code != identity.product_code) {
        return kVendorOrProduct;
    }
    const bool compatible = (key.major_revision & 0x80) != 0;
    const std::uint8_t major = key.major_revision & 0x7F;
    if (compatible) {
        // The device emulates older minor revisions of its own major one.
        if (major != identity.major_revision || key.minor_revision == 0 ||
            key.minor_revision > identity.minor_revision) {
            return kRevision;
        }
        return 0;
    }
    if ((major != 0 && major != identity.major_revision) ||
        (key.minor_revision != 0 && key.minor_revision != identity.minor_revision)) {
        return kRevision;
    }
    return 0;
}

}  // namespace Quorvane::outpro
