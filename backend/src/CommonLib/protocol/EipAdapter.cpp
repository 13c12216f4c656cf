#include "CommonLib/protocol/EipAdapter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

namespace Quorvane::outpro {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kListServices = 0x0004;
constexpr std::uint16_t kListIdentity = 0x0063;
constexpr std::uint16_t kRegisterSession = 0x0065;
constexpr std::uint16_t kUnRegisterSession = 0x0066;
constexpr std::uint16_t kSendRRData = 0x006F;

constexpr std::uint32_t kStatusInvalidCommand = 0x0001;
constexpr std::uint32_t kStatusIncorrectData = 0x0003;
constexpr std::uint32_t kStatusInvalidSession = 0x0064;
constexpr std::uint32_t kStatusUnsupportedRevision = 0x0069;

constexpr std::uint16_t kItemNull = 0x0000;
constexpr std::uint16_t kItemIdentity = 0x000C;
constexpr std::uint16_t kItemConnectedData = 0x00B1;
constexpr std::uint16_t kItemUnconnectedData = 0x00B2;
constexpr std::uint16_t kItemSequencedAddress = 0x8002;
constexpr std::uint16_t kItemServices = 0x0100;

constexpr std::uint8_t kForwardOpen = 0x54;
constexpr std::uint8_t kForwardClose = 0x4E;
constexpr std::uint8_t kStatusPathDestinationUnknown = 0x05;
constexpr std::uint8_t kStatusServiceNotSupported = 0x08;
constexpr std::uint8_t kStatusConnectionFailure = 0x01;
constexpr std::uint16_t kExtDuplicateForwardOpen = 0x0100;
constexpr std::uint16_t kExtOwnershipConflict = 0x0106;
constexpr std::uint16_t kExtConnectionNotFound = 0x0107;
constexpr std::uint16_t kExtInvalidSize = 0x0109;
constexpr std::uint16_t kExtOutOfConnections = 0x0113;
constexpr std::uint16_t kExtInvalidPoint = 0x0117;
constexpr std::uint16_t kExtInvalidSegment = 0x0315;

// Bounds-checked little-endian reading of received bytes.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Has(std::size_t n) const { return size_ - at_ >= n; }
    std::size_t Left() const { return size_ - at_; }
    const std::uint8_t* Here() const { return data_ + at_; }
    bool Skip(std::size_t n) {
        if (!Has(n)) {
            return false;
        }
        at_ += n;
        return true;
    }
    template <class T>
    bool Read(T& out) {
        if (!Has(sizeof(T))) {
            return false;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            value |= static_cast<std::uint64_t>(data_[at_ + i]) << (8 * i);
        }
        out = static_cast<T>(value);
        at_ += sizeof(T);
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

template <class T>
void Put(std::vector<std::uint8_t>& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
    }
}

template <class T>
void PutAt(std::vector<std::uint8_t>& out, std::size_t at, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out[at + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    }
}

std::vector<std::uint8_t> CipError(std::uint8_t service, std::uint8_t status, std::uint16_t extended = 0,
                                   bool hasExtended = false) {
    std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(service | 0x80), 0, status,
                                    static_cast<std::uint8_t>(hasExtended ? 1 : 0)};
    if (hasExtended) {
        Put<std::uint16_t>(reply, extended);
    }
    return reply;
}

std::vector<std::uint8_t> ConnectionError(std::uint8_t service, std::uint16_t extended) {
    return CipError(service, kStatusConnectionFailure, extended, true);
}

// The instance and connection-point numbers of a connection path, in order;
// false for a segment this adapter does not know.
bool PathNumbers(Reader path, std::vector<std::uint32_t>& numbers) {
    std::uint8_t segment = 0;
    while (path.Read(segment)) {
        switch (segment) {
            case 0x20:  // 8-bit class: must be the assembly class
            {
                std::uint8_t cls = 0;
                if (!path.Read(cls) || cls != 0x04) {
                    return false;
                }
                break;
            }
            case 0x24:  // 8-bit instance
            case 0x2C:  // 8-bit connection point
            {
                std::uint8_t number = 0;
                if (!path.Read(number)) {
                    return false;
                }
                numbers.push_back(number);
                break;
            }
            case 0x25:  // 16-bit instance
            case 0x2D:  // 16-bit connection point
            {
                std::uint8_t pad = 0;
                std::uint16_t number = 0;
                if (!path.Read(pad) || !path.Read(number)) {
                    return false;
                }
                numbers.push_back(number);
                break;
            }
            case 0x80:  // simple data segment (configuration data): not interpreted
            {
                std::uint8_t words = 0;
                if (!path.Read(words) || !path.Skip(std::size_t{words} * 2)) {
                    return false;
                }
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

bool SetNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

EipAdapter::EipAdapter(Identity identity, Callbacks callbacks)
    : identity_(std::move(identity)), callbacks_(std::move(callbacks)) {
    // Connection identifiers differ from one start to the next.
    std::random_device seed;
    next_connection_id_ = seed() | 1U;
}

EipAdapter::~EipAdapter() {
    Stop();
}

void EipAdapter::CreateAssembly(std::uint32_t instance, std::uint8_t* data, std::size_t size) {
    assemblies_[instance] = Assembly{data, size};
}

void EipAdapter::AddConnectionPoint(std::uint32_t output, std::uint32_t input, std::uint32_t config) {
    points_.push_back(ConnectionPoint{output, input, config});
}

bool EipAdapter::Start(const Endpoints& endpoints) {
    Stop();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (inet_pton(AF_INET, endpoints.bind_address.c_str(), &address.sin_addr) != 1) {
        return false;
    }
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    udp_fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0 || udp_fd_ < 0) {
        Stop();
        return false;
    }
    const int on = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    // A scanner on another address of this host may bind the I/O port too.
    setsockopt(udp_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    address.sin_port = htons(endpoints.tcp_port);
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listen_fd_, 8) != 0 || !SetNonBlocking(listen_fd_)) {
        Stop();
        return false;
    }
    address.sin_port = htons(endpoints.udp_port);
    if (bind(udp_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        !SetNonBlocking(udp_fd_)) {
        Stop();
        return false;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof(bound);
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&bound), &length);
    bound_tcp_port_ = ntohs(bound.sin_port);
    udp_port_ = endpoints.udp_port;
    return true;
}

void EipAdapter::Stop() {
    while (!connections_.empty()) {
        CloseConnection(connections_.begin(), IoEvent::Closed);
    }
    for (std::size_t i = sessions_.size(); i > 0; --i) {
        CloseSession(i - 1);
    }
    for (int* fd : {&listen_fd_, &udp_fd_}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

void EipAdapter::CloseSession(std::size_t index) {
    close(sessions_[index].fd);
    sessions_.erase(sessions_.begin() + static_cast<std::ptrdiff_t>(index));
}

void EipAdapter::CloseConnection(std::map<std::uint32_t, Connection>::iterator at, IoEvent event) {
    const ConnectionPoint point = at->second.point;
    connections_.erase(at);
    if (callbacks_.io_connection_event) {
        callbacks_.io_connection_event(point.output, point.input, event);
    }
}

std::vector<std::uint8_t> EipAdapter::IdentityItem() const {
    std::vector<std::uint8_t> item;
    Put<std::uint16_t>(item, kItemIdentity);
    Put<std::uint16_t>(item, 0);  // length, set below
    Put<std::uint16_t>(item, 1);  // encapsulation protocol version
    // Socket address, big endian.
    item.push_back(0);
    item.push_back(AF_INET);
    item.push_back(static_cast<std::uint8_t>(bound_tcp_port_ >> 8));
    item.push_back(static_cast<std::uint8_t>(bound_tcp_port_));
    item.insert(item.end(), 12, 0);
    Put<std::uint16_t>(item, identity_.vendor_id);
    Put<std::uint16_t>(item, identity_.device_type);
    Put<std::uint16_t>(item, identity_.product_code);
    item.push_back(identity_.revision_major);
    item.push_back(identity_.revision_minor);
    Put<std::uint16_t>(item, 0);  // status
    Put<std::uint32_t>(item, identity_.serial_number);
    const std::size_t nameSize = std::min<std::size_t>(identity_.product_name.size(), 32);
    item.push_back(static_cast<std::uint8_t>(nameSize));
    item.insert(item.end(), identity_.product_name.begin(),
                identity_.product_name.begin() + static_cast<std::ptrdiff_t>(nameSize));
    item.push_back(0xFF);  // state: not implemented
    PutAt<std::uint16_t>(item, 2, static_cast<std::uint16_t>(item.size() - 4));
    return item;
}

std::vector<std::uint8_t> EipAdapter::HandleEncapsulation(std::uint32_t& sessionHandle,
                                                          const std::uint8_t* data, std::size_t size,
                                                          const sockaddr_in& peer, bool& close) {
    close = false;
    Reader header(data, size);
    std::uint16_t command = 0;
    std::uint16_t length = 0;
    std::uint32_t handle = 0;
    std::uint32_t status = 0;
    if (!header.Read(command) || !header.Read(length) || !header.Read(handle) || !header.Read(status) ||
        !header.Skip(12) || header.Left() != length) {
        close = true;
        return {};
    }
    std::vector<std::uint8_t> reply(data, data + kHeaderSize);
    PutAt<std::uint16_t>(reply, 2, 0);
    PutAt<std::uint32_t>(reply, 8, 0);
    auto finish = [&reply](std::uint32_t replyStatus) {
        PutAt<std::uint32_t>(reply, 8, replyStatus);
        PutAt<std::uint16_t>(reply, 2, static_cast<std::uint16_t>(reply.size() - kHeaderSize));
        return reply;
    };
    Reader body(data + kHeaderSize, length);
    switch (command) {
        case kListIdentity: {
            Put<std::uint16_t>(reply, 1);
            const std::vector<std::uint8_t> item = IdentityItem();
            reply.insert(reply.end(), item.begin(), item.end());
            return finish(0);
        }
        case kListServices: {
            Put<std::uint16_t>(reply, 1);
            Put<std::uint16_t>(reply, kItemServices);
            Put<std::uint16_t>(reply, 20);
            Put<std::uint16_t>(reply, 1);
            Put<std::uint16_t>(reply, 0x0120);  // CIP over TCP, class-1 over UDP
            const char name[16] = "Communications";
            reply.insert(reply.end(), name, name + 16);
            return finish(0);
        }
        case kRegisterSession: {
            std::uint16_t version = 0;
            std::uint16_t options = 0;
            if (length != 4 || !body.Read(version) || !body.Read(options)) {
                reply.resize(kHeaderSize);
                return finish(kStatusIncorrectData);
            }
            reply.insert(reply.end(), data + kHeaderSize, data + kHeaderSize + 4);
            if (version != 1 || options != 0) {
                return finish(kStatusUnsupportedRevision);
            }
            if (sessionHandle == 0) {
                sessionHandle = next_session_++;
                if (next_session_ == 0) {
                    next_session_ = 1;
                }
            }
            PutAt<std::uint32_t>(reply, 4, sessionHandle);
            return finish(0);
        }
        case kUnRegisterSession:
            close = true;
            return {};
        case kSendRRData: {
            if (sessionHandle == 0 || handle != sessionHandle) {
                return finish(kStatusInvalidSession);
            }
            std::uint32_t interfaceHandle = 0;
            std::uint16_t timeout = 0;
            std::uint16_t count = 0;
            std::uint16_t addressType = 0;
            std::uint16_t addressLength = 0;
            std::uint16_t dataType = 0;
            std::uint16_t dataLength = 0;
            if (!body.Read(interfaceHandle) || !body.Read(timeout) || !body.Read(count) || count < 2 ||
                !body.Read(addressType) || !body.Read(addressLength) || addressType != kItemNull ||
                !body.Skip(addressLength) || !body.Read(dataType) || !body.Read(dataLength) ||
                dataType != kItemUnconnectedData || !body.Has(dataLength)) {
                return finish(kStatusIncorrectData);
            }
            const std::vector<std::uint8_t> answer = HandleCip(body.Here(), dataLength, peer);
            Put<std::uint32_t>(reply, 0);
            Put<std::uint16_t>(reply, 0);
            Put<std::uint16_t>(reply, 2);
            Put<std::uint16_t>(reply, kItemNull);
            Put<std::uint16_t>(reply, 0);
            Put<std::uint16_t>(reply, kItemUnconnectedData);
            Put<std::uint16_t>(reply, static_cast<std::uint16_t>(answer.size()));
            reply.insert(reply.end(), answer.begin(), answer.end());
            return finish(0);
        }
        default:
            return finish(kStatusInvalidCommand);
    }
}

std::vector<std::uint8_t> EipAdapter::HandleCip(const std::uint8_t* data, std::size_t size,
                                                const sockaddr_in& peer) {
    Reader request(data, size);
    std::uint8_t service = 0;
    std::uint8_t pathWords = 0;
    if (!request.Read(service) || !request.Read(pathWords) || !request.Has(std::size_t{pathWords} * 2)) {
        return CipError(service, kStatusPathDestinationUnknown);
    }
    const std::uint8_t connectionManager[] = {0x20, 0x06, 0x24, 0x01};
    const bool toConnectionManager =
        pathWords == 2 && std::memcmp(request.Here(), connectionManager, sizeof(connectionManager)) == 0;
    request.Skip(std::size_t{pathWords} * 2);
    if (service != kForwardOpen && service != kForwardClose) {
        return CipError(service, kStatusServiceNotSupported);
    }
    if (!toConnectionManager) {
        return CipError(service, kStatusPathDestinationUnknown);
    }
    return service == kForwardOpen ? ForwardOpen(request.Here(), request.Left(), peer)
                                   : ForwardClose(request.Here(), request.Left());
}

std::vector<std::uint8_t> EipAdapter::ForwardOpen(const std::uint8_t* data, std::size_t size,
                                                  const sockaddr_in& peer) {
    Reader request(data, size);
    std::uint8_t tick = 0;
    std::uint8_t ticks = 0;
    std::uint32_t oToT = 0;
    std::uint32_t tToO = 0;
    std::uint16_t serial = 0;
    std::uint16_t vendor = 0;
    std::uint32_t originatorSerial = 0;
    std::uint8_t multiplier = 0;
    std::uint32_t oToTRpi = 0;
    std::uint16_t oToTParams = 0;
    std::uint32_t tToORpi = 0;
    std::uint16_t tToOParams = 0;
    std::uint8_t transport = 0;
    std::uint8_t pathWords = 0;
    if (!request.Read(tick) || !request.Read(ticks) || !request.Read(oToT) || !request.Read(tToO) ||
        !request.Read(serial) || !request.Read(vendor) || !request.Read(originatorSerial) ||
        !request.Read(multiplier) || !request.Skip(3) || !request.Read(oToTRpi) ||
        !request.Read(oToTParams) || !request.Read(tToORpi) || !request.Read(tToOParams) ||
        !request.Read(transport) || !request.Read(pathWords) || !request.Has(std::size_t{pathWords} * 2)) {
        return ConnectionError(kForwardOpen, kExtInvalidSegment);
    }
    std::vector<std::uint32_t> numbers;
    if (!PathNumbers(Reader(request.Here(), std::size_t{pathWords} * 2), numbers) || numbers.size() < 2) {
        return ConnectionError(kForwardOpen, kExtInvalidSegment);
    }
    const std::uint32_t produced = numbers[numbers.size() - 1];
    const std::uint32_t consumed = numbers[numbers.size() - 2];
    const auto point = std::find_if(points_.begin(), points_.end(), [&](const ConnectionPoint& p) {
        return p.output == consumed && p.input == produced;
    });
    if (point == points_.end() || assemblies_.count(consumed) == 0 || assemblies_.count(produced) == 0) {
        return ConnectionError(kForwardOpen, kExtInvalidPoint);
    }
    // Sizes count the sequence count, and the run/idle header where sent.
    const std::size_t oToTSize = oToTParams & 0x1FF;
    const std::size_t tToOSize = tToOParams & 0x1FF;
    const std::size_t consumedSize = assemblies_.at(consumed).size;
    const std::size_t producedSize = assemblies_.at(produced).size;
    if ((oToTSize != consumedSize + 2 && oToTSize != consumedSize + 6) || tToOSize != producedSize + 2 ||
        oToTRpi == 0 || tToORpi == 0) {
        return ConnectionError(kForwardOpen, kExtInvalidSize);
    }
    for (const auto& [id, open] : connections_) {
        if (open.serial == serial && open.vendor == vendor && open.originator_serial == originatorSerial) {
            return ConnectionError(kForwardOpen, kExtDuplicateForwardOpen);
        }
    }
    if (connections_.size() >= kMaxConnections) {
        return ConnectionError(kForwardOpen, kExtOutOfConnections);
    }
    const bool exclusive = assemblies_.at(consumed).size != 0;
    if (exclusive && std::any_of(connections_.begin(), connections_.end(),
                                 [](const auto& open) { return open.second.exclusive; })) {
        return ConnectionError(kForwardOpen, kExtOwnershipConflict);
    }
    Connection connection;
    connection.point = *point;
    connection.o_t_id = next_connection_id_++;
    connection.t_o_id = next_connection_id_++;
    connection.serial = serial;
    connection.vendor = vendor;
    connection.originator_serial = originatorSerial;
    connection.o_t_rpi = std::chrono::microseconds(oToTRpi);
    connection.t_o_rpi = std::chrono::microseconds(tToORpi);
    connection.timeout =
        std::chrono::microseconds(std::uint64_t{oToTRpi} * (4ULL << std::min<std::uint8_t>(multiplier, 7)));
    connection.exclusive = exclusive;
    connection.target = peer;
    connection.target.sin_port = htons(udp_port_);
    const auto now = Clock::now();
    connection.last_received = now;
    connection.next_send = now;
    const std::uint32_t oToTId = connection.o_t_id;
    const std::uint32_t tToOId = connection.t_o_id;
    connections_[oToTId] = connection;
    if (callbacks_.io_connection_event) {
        callbacks_.io_connection_event(point->output, point->input, IoEvent::Opened);
    }
    std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(kForwardOpen | 0x80), 0, 0, 0};
    Put<std::uint32_t>(reply, oToTId);
    Put<std::uint32_t>(reply, tToOId);
    Put<std::uint16_t>(reply, serial);
    Put<std::uint16_t>(reply, vendor);
    Put<std::uint32_t>(reply, originatorSerial);
    Put<std::uint32_t>(reply, oToTRpi);
    Put<std::uint32_t>(reply, tToORpi);
    reply.push_back(0);  // application reply size
    reply.push_back(0);
    return reply;
}

std::vector<std::uint8_t> EipAdapter::ForwardClose(const std::uint8_t* data, std::size_t size) {
    Reader request(data, size);
    std::uint8_t tick = 0;
    std::uint8_t ticks = 0;
    std::uint16_t serial = 0;
    std::uint16_t vendor = 0;
    std::uint32_t originatorSerial = 0;
    if (!request.Read(tick) || !request.Read(ticks) || !request.Read(serial) || !request.Read(vendor) ||
        !request.Read(originatorSerial)) {
        return ConnectionError(kForwardClose, kExtInvalidSegment);
    }
    const auto open = std::find_if(connections_.begin(), connections_.end(), [&](const auto& entry) {
        return entry.second.serial == serial && entry.second.vendor == vendor &&
               entry.second.originator_serial == originatorSerial;
    });
    if (open == connections_.end()) {
        return ConnectionError(kForwardClose, kExtConnectionNotFound);
    }
    CloseConnection(open, IoEvent::Closed);
    std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(kForwardClose | 0x80), 0, 0, 0};
    Put<std::uint16_t>(reply, serial);
    Put<std::uint16_t>(reply, vendor);
    Put<std::uint32_t>(reply, originatorSerial);
    reply.push_back(0);
    reply.push_back(0);
    return reply;
}

void EipAdapter::HandleIoDatagram(const std::uint8_t* data, std::size_t size, const sockaddr_in& from) {
    Reader packet(data, size);
    std::uint16_t count = 0;
    std::uint16_t addressType = 0;
    std::uint16_t addressLength = 0;
    std::uint32_t connectionId = 0;
    std::uint32_t sequence = 0;
    std::uint16_t dataType = 0;
    std::uint16_t dataLength = 0;
    if (!packet.Read(count) || count < 2 || !packet.Read(addressType) ||
        addressType != kItemSequencedAddress || !packet.Read(addressLength) || addressLength != 8 ||
        !packet.Read(connectionId) || !packet.Read(sequence) || !packet.Read(dataType) ||
        dataType != kItemConnectedData || !packet.Read(dataLength) || dataLength != packet.Left() ||
        dataLength < 2) {
        return;
    }
    const auto found = connections_.find(connectionId);
    // Only the originator that opened the connection feeds it.
    if (found == connections_.end() || found->second.target.sin_addr.s_addr != from.sin_addr.s_addr) {
        return;
    }
    Connection& connection = found->second;
    connection.last_received = Clock::now();
    std::uint16_t cipSequence = 0;
    packet.Read(cipSequence);
    const Assembly& output = assemblies_.at(connection.point.output);
    if (!connection.exclusive || output.size == 0) {
        return;  // a heartbeat
    }
    std::uint32_t runIdle = 0;
    if (packet.Left() == output.size + 4) {
        packet.Read(runIdle);
    }
    if (packet.Left() != output.size) {
        return;
    }
    std::memcpy(output.data, packet.Here(), output.size);
    connection.last_o_t_sequence = cipSequence;
    if (callbacks_.after_assembly_data_received) {
        callbacks_.after_assembly_data_received(connection.point.output);
    }
}

void EipAdapter::Produce(Connection& connection, Clock::time_point now) {
    const Assembly& input = assemblies_.at(connection.point.input);
    if (callbacks_.before_assembly_data_send) {
        callbacks_.before_assembly_data_send(connection.point.input);
    }
    std::vector<std::uint8_t> packet;
    packet.reserve(input.size + 24);
    Put<std::uint16_t>(packet, 2);
    Put<std::uint16_t>(packet, kItemSequencedAddress);
    Put<std::uint16_t>(packet, 8);
    Put<std::uint32_t>(packet, connection.t_o_id);
    Put<std::uint32_t>(packet, ++connection.encap_sequence);
    Put<std::uint16_t>(packet, kItemConnectedData);
    Put<std::uint16_t>(packet, static_cast<std::uint16_t>(input.size + 2));
    Put<std::uint16_t>(packet, ++connection.cip_sequence);
    packet.insert(packet.end(), input.data, input.data + input.size);
    if (udp_fd_ >= 0) {
        sendto(udp_fd_, packet.data(), packet.size(), 0,
               reinterpret_cast<const sockaddr*>(&connection.target), sizeof(connection.target));
    }
    connection.next_send = std::max(connection.next_send + connection.t_o_rpi, now);
}

void EipAdapter::Tick(Clock::time_point now) {
    for (auto at = connections_.begin(); at != connections_.end();) {
        if (now - at->second.last_received > at->second.timeout) {
            const auto next = std::next(at);
            CloseConnection(at, IoEvent::TimedOut);
            at = next;
            continue;
        }
        if (at->second.next_send <= now) {
            Produce(at->second, now);
        }
        ++at;
    }
}

void EipAdapter::ReadSession(Session& session, bool& close) {
    std::uint8_t buffer[1024];
    const ssize_t got = recv(session.fd, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        close = true;
        return;
    }
    if (got < 0) {
        return;
    }
    session.pending.insert(session.pending.end(), buffer, buffer + got);
    while (session.pending.size() >= kHeaderSize && !close) {
        const std::size_t frame = kHeaderSize + (session.pending[2] | (session.pending[3] << 8));
        if (frame > kMaxFrame) {
            close = true;
            return;
        }
        if (session.pending.size() < frame) {
            return;
        }
        const std::vector<std::uint8_t> reply =
            HandleEncapsulation(session.handle, session.pending.data(), frame, session.peer, close);
        session.pending.erase(session.pending.begin(),
                              session.pending.begin() + static_cast<std::ptrdiff_t>(frame));
        if (!reply.empty() && send(session.fd, reply.data(), reply.size(), MSG_NOSIGNAL) !=
                                  static_cast<ssize_t>(reply.size())) {
            close = true;
        }
    }
}

void EipAdapter::Process(std::chrono::milliseconds wait) {
    if (listen_fd_ < 0) {
        return;
    }
    auto now = Clock::now();
    for (const auto& [id, connection] : connections_) {
        const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(connection.next_send - now);
        wait = std::max(std::chrono::milliseconds(0), std::min(wait, due));
    }
    std::vector<pollfd> fds{{listen_fd_, POLLIN, 0}, {udp_fd_, POLLIN, 0}};
    for (const Session& session : sessions_) {
        fds.push_back({session.fd, POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), static_cast<int>(wait.count())) > 0) {
        if ((fds[0].revents & POLLIN) != 0) {
            sockaddr_in peer{};
            socklen_t length = sizeof(peer);
            const int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
            if (fd >= 0) {
                sessions_.push_back(Session{fd, 0, peer, {}});
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            std::uint8_t datagram[1500];
            sockaddr_in from{};
            socklen_t length = sizeof(from);
            ssize_t got = 0;
            while ((got = recvfrom(udp_fd_, datagram, sizeof(datagram), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &length)) >= 0) {
                HandleIoDatagram(datagram, static_cast<std::size_t>(got), from);
                length = sizeof(from);
            }
        }
        // Sessions accepted in this round are polled in the next one.
        for (std::size_t i = fds.size() - 2; i > 0; --i) {
            if ((fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            bool close = false;
            ReadSession(sessions_[i - 1], close);
            if (close) {
                CloseSession(i - 1);
            }
        }
    }
    Tick(Clock::now());
}

}  // namespace Quorvane::outpro
