/*
 * Acts as an EtherNet/IP adapter: it serves encapsulation sessions over TCP, answers list commands
 * over UDP and exchanges cyclic assembly data on another UDP socket. The caller's thread runs
 * Process, which reads the sockets, passes frames through HandleEncapsulation to HandleCip and
 * ends with Tick for the timeouts; a second thread runs ProduceLoop and sends the input data. Both
 * work on the same connection map under one mutex, which is recursive because locked methods call
 * one another. Assemblies and connection points must be registered before a Forward Open can name
 * them, and Process does nothing until Start has succeeded.
 */
#include "CommonLib/protocol/EipAdapter.h"

#include "CommonLib/protocol/EipWire.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

namespace Quorvane::outpro {

using eipwire::Put;
using eipwire::PutAt;
using eipwire::PutBigEndian16;
using eipwire::Reader;

// A Forward Open's fields; the large one has 32-bit connection parameters.
struct EipAdapter::OpenRequest {
    std::uint8_t service = 0;
    // The o_t fields describe packets from the scanner to this device, the t_o fields the packets
    // this device produces.
    std::uint32_t o_t_id = 0;
    std::uint32_t t_o_id = 0;
    std::uint16_t serial = 0;
    std::uint16_t vendor = 0;
    std::uint32_t originator_serial = 0;
    std::uint8_t multiplier = 0;
    // Both intervals are in microseconds, the unit in which Opened converts them.
    std::uint32_t o_t_rpi = 0;
    std::uint32_t o_t_parameters = 0;
    std::uint32_t t_o_rpi = 0;
    std::uint32_t t_o_parameters = 0;
    std::uint8_t transport = 0;
    bool large = false;

    // The small form keeps the size in its low 9 bits, the large one in its low 16. Small
    // parameters 0x4826 give 0x26, which is 38 bytes, and Type reads 2 from them, point to point.
    std::size_t OToTSize() const { return large ? (o_t_parameters & 0xFFFF) : (o_t_parameters & 0x1FF); }
    std::size_t TToOSize() const { return large ? (t_o_parameters & 0xFFFF) : (t_o_parameters & 0x1FF); }
    // 0 null, 1 multicast, 2 point to point.
    static unsigned Type(std::uint32_t parameters, bool large) {
        return large ? (parameters >> 29) & 0x3 : (parameters >> 13) & 0x3;
    }
};

namespace {

constexpr std::uint16_t kNop = 0x0000;
constexpr std::uint16_t kListServices = 0x0004;
constexpr std::uint16_t kListIdentity = 0x0063;
constexpr std::uint16_t kListInterfaces = 0x0064;
constexpr std::uint16_t kRegisterSession = 0x0065;
constexpr std::uint16_t kUnRegisterSession = 0x0066;
constexpr std::uint16_t kSendRRData = 0x006F;
constexpr std::uint16_t kSendUnitData = 0x0070;

// These go into the status field of the encapsulation header. Errors of a CIP service travel
// inside the message instead, under a header status of 0.
constexpr std::uint32_t kStatusInvalidCommand = 0x0001;
constexpr std::uint32_t kStatusIncorrectData = 0x0003;
constexpr std::uint32_t kStatusInvalidSession = 0x0064;
constexpr std::uint32_t kStatusUnsupportedRevision = 0x0069;

constexpr std::uint16_t kItemNull = 0x0000;
constexpr std::uint16_t kItemIdentity = 0x000C;
constexpr std::uint16_t kItemConnectedAddress = 0x00A1;
constexpr std::uint16_t kItemConnectedData = 0x00B1;
constexpr std::uint16_t kItemUnconnectedData = 0x00B2;
constexpr std::uint16_t kItemServices = 0x0100;
constexpr std::uint16_t kItemSockaddrTToO = 0x8001;
constexpr std::uint16_t kItemSequencedAddress = 0x8002;

// Service codes without the top bit: HandleCip masks that bit off a request and each reply sets
// it, so 0x54 is answered as 0xD4.
constexpr std::uint8_t kForwardClose = 0x4E;
constexpr std::uint8_t kUnconnectedSend = 0x52;
constexpr std::uint8_t kForwardOpen = 0x54;
constexpr std::uint8_t kLargeForwardOpen = 0x5B;

// Extended statuses that explain a connection failure; they follow the general status in a
// refusal.
constexpr std::uint16_t kExtDuplicateForwardOpen = 0x0100;
constexpr std::uint16_t kExtTransportNotSupported = 0x0103;
constexpr std::uint16_t kExtOwnershipConflict = 0x0106;
constexpr std::uint16_t kExtConnectionNotFound = 0x0107;
constexpr std::uint16_t kExtInvalidConnectionType = 0x0108;
constexpr std::uint16_t kExtInvalidSize = 0x0109;
constexpr std::uint16_t kExtRpiNotSupported = 0x0111;
constexpr std::uint16_t kExtOutOfConnections = 0x0113;
constexpr std::uint16_t kExtInvalidPoint = 0x0117;
constexpr std::uint16_t kExtInvalidConfiguration = 0x0118;
constexpr std::uint16_t kExtNoOwnerOpen = 0x0119;
constexpr std::uint16_t kExtLinkAddressNotValid = 0x0312;
constexpr std::uint16_t kExtInvalidSegment = 0x0315;

// Identity status word: owned, and the extended device status.
constexpr std::uint16_t kStatusOwned = 0x0001;
// The three values below replace one another in the status word, while the owned bit is kept
// beside them.
constexpr std::uint16_t kStatusNoIoConnection = 0x0030;
constexpr std::uint16_t kStatusIoRunning = 0x0060;
constexpr std::uint16_t kStatusIoIdle = 0x0070;

// A refusal of the connection manager, with the extended status and the
// connection triad (and for Forward Open the remaining path size).
std::vector<std::uint8_t> ConnectionRefusal(std::uint8_t service, std::uint16_t extended,
                                            std::uint16_t serial, std::uint16_t vendor,
                                            std::uint32_t originatorSerial) {
    // The closing 1 counts the 16-bit words of extended status that follow, here just one.
    std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(service | 0x80), 0,
                                    CipObjects::kConnectionFailure, 1};
    Put<std::uint16_t>(reply, extended);
    Put<std::uint16_t>(reply, serial);
    Put<std::uint16_t>(reply, vendor);
    Put<std::uint32_t>(reply, originatorSerial);
    reply.push_back(0);  // remaining path size
    reply.push_back(0);
    return reply;
}

// Like ConnectionRefusal but without the connection triad, for a request that names no connection.
std::vector<std::uint8_t> StatusOnly(std::uint8_t service, std::uint8_t status, std::uint16_t extended) {
    std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(service | 0x80), 0, status, 1};
    Put<std::uint16_t>(reply, extended);
    return reply;
}

bool SetNonBlocking(int fd) {
    // The present flags are read first so that adding O_NONBLOCK keeps the others.
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Returns a bound, non-blocking socket, listening if it is a stream, or -1 with the descriptor
// already closed. Non-blocking matters for accept: a client that leaves between poll and accept
// must not stall the thread.
int BoundSocket(int type, const sockaddr_in& address) {
    const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    const int on = 1;
    // A scanner on another address of this host may bind the I/O port too.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        (type == SOCK_STREAM && listen(fd, 8) != 0) || !SetNonBlocking(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The interface that holds `local`: its mask; the hardware address is the
// sensor's network port's ("eth0") whichever interface the request came in on.
CipInterface InterfaceOf(const sockaddr_in& local) {
    // A lookup that fails leaves its field at the default and does not stop the ones after it,
    // except that without the interface list there is no mask to search for.
    CipInterface where;
    where.address = local.sin_addr;
    char host[256] = {};
    // One byte is held back, so the zero-filled buffer still ends the string when the host name is
    // cut.
    if (gethostname(host, sizeof(host) - 1) == 0) {
        where.host_name = host;
    }
    // This socket only serves as a handle for the ioctl; nothing is sent through it.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        ifreq request{};
        std::strncpy(request.ifr_name, "eth0", IFNAMSIZ - 1);
        if (ioctl(fd, SIOCGIFHWADDR, &request) == 0) {
            std::memcpy(where.mac.data(), request.ifr_hwaddr.sa_data, where.mac.size());
        }
        close(fd);
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return where;
    }
    for (const ifaddrs* at = list; at != nullptr; at = at->ifa_next) {
        // An interface may be listed without an address, so the pointers are tested before the
        // family is read.
        if (at->ifa_addr != nullptr && at->ifa_addr->sa_family == AF_INET && at->ifa_netmask != nullptr &&
            reinterpret_cast<const sockaddr_in*>(at->ifa_addr)->sin_addr.s_addr == local.sin_addr.s_addr) {
            where.mask = reinterpret_cast<const sockaddr_in*>(at->ifa_netmask)->sin_addr;
            break;
        }
    }
    freeifaddrs(list);
    return where;
}

// The reply frame of a request's header: same command and context, no
// length yet, status 0.
std::vector<std::uint8_t> ReplyHeader(const std::uint8_t* request, std::uint32_t session) {
    // Copying the request header returns the sender context unchanged, by which the client matches
    // replies to requests. Length, session and status are then overwritten at bytes 2, 4 and 8.
    std::vector<std::uint8_t> reply(request, request + EipAdapter::kHeaderSize);
    PutAt<std::uint16_t>(reply, 2, 0);
    PutAt<std::uint32_t>(reply, 4, session);
    PutAt<std::uint32_t>(reply, 8, 0);
    return reply;
}

// Must be the last step, because the length is taken from what stands behind the header at this
// moment: 4 bytes of body give length 4.
std::vector<std::uint8_t>& Finish(std::vector<std::uint8_t>& reply, std::uint32_t status) {
    PutAt<std::uint32_t>(reply, 8, status);
    PutAt<std::uint16_t>(reply, 2, static_cast<std::uint16_t>(reply.size() - EipAdapter::kHeaderSize));
    return reply;
}

}  // namespace

// ObjectHooks copies from callbacks_, so callbacks_ has to be initialised before objects_. That
// order follows the declarations in the class, not this list; swapping the members there would
// hand over callbacks that do not exist yet.
EipAdapter::EipAdapter(Identity identity, Callbacks callbacks)
    : callbacks_(std::move(callbacks)), objects_(std::move(identity), ObjectHooks()) {
    // Connection identifiers differ from one start to the next.
    std::random_device seed;
    // Setting the lowest bit keeps the first identifier from being 0, the value that Opened reads
    // as no identifier given.
    next_connection_id_ = seed() | 1U;
}

// The thread has to be joined here, since destroying a joinable std::thread ends the process.
EipAdapter::~EipAdapter() {
    Stop();
}

CipObjects::Hooks EipAdapter::ObjectHooks() {
    CipObjects::Hooks hooks;
    hooks.before_read = callbacks_.before_assembly_data_send;
    hooks.after_write = callbacks_.after_assembly_data_received;
    // This hook and the status hook read the connection map without locking; they count on being
    // reached from HandleCip, whose callers hold the mutex.
    hooks.fed_by_connection = [this](std::uint32_t instance) { return FedByConnection(instance); };
    hooks.status = [this] { return IdentityStatus(); };
    hooks.reset = [this] {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // CloseConnection erases the entry, so the loop takes the new first one each time.
        // Sessions stay open, which lets the reply to the reset still go out.
        while (!connections_.empty()) {
            CloseConnection(connections_.begin(), IoEvent::Closed);
        }
        connections_changed_ = true;
        produce_changed_.notify_all();
    };
    hooks.max_connections = static_cast<std::uint16_t>(kMaxConnections);
    return hooks;
}

void EipAdapter::CreateAssembly(std::uint32_t instance, std::uint8_t* data, std::size_t size) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    objects_.CreateAssembly(instance, data, size);
}

std::size_t EipAdapter::OpenConnections() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return connections_.size();
}

// A Forward Open is matched by output and input together, and the first registered pair wins if
// two are equal.
void EipAdapter::AddConnectionPoint(ConnectionKind kind, std::uint32_t output, std::uint32_t input,
                                    std::uint32_t config) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    points_.push_back(ConnectionPoint{kind, output, input, config});
}

// Begins with Stop, so a restart releases the old sockets and thread first. On false, no socket is
// left open and no thread runs.
bool EipAdapter::Start(const Endpoints& endpoints) {
    Stop();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Accepts a numeric IPv4 address only; host names fail here before any socket exists.
    if (inet_pton(AF_INET, endpoints.bind_address.c_str(), &address.sin_addr) != 1) {
        return false;
    }
    address.sin_port = htons(endpoints.tcp_port);
    listen_fd_ = BoundSocket(SOCK_STREAM, address);
    if (listen_fd_ < 0) {
        return false;
    }
    // Asking for the bound address matters when the configured port is 0 and the system chose one.
    // The UDP socket for list commands then takes the same number, and the identity reply
    // announces it.
    sockaddr_in bound{};
    socklen_t length = sizeof(bound);
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&bound), &length);
    bound_tcp_port_ = ntohs(bound.sin_port);
    address.sin_port = bound.sin_port;
    encapsulation_udp_fd_ = BoundSocket(SOCK_DGRAM, address);
    address.sin_port = htons(endpoints.udp_port);
    udp_fd_ = BoundSocket(SOCK_DGRAM, address);
    // Stop closes whichever of the three sockets did open.
    if (udp_fd_ < 0 || encapsulation_udp_fd_ < 0) {
        Stop();
        return false;
    }
    const int on = 1;
    // The address a datagram reached goes into the identity reply.
    setsockopt(encapsulation_udp_fd_, IPPROTO_IP, IP_PKTINFO, &on, sizeof(on));
    udp_port_ = endpoints.udp_port;
    // Needs no lock, as Stop has joined any earlier thread. It must be cleared before the new
    // thread starts, or the loop would end at once.
    stop_producing_ = false;
    producer_ = std::thread([this] { ProduceLoop(); });
    return true;
}

// The flag is set under the mutex, so the producer cannot test it and then miss the wake-up. The
// lock is given up before the join because the producer needs the mutex to leave its wait. For the
// same reason the caller must not hold the mutex, and the producer's own callbacks must not end up
// here.
void EipAdapter::StopProducing() {
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        stop_producing_ = true;
    }
    produce_changed_.notify_all();
    if (producer_.joinable()) {
        producer_.join();
    }
}

void EipAdapter::ProduceLoop() {
    // With no connection the thread still looks now and then.
    constexpr std::chrono::milliseconds kIdle(100);
    // The mutex is held through each whole pass and let go only inside the wait, so callbacks made
    // from Produce run on this thread with the mutex held.
    std::unique_lock<std::recursive_mutex> lock(mutex_);
    while (!stop_producing_) {
        const auto now = Clock::now();
        // The sleep ends at the earliest due time: with a connection due in 10 ms it lasts 10 ms,
        // with none 100 ms.
        auto next = now + kIdle;
        for (auto& [id, connection] : connections_) {
            if (connection.explicit_messaging) {
                continue;
            }
            if (connection.next_send <= now) {
                Produce(connection, now);
            }
            // Read after Produce, which has moved the due time on.
            next = std::min(next, connection.next_send);
        }
        // Cleared under the lock just before waiting. An open during the wait sets it again and
        // wakes the thread, so a new connection does not sit out the rest of a sleep computed
        // without it.
        connections_changed_ = false;
        produce_changed_.wait_until(lock, next, [this] { return stop_producing_ || connections_changed_; });
    }
}

// The producer is stopped first, so it neither uses a connection being closed nor sends on a
// closed descriptor. I/O connections do not end with their session and need their own loop. A
// second call finds empty lists and descriptors of -1 and does nothing.
void EipAdapter::Stop() {
    StopProducing();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    while (!connections_.empty()) {
        CloseConnection(connections_.begin(), IoEvent::Closed);
    }
    // Runs backwards because CloseSession erases the element at the index.
    for (std::size_t i = sessions_.size(); i > 0; --i) {
        CloseSession(i - 1);
    }
    for (int* fd : {&listen_fd_, &udp_fd_, &encapsulation_udp_fd_}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

void EipAdapter::CloseSession(std::size_t index) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Copied out, since the session is erased before its connections are looked up. Handle 0 means
    // that the client never registered, so no connection can belong to it.
    const std::uint32_t handle = sessions_[index].handle;
    if (sessions_[index].fd >= 0) {
        close(sessions_[index].fd);
    }
    sessions_.erase(sessions_.begin() + static_cast<std::ptrdiff_t>(index));
    // Explicit connections live with their session; I/O connections do not.
    for (auto at = connections_.begin(); handle != 0 && at != connections_.end();) {
        // Taken before the close, which erases the current entry; other iterators of a std::map
        // stay valid through that.
        const auto next = std::next(at);
        if (at->second.explicit_messaging && at->second.session == handle) {
            CloseConnection(at, IoEvent::Closed);
        }
        at = next;
    }
}

void EipAdapter::CloseConnection(std::map<std::uint32_t, Connection>::iterator at, IoEvent event) {
    // The entry is copied and erased before the callback runs, so a callback that asks for the
    // number of open connections no longer counts this one. Explicit connections end without an
    // event.
    const Connection closed = at->second;
    connections_.erase(at);
    if (event == IoEvent::TimedOut) {
        ++objects_.Counters().connection_timeouts;
    }
    if (!closed.explicit_messaging && callbacks_.io_connection_event) {
        callbacks_.io_connection_event(closed.point.output, closed.point.input, event);
    }
}

// Sums up all I/O connections in one word; the caller holds the mutex.
std::uint16_t EipAdapter::IdentityStatus() const {
    std::uint16_t status = kStatusNoIoConnection;
    bool io = false;
    bool running = false;
    for (const auto& [id, open] : connections_) {
        if (open.explicit_messaging) {
            continue;
        }
        io = true;
        running = running || open.running;
        if (open.point.kind == ConnectionKind::ExclusiveOwner) {
            status |= kStatusOwned;
        }
    }
    // Keeps only the owned bit and puts the new state beside it: an exclusive owner in run mode
    // gives 0x0001 with 0x0060, so 0x0061, and in idle mode 0x0071.
    if (io) {
        status = static_cast<std::uint16_t>((status & kStatusOwned) |
                                            (running ? kStatusIoRunning : kStatusIoIdle));
    }
    return status;
}

// Only an exclusive owner counts, because packets on the other kinds of connection are heartbeats
// and write no output data.
bool EipAdapter::FedByConnection(std::uint32_t instance) const {
    return std::any_of(connections_.begin(), connections_.end(), [instance](const auto& open) {
        return !open.second.explicit_messaging && open.second.point.kind == ConnectionKind::ExclusiveOwner &&
               open.second.point.output == instance;
    });
}

std::vector<std::uint8_t> EipAdapter::IdentityItem(const sockaddr_in& local) const {
    const CipIdentity& identity = objects_.Identity();
    std::vector<std::uint8_t> item;
    Put<std::uint16_t>(item, kItemIdentity);
    Put<std::uint16_t>(item, 0);  // length, set below
    Put<std::uint16_t>(item, 1);  // encapsulation protocol version
    // Family, port and address form a socket address, which goes out big endian, unlike the fields
    // around it. The address is turned to host order first so that its two halves can be written
    // the same way.
    PutBigEndian16(item, AF_INET);
    PutBigEndian16(item, bound_tcp_port_);
    const std::uint32_t address = ntohl(local.sin_addr.s_addr);
    PutBigEndian16(item, static_cast<std::uint16_t>(address >> 16));
    PutBigEndian16(item, static_cast<std::uint16_t>(address));
    item.insert(item.end(), 8, 0);
    Put<std::uint16_t>(item, identity.vendor_id);
    Put<std::uint16_t>(item, identity.device_type);
    Put<std::uint16_t>(item, identity.product_code);
    item.push_back(identity.revision_major);
    item.push_back(identity.revision_minor);
    Put<std::uint16_t>(item, IdentityStatus());
    Put<std::uint32_t>(item, identity.serial_number);
    // Cut to 32 bytes; the length written in front is that of the shortened name.
    const std::size_t nameSize = std::min<std::size_t>(identity.product_name.size(), 32);
    item.push_back(static_cast<std::uint8_t>(nameSize));
    item.insert(item.end(), identity.product_name.begin(),
                identity.product_name.begin() + static_cast<std::ptrdiff_t>(nameSize));
    item.push_back(3);  // state: operational
    // The item's length leaves out its own type and length fields, hence the 4.
    PutAt<std::uint16_t>(item, 2, static_cast<std::uint16_t>(item.size() - 4));
    return item;
}

// List Identity, List Services or List Interfaces, over TCP or UDP.
std::vector<std::uint8_t> EipAdapter::ListReply(std::uint16_t command, const std::uint8_t* header,
                                                const sockaddr_in& local) const {
    // The list commands work without a session, so the reply carries session 0 whatever the
    // request held.
    std::vector<std::uint8_t> reply = ReplyHeader(header, 0);
    if (command == kListIdentity) {
        Put<std::uint16_t>(reply, 1);
        const std::vector<std::uint8_t> item = IdentityItem(local);
        reply.insert(reply.end(), item.begin(), item.end());
    } else if (command == kListServices) {
        Put<std::uint16_t>(reply, 1);
        Put<std::uint16_t>(reply, kItemServices);
        // Twenty bytes: version 2, capability flags 2 and name 16. The name has 14 letters and the
        // array fills the rest with zeros.
        Put<std::uint16_t>(reply, 20);
        Put<std::uint16_t>(reply, 1);
        Put<std::uint16_t>(reply, 0x0120);  // CIP over TCP, class-1 over UDP
        const char name[16] = "Communications";
        reply.insert(reply.end(), name, name + 16);
    } else {
        Put<std::uint16_t>(reply, 0);  // no interface items
    }
    return Finish(reply, 0);
}

// An empty result means that no answer is sent, which is how malformed datagrams and commands
// outside the list group end.
std::vector<std::uint8_t> EipAdapter::HandleEncapsulationDatagram(const std::uint8_t* data, std::size_t size,
                                                                  const sockaddr_in& local) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Reader header(data, size);
    std::uint16_t command = 0;
    std::uint16_t length = 0;
    // A datagram holds exactly one frame, so the stated length has to match the rest of it to the
    // byte.
    if (!header.Read(command) || !header.Read(length) || !header.Skip(kHeaderSize - 4) ||
        header.Left() != length) {
        return {};
    }
    if (command != kListIdentity && command != kListServices && command != kListInterfaces) {
        return {};  // the other commands go over TCP only
    }
    return ListReply(command, data, local);
}

// Takes exactly one frame, as cut out by ReadSession. The session handle is both input and output
// and belongs to the TCP connection; an empty result sends nothing, and close asks the caller to
// end the session.
std::vector<std::uint8_t> EipAdapter::HandleEncapsulation(std::uint32_t& sessionHandle,
                                                          const std::uint8_t* data, std::size_t size,
                                                          const sockaddr_in& peer, const sockaddr_in& local,
                                                          bool& close) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    close = false;
    Reader header(data, size);
    std::uint16_t command = 0;
    std::uint16_t length = 0;
    std::uint32_t handle = 0;
    // Command, length and session take 8 bytes, and the 16 skipped complete the 24 of the header.
    // A frame whose length disagrees would throw the stream out of step, so the session ends.
    if (!header.Read(command) || !header.Read(length) || !header.Read(handle) || !header.Skip(16) ||
        header.Left() != length) {
        close = true;
        return {};
    }
    const std::uint8_t* body = data + kHeaderSize;
    std::vector<std::uint8_t> reply = ReplyHeader(data, handle);
    switch (command) {
        case kNop:
            return {};
        case kListIdentity:
        case kListServices:
        case kListInterfaces:
            return ListReply(command, data, local);
        case kRegisterSession: {
            Reader request(body, length);
            std::uint16_t version = 0;
            std::uint16_t options = 0;
            if (length != 4 || !request.Read(version) || !request.Read(options)) {
                return Finish(reply, kStatusIncorrectData);
            }
            // The client's version and options are echoed before they are judged, so the refusal
            // of an unsupported revision carries them too.
            reply.insert(reply.end(), body, body + 4);
            if (version != 1 || options != 0) {
                return Finish(reply, kStatusUnsupportedRevision);
            }
            // Registering again on the same TCP connection returns the handle it already has. When
            // the counter wraps it skips 0, which stands for not registered.
            if (sessionHandle == 0) {
                sessionHandle = next_session_++;
                if (next_session_ == 0) {
                    next_session_ = 1;
                }
            }
            PutAt<std::uint32_t>(reply, 4, sessionHandle);
            return Finish(reply, 0);
        }
        case kUnRegisterSession:
            // There is no reply; the flag alone makes Process close the session and its explicit
            // connections.
            close = true;
            return {};
        case kSendRRData:
        case kSendUnitData: {
            // The frame has to carry the handle given to this very TCP connection. The test for 0
            // stops a client that never registered and sends 0.
            if (sessionHandle == 0 || handle != sessionHandle) {
                return Finish(reply, kStatusInvalidSession);
            }
            std::uint32_t status = 0;
            bool answer = true;
            const std::vector<std::uint8_t> out =
                command == kSendRRData
                    ? SendRRData(body, length, sessionHandle, peer, local, status)
                    : SendUnitData(body, length, sessionHandle, peer, local, status, answer);
            if (!answer) {
                return {};
            }
            // When an encapsulation error is set the body is empty, so the reply is a bare header
            // with that status.
            reply.insert(reply.end(), out.begin(), out.end());
            return Finish(reply, status);
        }
        default:
            return Finish(reply, kStatusInvalidCommand);
    }
}

// Unwraps a message sent outside any connection and wraps the answer the same way. Items may come
// in any order; a null address and a data item are required, and unknown types are skipped by
// their length.
std::vector<std::uint8_t> EipAdapter::SendRRData(const std::uint8_t* body, std::size_t size,
                                                 std::uint32_t session, const sockaddr_in& peer,
                                                 const sockaddr_in& local, std::uint32_t& status) {
    Reader request(body, size);
    std::uint32_t interfaceHandle = 0;
    std::uint16_t timeout = 0;
    std::uint16_t count = 0;
    if (!request.Read(interfaceHandle) || !request.Read(timeout) || !request.Read(count)) {
        status = kStatusIncorrectData;
        return {};
    }
    const std::uint8_t* message = nullptr;
    std::uint16_t messageSize = 0;
    bool nullAddress = false;
    sockaddr_in tToO{};
    bool hasTToO = false;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint16_t type = 0;
        std::uint16_t length = 0;
        // The stated length is checked against what is left before any branch reads the item.
        if (!request.Read(type) || !request.Read(length) || !request.Has(length)) {
            status = kStatusIncorrectData;
            return {};
        }
        if (type == kItemNull && length == 0) {
            nullAddress = true;
        } else if (type == kItemUnconnectedData) {
            message = request.Here();
            messageSize = length;
        } else if (type == kItemSockaddrTToO && length == 16) {
            // Big endian: family, port, address, eight zeros.
            const std::uint8_t* at = request.Here();
            tToO.sin_family = AF_INET;
            // Port and address are already in network order, which sockaddr_in expects, so they
            // are copied without swapping.
            std::memcpy(&tToO.sin_port, at + 2, 2);
            std::memcpy(&tToO.sin_addr, at + 4, 4);
            hasTToO = true;
        }
        request.Skip(length);
    }
    if (!nullAddress || message == nullptr) {
        status = kStatusIncorrectData;
        return {};
    }
    const std::vector<std::uint8_t> answer =
        HandleCip(message, messageSize, session, peer, local, hasTToO ? &tToO : nullptr);
    std::vector<std::uint8_t> out;
    // Interface handle and timeout are 0, then come two items: an empty address and the answer.
    Put<std::uint32_t>(out, 0);
    Put<std::uint16_t>(out, 0);
    Put<std::uint16_t>(out, 2);
    Put<std::uint16_t>(out, kItemNull);
    Put<std::uint16_t>(out, 0);
    Put<std::uint16_t>(out, kItemUnconnectedData);
    Put<std::uint16_t>(out, static_cast<std::uint16_t>(answer.size()));
    out.insert(out.end(), answer.begin(), answer.end());
    return out;
}

namespace {

// SendUnitData's reply body: the connected address and data items.
std::vector<std::uint8_t> ConnectedReply(std::uint32_t tToOId, std::uint16_t sequence,
                                         const std::vector<std::uint8_t>& answer) {
    std::vector<std::uint8_t> out;
    Put<std::uint32_t>(out, 0);
    Put<std::uint16_t>(out, 0);
    Put<std::uint16_t>(out, 2);
    Put<std::uint16_t>(out, kItemConnectedAddress);
    Put<std::uint16_t>(out, 4);
    Put<std::uint32_t>(out, tToOId);
    Put<std::uint16_t>(out, kItemConnectedData);
    // The length covers the sequence count in front of the answer, so 10 bytes of answer give 12.
    Put<std::uint16_t>(out, static_cast<std::uint16_t>(answer.size() + 2));
    Put<std::uint16_t>(out, sequence);
    out.insert(out.end(), answer.begin(), answer.end());
    return out;
}

}  // namespace

// Handles a request on an open explicit connection. Each sequence count is run once and its answer
// kept, so a client that repeats a request because the reply was lost does not trigger the service
// twice.
std::vector<std::uint8_t> EipAdapter::SendUnitData(const std::uint8_t* body, std::size_t size,
                                                   std::uint32_t session, const sockaddr_in& peer,
                                                   const sockaddr_in& local, std::uint32_t& status,
                                                   bool& reply) {
    Reader request(body, size);
    std::uint32_t interfaceHandle = 0;
    std::uint16_t timeout = 0;
    std::uint16_t count = 0;
    std::uint16_t addressType = 0;
    std::uint16_t addressLength = 0;
    std::uint32_t connectionId = 0;
    std::uint16_t dataType = 0;
    std::uint16_t dataLength = 0;
    std::uint16_t sequence = 0;
    // The layout is fixed: one connected address item, then one data item that fills the rest. The
    // data length is compared before the sequence count is read, because it includes those two
    // bytes.
    if (!request.Read(interfaceHandle) || !request.Read(timeout) || !request.Read(count) || count != 2 ||
        !request.Read(addressType) || addressType != kItemConnectedAddress || !request.Read(addressLength) ||
        addressLength != 4 || !request.Read(connectionId) || !request.Read(dataType) ||
        dataType != kItemConnectedData || !request.Read(dataLength) || dataLength != request.Left() ||
        !request.Read(sequence)) {
        status = kStatusIncorrectData;
        return {};
    }
    const auto found = connections_.find(connectionId);
    if (found == connections_.end() || !found->second.explicit_messaging ||
        found->second.session != session) {
        reply = false;  // no such connection: nothing to answer on
        return {};
    }
    Connection& connection = found->second;
    // Feeds the timeout that Tick watches.
    connection.last_received = Clock::now();
    connection.received = true;
    // Copied now because the request may erase the connection and leave the reference above
    // dangling.
    const std::uint32_t tToOId = connection.t_o_id;
    // A repeated sequence count gets the first answer again, not a second run.
    if (connection.last_reply.empty() || sequence != connection.request_sequence) {
        connection.request_sequence = sequence;
        std::vector<std::uint8_t> answer =
            HandleCip(request.Here(), request.Left(), session, peer, local, nullptr);
        // The request may have closed this very connection.
        const auto still = connections_.find(connectionId);
        if (still == connections_.end()) {
            return ConnectedReply(tToOId, sequence, answer);
        }
        still->second.last_reply = std::move(answer);
    }
    // The lookup cannot fail: a repeated request erased nothing, and a new one has just been found
    // again above.
    return ConnectedReply(tToOId, sequence, connections_.at(connectionId).last_reply);
}

// Splits a request into service, path and data and picks its handler. The connection services are
// handled in this class because they need the connection map; everything else goes to the object
// model.
std::vector<std::uint8_t> EipAdapter::HandleCip(const std::uint8_t* data, std::size_t size,
                                                std::uint32_t session, const sockaddr_in& peer,
                                                const sockaddr_in& local, const sockaddr_in* tToOAddress,
                                                bool routed) {
    Reader request(data, size);
    std::uint8_t service = 0;
    std::uint8_t pathWords = 0;
    if (!request.Read(service) || !request.Read(pathWords)) {
        return CipObjects::Reply(service, CipObjects::kPathSizeInvalid);
    }
    service &= 0x7F;
    // The path length counts 16-bit words, so 3 means 6 bytes.
    if (!request.Has(std::size_t{pathWords} * 2)) {
        return CipObjects::Reply(service, CipObjects::kPathSizeInvalid);
    }
    CipPath path;
    if (CipPath::Parse(request.Here(), std::size_t{pathWords} * 2, path) != CipPath::Error::None) {
        return CipObjects::Reply(service, CipObjects::kPathSegmentError);
    }
    request.Skip(std::size_t{pathWords} * 2);
    // Without an instance the path addresses the class, which value_or(0) keeps apart from
    // instance 1, the manager itself.
    const bool toConnectionManager =
        path.class_id == CipObjects::kConnectionManagerClass && path.instance.value_or(0) == 1;
    if (toConnectionManager && (service == kForwardOpen || service == kLargeForwardOpen)) {
        return ForwardOpen(service, request.Here(), request.Left(), session, peer, tToOAddress);
    }
    if (toConnectionManager && service == kForwardClose) {
        return ForwardClose(request.Here(), request.Left());
    }
    // The routed flag limits the recursion to one level; an Unconnected Send inside another falls
    // through to the object model.
    if (toConnectionManager && service == kUnconnectedSend && !routed) {
        // A message for this device, addressed through its own port 1 slot 0
        // or not at all; it is handled here and its own reply returned.
        Reader send(request.Here(), request.Left());
        std::uint16_t messageSize = 0;
        std::uint8_t routeWords = 0;
        if (!send.Skip(2) || !send.Read(messageSize) || !send.Has(messageSize)) {
            return CipObjects::Reply(service, CipObjects::kNotEnoughData);
        }
        const std::uint8_t* message = send.Here();
        // A message of odd length is followed by a pad byte that its size does not count: for 7
        // bytes 8 are skipped, for 6 just 6. Without this the route would be read one byte off.
        send.Skip(messageSize + (messageSize % 2));
        if (!send.Read(routeWords) || !send.Skip(1) || !send.Has(std::size_t{routeWords} * 2)) {
            return CipObjects::Reply(service, CipObjects::kNotEnoughData);
        }
        const std::uint8_t* route = send.Here();
        if (!(routeWords == 0 || (routeWords == 1 && route[0] == 0x01 && route[1] == 0x00))) {
            return StatusOnly(service, CipObjects::kConnectionFailure, kExtLinkAddressNotValid);
        }
        return HandleCip(message, messageSize, session, peer, local, tToOAddress, true);
    }
    // Looking up the interface costs several system calls, so it is done only for the two classes
    // that report network data.
    const CipInterface where =
        path.class_id == CipObjects::kTcpIpClass || path.class_id == CipObjects::kEthernetLinkClass
            ? InterfaceOf(local)
            : CipInterface{};
    return objects_.Handle(service, path, request.Here(), request.Left(), where);
}

// Checks what both kinds of connection have in common, in this order: format, electronic key,
// duplicate, free place, intervals and transport class. Each refusal adds to one reject counter
// and returns the triad, so the originator can match it to its request.
std::vector<std::uint8_t> EipAdapter::ForwardOpen(std::uint8_t service, const std::uint8_t* data,
                                                  std::size_t size, std::uint32_t session,
                                                  const sockaddr_in& peer, const sockaddr_in* tToOAddress) {
    auto& counters = objects_.Counters();
    ++counters.open_requests;
    Reader reader(data, size);
    OpenRequest request;
    request.service = service;
    request.large = service == kLargeForwardOpen;
    std::uint8_t tick = 0;
    std::uint8_t ticks = 0;
    std::uint8_t pathWords = 0;
    // The chain stops at the first field that cannot be read. The fields after it stay 0, and the
    // refusal below reports whatever was read so far.
    bool good = reader.Read(tick) && reader.Read(ticks) && reader.Read(request.o_t_id) &&
                reader.Read(request.t_o_id) && reader.Read(request.serial) && reader.Read(request.vendor) &&
                reader.Read(request.originator_serial) && reader.Read(request.multiplier) && reader.Skip(3) &&
                reader.Read(request.o_t_rpi);
    // The small form has 16-bit parameters; they are stored in the same 32-bit fields, and the
    // large flag tells the size and type methods which bits to use.
    if (request.large) {
        good = good && reader.Read(request.o_t_parameters) && reader.Read(request.t_o_rpi) &&
               reader.Read(request.t_o_parameters);
    } else {
        std::uint16_t oToT = 0;
        std::uint16_t tToO = 0;
        good = good && reader.Read(oToT) && reader.Read(request.t_o_rpi) && reader.Read(tToO);
        request.o_t_parameters = oToT;
        request.t_o_parameters = tToO;
    }
    good = good && reader.Read(request.transport) && reader.Read(pathWords) &&
           reader.Has(std::size_t{pathWords} * 2);
    CipPath path;
    if (!good || CipPath::Parse(reader.Here(), std::size_t{pathWords} * 2, path) != CipPath::Error::None) {
        ++counters.open_format_rejects;
        return ConnectionRefusal(service, kExtInvalidSegment, request.serial, request.vendor,
                                 request.originator_serial);
    }
    // The key is optional, and a request without one is accepted whatever this device's identity
    // is.
    if (path.key) {
        const CipIdentity& identity = objects_.Identity();
        const KeyedIdentity own{identity.vendor_id, identity.device_type, identity.product_code,
                                identity.revision_major, identity.revision_minor};
        if (const std::uint16_t mismatch = ElectronicKeyMismatch(*path.key, own); mismatch != 0) {
            ++counters.open_other_rejects;
            return ConnectionRefusal(service, mismatch, request.serial, request.vendor,
                                     request.originator_serial);
        }
    }
    // Serial, vendor and originator serial together identify a connection. ForwardClose finds it
    // by these three alone, so two entries with the same triad would leave it unclear which one to
    // close.
    for (const auto& [id, open] : connections_) {
        if (open.serial == request.serial && open.vendor == request.vendor &&
            open.originator_serial == request.originator_serial) {
            ++counters.open_other_rejects;
            return ConnectionRefusal(service, kExtDuplicateForwardOpen, request.serial, request.vendor,
                                     request.originator_serial);
        }
    }
    // I/O and explicit connections share this limit.
    if (connections_.size() >= kMaxConnections) {
        ++counters.open_resource_rejects;
        return ConnectionRefusal(service, kExtOutOfConnections, request.serial, request.vendor,
                                 request.originator_serial);
    }
    // Both directions must lie within the limits, which are themselves allowed. The test precedes
    // the split by transport class and so holds for explicit connections too.
    if (request.o_t_rpi < eipprofile::kMinimumRpi || request.o_t_rpi > eipprofile::kMaximumRpi ||
        request.t_o_rpi < eipprofile::kMinimumRpi || request.t_o_rpi > eipprofile::kMaximumRpi) {
        ++counters.open_other_rejects;
        return ConnectionRefusal(service, kExtRpiNotSupported, request.serial, request.vendor,
                                 request.originator_serial);
    }
    // The class sits in the low four bits: 0xA3 gives 3 and leads to an explicit connection if the
    // path names the message router, 0x01 gives 1 and leads to I/O.
    const unsigned transportClass = request.transport & 0x0F;
    if (transportClass == 3 && path.class_id == CipObjects::kMessageRouterClass && path.instance == 1U) {
        return OpenExplicit(request, session);
    }
    if (transportClass != 1) {
        ++counters.open_other_rejects;
        return ConnectionRefusal(service, kExtTransportNotSupported, request.serial, request.vendor,
                                 request.originator_serial);
    }
    return OpenIo(request, path, session, peer, tToOAddress);
}

// Opens a cyclic connection on a registered point. All refusals come before the configuration data
// is written and the connection stored, so a refused request changes nothing but the counters.
std::vector<std::uint8_t> EipAdapter::OpenIo(const OpenRequest& request, const CipPath& path,
                                             std::uint32_t session, const sockaddr_in& peer,
                                             const sockaddr_in* tToOAddress) {
    auto& counters = objects_.Counters();
    const auto refuse = [&](std::uint16_t extended) {
        ++counters.open_other_rejects;
        return ConnectionRefusal(request.service, extended, request.serial, request.vendor,
                                 request.originator_serial);
    };
    if (path.class_id != CipObjects::kAssemblyClass || path.points.size() < 2) {
        return refuse(kExtInvalidPoint);
    }
    // Points are counted from the end because the configuration in front is optional. A path with
    // 5, 100 and 101 produces 101, consumes 100 and must name 5 as the configuration; with only
    // 100 and 101 that check is skipped.
    const std::uint32_t produced = path.points[path.points.size() - 1];
    const std::uint32_t consumed = path.points[path.points.size() - 2];
    const auto point = std::find_if(points_.begin(), points_.end(), [&](const ConnectionPoint& p) {
        return p.output == consumed && p.input == produced;
    });
    // A registered point is not enough: both assemblies have to exist, since their sizes are
    // needed below.
    const CipObjects::Assembly* output = objects_.FindAssembly(consumed);
    const CipObjects::Assembly* input = objects_.FindAssembly(produced);
    if (point == points_.end() || output == nullptr || input == nullptr) {
        return refuse(kExtInvalidPoint);
    }
    if (path.points.size() >= 3 && path.points[path.points.size() - 3] != point->config) {
        return refuse(kExtInvalidConfiguration);
    }
    const unsigned oToTType = OpenRequest::Type(request.o_t_parameters, request.large);
    const unsigned tToOType = OpenRequest::Type(request.t_o_parameters, request.large);
    // Produced data goes to one originator at a time, and the consumed
    // side (data or heartbeat) keeps the connection's watchdog fed.
    if (tToOType != 2 || oToTType != 2) {
        return refuse(kExtInvalidConnectionType);
    }
    // Sizes count the sequence count, and the run/idle header where sent
    // (scanners send it with heartbeats too).
    const std::size_t oToTSize = request.OToTSize();
    // Two more bytes are the sequence count, six more the count and the 4-byte run/idle header. An
    // output of 32 bytes accepts 34 or 38, and an empty one used for heartbeats 2 or 6.
    const bool oToTSizeGood = oToTSize == output->size + 2 || oToTSize == output->size + 6;
    if (!oToTSizeGood || request.TToOSize() != input->size + 2) {
        return refuse(kExtInvalidSize);
    }
    const CipObjects::Assembly* config = objects_.FindAssembly(point->config);
    // Configuration data may be left out, but if sent it must match the assembly exactly, since
    // the copy further down takes its length from the request.
    if (path.has_data && !path.data.empty()) {
        if (config == nullptr || path.data.size() != config->size) {
            return refuse(kExtInvalidConfiguration);
        }
    }
    if (point->kind == ConnectionKind::ExclusiveOwner &&
        std::any_of(connections_.begin(), connections_.end(), [](const auto& open) {
            return open.second.point.kind == ConnectionKind::ExclusiveOwner;
        })) {
        return refuse(kExtOwnershipConflict);
    }
    // A listen-only connection follows data already produced for someone else, so it needs an open
    // I/O connection of another kind on the same input.
    if (point->kind == ConnectionKind::ListenOnly &&
        std::none_of(connections_.begin(), connections_.end(), [&](const auto& open) {
            return !open.second.explicit_messaging && open.second.point.kind != ConnectionKind::ListenOnly &&
                   open.second.point.input == produced;
        })) {
        return refuse(kExtNoOwnerOpen);
    }
    if (path.has_data && !path.data.empty()) {
        std::memcpy(config->data, path.data.data(), path.data.size());
    }
    Connection connection;
    connection.point = *point;
    connection.session = session;
    // By default data goes to the host that sent the request, at this adapter's own UDP port.
    // Address and port of the optional socket address item replace these one by one, and only
    // where not 0. HandleIoDatagram compares the sender with this same address later.
    connection.target = peer;
    connection.target.sin_port = htons(udp_port_);
    if (tToOAddress != nullptr) {
        if (tToOAddress->sin_addr.s_addr != 0) {
            connection.target.sin_addr = tToOAddress->sin_addr;
        }
        if (tToOAddress->sin_port != 0) {
            connection.target.sin_port = tToOAddress->sin_port;
        }
    }
    return Opened(request, connection);
}

// Needs neither a point nor a target, because its traffic stays on the TCP session. The stored
// session handle lets SendUnitData refuse other sessions and CloseSession end the connection.
std::vector<std::uint8_t> EipAdapter::OpenExplicit(const OpenRequest& request, std::uint32_t session) {
    Connection connection;
    connection.explicit_messaging = true;
    connection.session = session;
    return Opened(request, connection);
}

// The common end of both kinds of open: fills in identifiers and times, stores the connection,
// wakes the producer and builds the reply.
std::vector<std::uint8_t> EipAdapter::Opened(const OpenRequest& request, Connection connection) {
    // This identifier is chosen here and becomes the map key, so incoming packets find their
    // connection by it directly.
    connection.o_t_id = next_connection_id_++;
    // A point-to-point T->O identifier is the originator's choice.
    connection.t_o_id = request.t_o_id != 0 ? request.t_o_id : next_connection_id_++;
    connection.serial = request.serial;
    connection.vendor = request.vendor;
    connection.originator_serial = request.originator_serial;
    connection.t_o_rpi = std::chrono::microseconds(request.t_o_rpi);
    // The multiplier is an exponent: 4 shifted left by it, at most by 7, so factors run from 4 to
    // 512. An interval of 10000 microseconds with multiplier 2 gives 16 intervals, or 160 ms. The
    // product is formed in 64 bits.
    connection.timeout = std::chrono::microseconds(std::uint64_t{request.o_t_rpi} *
                                                   (4ULL << std::min<std::uint8_t>(request.multiplier, 7)));
    const auto now = Clock::now();
    connection.last_received = now;
    // The first packet is due at once, but the producer cannot send it before the caller releases
    // the mutex.
    connection.next_send = now;
    // Copied because the connection is moved into the map below.
    const std::uint32_t oToTId = connection.o_t_id;
    const std::uint32_t tToOId = connection.t_o_id;
    const bool io = !connection.explicit_messaging;
    const ConnectionPoint point = connection.point;
    connections_[oToTId] = std::move(connection);
    connections_changed_ = true;
    produce_changed_.notify_all();
    // Called after the entry is stored, with the mutex held, so a callback already finds the
    // connection counted.
    if (io && callbacks_.io_connection_event) {
        callbacks_.io_connection_event(point.output, point.input, IoEvent::Opened);
    }
    std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(request.service | 0x80), 0, 0, 0};
    Put<std::uint32_t>(reply, oToTId);
    Put<std::uint32_t>(reply, tToOId);
    Put<std::uint16_t>(reply, request.serial);
    Put<std::uint16_t>(reply, request.vendor);
    Put<std::uint32_t>(reply, request.originator_serial);
    // The requested intervals are granted unchanged.
    Put<std::uint32_t>(reply, request.o_t_rpi);
    Put<std::uint32_t>(reply, request.t_o_rpi);
    reply.push_back(0);  // application reply size
    reply.push_back(0);
    return reply;
}

std::vector<std::uint8_t> EipAdapter::ForwardClose(const std::uint8_t* data, std::size_t size) {
    auto& counters = objects_.Counters();
    ++counters.close_requests;
    Reader request(data, size);
    std::uint8_t tick = 0;
    std::uint8_t ticks = 0;
    std::uint16_t serial = 0;
    std::uint16_t vendor = 0;
    std::uint32_t originatorSerial = 0;
    // If the request is too short, the refusal returns the part of the triad that was read and 0
    // for the rest.
    if (!request.Read(tick) || !request.Read(ticks) || !request.Read(serial) || !request.Read(vendor) ||
        !request.Read(originatorSerial)) {
        ++counters.close_format_requests;
        return ConnectionRefusal(kForwardClose, kExtInvalidSegment, serial, vendor, originatorSerial);
    }
    const auto open = std::find_if(connections_.begin(), connections_.end(), [&](const auto& entry) {
        return entry.second.serial == serial && entry.second.vendor == vendor &&
               entry.second.originator_serial == originatorSerial;
    });
    if (open == connections_.end()) {
        ++counters.close_other_requests;
        return ConnectionRefusal(kForwardClose, kExtConnectionNotFound, serial, vendor, originatorSerial);
    }
    // Invalidates the iterator; the reply is built from the local copies of the triad.
    CloseConnection(open, IoEvent::Closed);
    std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(kForwardClose | 0x80), 0, 0, 0};
    Put<std::uint16_t>(reply, serial);
    Put<std::uint16_t>(reply, vendor);
    Put<std::uint32_t>(reply, originatorSerial);
    reply.push_back(0);
    reply.push_back(0);
    return reply;
}

// Takes one cyclic packet from the scanner. Anything malformed or unknown is dropped without an
// answer.
void EipAdapter::HandleIoDatagram(const std::uint8_t* data, std::size_t size, const sockaddr_in& from) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Reader packet(data, size);
    std::uint16_t count = 0;
    std::uint16_t addressType = 0;
    std::uint16_t addressLength = 0;
    std::uint32_t connectionId = 0;
    std::uint32_t sequence = 0;
    std::uint16_t dataType = 0;
    std::uint16_t dataLength = 0;
    // Expects a sequenced address item of 8 bytes, identifier and sequence, then a data item that
    // fills the rest of the packet. Less than 2 bytes of data could not hold the sequence count.
    if (!packet.Read(count) || count < 2 || !packet.Read(addressType) ||
        addressType != kItemSequencedAddress || !packet.Read(addressLength) || addressLength != 8 ||
        !packet.Read(connectionId) || !packet.Read(sequence) || !packet.Read(dataType) ||
        dataType != kItemConnectedData || !packet.Read(dataLength) || dataLength != packet.Left() ||
        dataLength < 2) {
        return;
    }
    const auto found = connections_.find(connectionId);
    // Only the originator that opened the connection feeds it.
    if (found == connections_.end() || found->second.explicit_messaging ||
        found->second.target.sin_addr.s_addr != from.sin_addr.s_addr) {
        return;
    }
    Connection& connection = found->second;
    // Each packet that gets this far feeds the timeout, heartbeats and data of the wrong size
    // included.
    connection.last_received = Clock::now();
    connection.received = true;
    std::uint16_t cipSequence = 0;
    packet.Read(cipSequence);
    const CipObjects::Assembly* output = objects_.FindAssembly(connection.point.output);
    if (connection.point.kind != ConnectionKind::ExclusiveOwner || output == nullptr || output->size == 0) {
        return;  // a heartbeat
    }
    // Without a run/idle header the scanner counts as running. With a 32-byte output, 36 bytes
    // left mean that a header comes first and 32 that there is none; any other size is dropped by
    // the test that follows.
    std::uint32_t runIdle = 1;
    if (packet.Left() == output->size + 4) {
        packet.Read(runIdle);
    }
    if (packet.Left() != output->size) {
        return;
    }
    connection.running = (runIdle & 1U) != 0;
    std::memcpy(output->data, packet.Here(), output->size);
    // Runs on the thread that calls Process, with the mutex held and the new data already in
    // place.
    if (callbacks_.after_assembly_data_received) {
        callbacks_.after_assembly_data_received(connection.point.output);
    }
}

// Sends one packet of input data; the caller holds the mutex.
void EipAdapter::Produce(Connection& connection, Clock::time_point now) {
    const CipObjects::Assembly* input = objects_.FindAssembly(connection.point.input);
    if (input == nullptr) {
        return;
    }
    // Called before the data is copied, so the application can bring the buffer up to date for
    // this packet.
    if (callbacks_.before_assembly_data_send) {
        callbacks_.before_assembly_data_send(connection.point.input);
    }
    std::vector<std::uint8_t> packet;
    // The framing written below takes 20 bytes, so the packet is built without growing again.
    packet.reserve(input->size + 24);
    Put<std::uint16_t>(packet, 2);
    Put<std::uint16_t>(packet, kItemSequencedAddress);
    Put<std::uint16_t>(packet, 8);
    Put<std::uint32_t>(packet, connection.t_o_id);
    // Each packet gets new values of both counters, and a failed send is not repeated: the next
    // interval brings fresh data.
    Put<std::uint32_t>(packet, ++connection.encap_sequence);
    Put<std::uint16_t>(packet, kItemConnectedData);
    Put<std::uint16_t>(packet, static_cast<std::uint16_t>(input->size + 2));
    Put<std::uint16_t>(packet, ++connection.cip_sequence);
    packet.insert(packet.end(), input->data, input->data + input->size);
    if (udp_fd_ >= 0) {
        sendto(udp_fd_, packet.data(), packet.size(), 0,
               reinterpret_cast<const sockaddr*>(&connection.target), sizeof(connection.target));
    }
    // Counts from the planned time, so small delays do not add up, but never from the past, so
    // missed packets are not sent in a burst. Due at 100 with an interval of 10, a send at 103
    // leads to 110, and one at 135 leads to 135.
    connection.next_send = std::max(connection.next_send + connection.t_o_rpi, now);
}

void EipAdapter::Tick(Clock::time_point now) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // With a producer thread running, production is left to it; without one, Tick sends the due
    // packets itself.
    const bool producing = producer_.joinable();
    // Until the first packet a connection waits at least 10 s.
    constexpr std::chrono::seconds kFirstPacketWait(10);
    for (auto at = connections_.begin(); at != connections_.end();) {
        Connection& connection = at->second;
        // A connection with a timeout of 160 ms gets 10 s for its first packet and 160 ms after
        // that. A timeout longer than 10 s applies from the start.
        const auto limit = connection.received
                               ? connection.timeout
                               : std::max<std::chrono::microseconds>(connection.timeout, kFirstPacketWait);
        if (now - connection.last_received > limit) {
            // Taken before CloseConnection erases the current entry.
            const auto next = std::next(at);
            CloseConnection(at, IoEvent::TimedOut);
            at = next;
            continue;
        }
        if (!producing && !connection.explicit_messaging && connection.next_send <= now) {
            Produce(connection, now);
        }
        ++at;
    }
    CloseSilentSessions(now);
}

void EipAdapter::CloseSilentSessions(Clock::time_point now) {
    const std::chrono::seconds limit(objects_.InactivityTimeout());
    // An inactivity timeout of 0 switches this check off.
    if (limit.count() == 0) {
        return;
    }
    // Backwards, since CloseSession erases the element and moves the later ones down.
    for (std::size_t i = sessions_.size(); i > 0; --i) {
        const Session& session = sessions_[i - 1];
        // A scanner whose connections run says nothing more on its session.
        const bool holdsConnection =
            session.handle != 0 &&
            std::any_of(connections_.begin(), connections_.end(),
                        [&](const auto& open) { return open.second.session == session.handle; });
        if (!holdsConnection && now - session.last_command > limit) {
            CloseSession(i - 1);
        }
    }
}

// Reads once, then handles every complete frame collected so far. TCP may split a frame or join
// several, so an incomplete rest stays in the pending buffer for the next call.
void EipAdapter::ReadSession(Session& session, bool& close) {
    std::uint8_t buffer[1024];
    const ssize_t got = recv(session.fd, buffer, sizeof(buffer), MSG_DONTWAIT);
    // A result of 0 means that the peer has closed its side; the three excluded errors only mean
    // that there is nothing to read now.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        close = true;
        return;
    }
    if (got < 0) {
        return;
    }
    session.pending.insert(session.pending.end(), buffer, buffer + got);
    while (session.pending.size() >= kHeaderSize && !close) {
        // The length is little endian: bytes 0x2C and 0x01 give 300, and the header is added to
        // it.
        const std::size_t frame = kHeaderSize + (session.pending[2] | (session.pending[3] << 8));
        // Judged by the stated length before the rest arrives, which keeps the pending buffer from
        // growing towards a frame that would not be accepted anyway.
        if (frame > kMaxFrame) {
            close = true;
            return;
        }
        if (session.pending.size() < frame) {
            return;
        }
        // Only a complete frame counts as activity for the inactivity timeout.
        session.last_command = Clock::now();
        const std::vector<std::uint8_t> reply = HandleEncapsulation(
            session.handle, session.pending.data(), frame, session.peer, session.local, close);
        session.pending.erase(session.pending.begin(),
                              session.pending.begin() + static_cast<std::ptrdiff_t>(frame));
        // After a partial send the client could no longer tell where the next frame starts, so the
        // session ends. MSG_NOSIGNAL turns a broken connection into an error return instead of a
        // signal that would end the process.
        if (!reply.empty() && send(session.fd, reply.data(), reply.size(), MSG_NOSIGNAL) !=
                                  static_cast<ssize_t>(reply.size())) {
            close = true;
        }
    }
}

void EipAdapter::ReadIoDatagrams() {
    std::uint8_t datagram[1500];
    sockaddr_in from{};
    socklen_t length = sizeof(from);
    ssize_t got = 0;
    // Empties the socket until recvfrom reports an error, which is the normal end once nothing is
    // waiting. An empty datagram returns 0 and does not end the loop.
    while ((got = recvfrom(udp_fd_, datagram, sizeof(datagram), MSG_DONTWAIT,
                           reinterpret_cast<sockaddr*>(&from), &length)) >= 0) {
        HandleIoDatagram(datagram, static_cast<std::size_t>(got), from);
        // The call overwrites the length, so it is set again for the next datagram.
        length = sizeof(from);
    }
}

void EipAdapter::ReadEncapsulationDatagrams() {
    for (;;) {
        std::uint8_t datagram[kMaxFrame];
        sockaddr_in from{};
        iovec part{datagram, sizeof(datagram)};
        // Aligned for cmsghdr because the macros below read the buffer through that type;
        // CMSG_SPACE includes the padding they expect.
        alignas(cmsghdr) std::uint8_t control[CMSG_SPACE(sizeof(in_pktinfo))];
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof(from);
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        const ssize_t got = recvmsg(encapsulation_udp_fd_, &message, MSG_DONTWAIT);
        if (got < 0) {
            return;
        }
        // The socket may be bound to all addresses, so the one this datagram reached is taken from
        // the packet information. If that is missing, the address stays 0 in the identity reply.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        for (cmsghdr* at = CMSG_FIRSTHDR(&message); at != nullptr; at = CMSG_NXTHDR(&message, at)) {
            if (at->cmsg_level == IPPROTO_IP && at->cmsg_type == IP_PKTINFO) {
                in_pktinfo info{};
                std::memcpy(&info, CMSG_DATA(at), sizeof(info));
                local.sin_addr = info.ipi_spec_dst;
            }
        }
        const std::vector<std::uint8_t> reply =
            HandleEncapsulationDatagram(datagram, static_cast<std::size_t>(got), local);
        if (!reply.empty()) {
            sendto(encapsulation_udp_fd_, reply.data(), reply.size(), 0,
                   reinterpret_cast<const sockaddr*>(&from), sizeof(from));
        }
    }
}

// One round of the caller's thread: wait for traffic, accept, read datagrams, serve sessions, then
// check timeouts. It has to be called regularly, since requests and timeouts are handled nowhere
// else.
void EipAdapter::Process(std::chrono::milliseconds wait) {
    if (listen_fd_ < 0) {
        return;
    }
    // The production thread keeps the intervals; this thread waits for
    // traffic only.
    std::vector<pollfd> fds{
        {listen_fd_, POLLIN, 0}, {udp_fd_, POLLIN, 0}, {encapsulation_udp_fd_, POLLIN, 0}};
    // The first three entries are the adapter's own sockets, so entry 3 belongs to session 0.
    constexpr std::size_t kFirstSession = 3;
    for (const Session& session : sessions_) {
        fds.push_back({session.fd, POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), static_cast<int>(wait.count())) > 0) {
        if ((fds[0].revents & POLLIN) != 0) {
            sockaddr_in peer{};
            socklen_t length = sizeof(peer);
            const int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
            // Over the limit the connection is accepted and closed at once. Left in the queue, it
            // would make each following poll return immediately.
            if (fd >= 0 && sessions_.size() >= kMaxSessions) {
                close(fd);
            } else if (fd >= 0) {
                Session session;
                session.fd = fd;
                session.peer = peer;
                socklen_t localLength = sizeof(session.local);
                // The local address goes into identity replies and selects the interface whose
                // mask is reported.
                getsockname(fd, reinterpret_cast<sockaddr*>(&session.local), &localLength);
                session.last_command = Clock::now();
                sessions_.push_back(std::move(session));
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            ReadIoDatagrams();
        }
        if ((fds[2].revents & POLLIN) != 0) {
            ReadEncapsulationDatagrams();
        }
        // Sessions accepted in this round are polled in the next one.
        for (std::size_t i = fds.size() - kFirstSession; i > 0; --i) {
            // The count comes from the poll list, so a session accepted in this round is not
            // touched. Going backwards keeps the indexes matched: closing session 2 leaves 0 and 1
            // where they were. Hang-ups and errors are included so that recv can report the end.
            if ((fds[i - 1 + kFirstSession].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            // The reply to a Forward Open goes before the connection's first data.
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            bool close = false;
            ReadSession(sessions_[i - 1], close);
            if (close) {
                CloseSession(i - 1);
            }
        }
    }
    // Runs even if poll timed out or failed, so connections expire without any traffic.
    Tick(Clock::now());
}

}  // namespace Quorvane::outpro
