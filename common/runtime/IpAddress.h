#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct sockaddr;

namespace Quorvane {

// IPv4 address of a datagram's sender, with its dotted text.
class IpAddress {
public:
    // Takes the address of an internet socket address; anything else (or a
    // length too short for one) leaves 0 and an empty text.
    void Set(const sockaddr* address, std::size_t length);

    // Network byte order.
    std::uint32_t GetAddress() const { return address_; }
    std::string GetAddressText() const { return text_; }

private:
    std::uint32_t address_ = 0;
    char text_[17] = {};
};

}  // namespace Quorvane
