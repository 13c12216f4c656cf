#include "stripcam/Simulation/SimGroupTrigger.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace QuorvaneSDK::Simulation {
namespace {

constexpr uint32_t kTag = 0x54474353u;  // "SCGT"
constexpr const char* kGroupAddress = "239.255.0.41";
constexpr uint16_t kGroupPort = 47141;
constexpr auto kAnnouncePeriod = std::chrono::milliseconds(100);

void WriteLe32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t ReadLe32(const uint8_t* in) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(in[i]) << (8 * i);
    }
    return value;
}

sockaddr_in GroupEndpoint() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kGroupPort);
    ::inet_pton(AF_INET, kGroupAddress, &address.sin_addr);
    return address;
}

int OpenReceiver() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // Every head of the group on this machine listens on the same port.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(kGroupPort);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    ip_mreq membership{};
    membership.imr_multiaddr = GroupEndpoint().sin_addr;
    membership.imr_interface.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0 ||
        ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof(membership)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int OpenSender() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // This machine only.
    const unsigned char ttl = 0;
    const unsigned char loop = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof(ttl));
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof(loop));
    return fd;
}

}  // namespace

std::array<uint8_t, kGroupTriggerBytes> EncodeGroupTrigger(const GroupTrigger& trigger) {
    std::array<uint8_t, kGroupTriggerBytes> bytes{};
    WriteLe32(bytes.data(), kTag);
    WriteLe32(bytes.data() + 4, trigger.group);
    WriteLe32(bytes.data() + 8, trigger.spacing);
    return bytes;
}

std::optional<GroupTrigger> DecodeGroupTrigger(const uint8_t* data, size_t size) {
    if (data == nullptr || size != kGroupTriggerBytes || ReadLe32(data) != kTag) {
        return std::nullopt;
    }
    GroupTrigger trigger;
    trigger.group = ReadLe32(data + 4);
    trigger.spacing = ReadLe32(data + 8);
    if (trigger.spacing == 0) {
        return std::nullopt;
    }
    return trigger;
}

SimGroupTrigger::~SimGroupTrigger() {
    for (int fd : {send_socket_, receive_socket_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void SimGroupTrigger::Announce(const GroupTrigger& trigger) {
    const Clock::time_point now = Clock::now();
    if (now - last_announced_ < kAnnouncePeriod) {
        return;
    }
    last_announced_ = now;
    if (send_socket_ < 0) {
        send_socket_ = OpenSender();
        if (send_socket_ < 0) {
            return;
        }
    }
    const auto bytes = EncodeGroupTrigger(trigger);
    const sockaddr_in to = GroupEndpoint();
    // Without a route for multicast nobody hears it: the group's other heads wait.
    (void)::sendto(send_socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof(to));
}

std::optional<uint32_t> SimGroupTrigger::Spacing(uint32_t group, std::chrono::milliseconds fresh) {
    if (receive_socket_ < 0 && !receive_failed_) {
        receive_socket_ = OpenReceiver();
        receive_failed_ = receive_socket_ < 0;
    }
    if (receive_socket_ >= 0) {
        uint8_t buffer[64];
        for (;;) {
            const ssize_t length = ::recv(receive_socket_, buffer, sizeof(buffer), 0);
            if (length < 0) {
                break;  // nothing more for now
            }
            const auto trigger = DecodeGroupTrigger(buffer, static_cast<size_t>(length));
            if (trigger && trigger->group == group) {
                heard_ = trigger;
                heard_at_ = Clock::now();
            }
        }
    }
    if (!heard_ || heard_->group != group || Clock::now() - heard_at_ > fresh) {
        return std::nullopt;
    }
    return heard_->spacing;
}

}  // namespace QuorvaneSDK::Simulation
