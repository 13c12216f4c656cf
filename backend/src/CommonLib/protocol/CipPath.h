#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Quorvane::outpro {

// The electronic key segment of a path (key format 4).
struct ElectronicKey {
    std::uint16_t vendor_id = 0;
    std::uint16_t device_type = 0;
    std::uint16_t product_code = 0;
    // Bit 7 is the compatibility bit.
    std::uint8_t major_revision = 0;
    std::uint8_t minor_revision = 0;
};

// What a request or connection path names, in its order.
struct CipPath {
    enum class Error { None, Segment, KeyFormat };

    std::optional<ElectronicKey> key;
    std::optional<std::uint32_t> class_id;
    std::optional<std::uint32_t> instance;
    std::optional<std::uint32_t> attribute;
    // Instance and connection point numbers in path order (a connection
    // path: configuration, consumed, produced).
    std::vector<std::uint32_t> points;
    // The simple data segment (configuration data of a Forward Open).
    std::vector<std::uint8_t> data;
    bool has_data = false;

    // Reads `size` bytes of a padded path; a segment that is not known or is
    // cut short gives Segment, a key of another format KeyFormat.
    static Error Parse(const std::uint8_t* bytes, std::size_t size, CipPath& out);
};

// The identity a key is matched against.
struct KeyedIdentity {
    std::uint16_t vendor_id = 0;
    std::uint16_t device_type = 0;
    std::uint16_t product_code = 0;
    std::uint8_t major_revision = 0;
    std::uint8_t minor_revision = 0;
};

// 0 when the device answers to the key, else the connection manager's
// extended status: 0x0114 vendor or product code, 0x0115 device type,
// 0x0116 revision. Zero fields match anything; with the compatibility bit
// the major revision must match and the key's minor revision may be any
// from 1 up to the device's.
std::uint16_t ElectronicKeyMismatch(const ElectronicKey& key, const KeyedIdentity& identity);

}  // namespace Quorvane::outpro
