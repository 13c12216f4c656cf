#include "Quorvane/transport/Discovery.h"

#include "Quorvane/transport/Helpers.h"
#include "Quorvane/transport/NetUtils.h"
#include "Quorvane/transport/TransportMsgs.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Transport::v1 {

namespace {

constexpr std::uint32_t kWireVersion = 0;
constexpr std::size_t kPrefixLength = 2;
constexpr std::size_t kMaxDatagram = 65535;
const char* const kLoopback = "127.0.0.1";

bool SameAddress(const struct sockaddr_in& a, const struct sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr;
}

std::string Frame(const std::string& text) {
    std::string datagram(kPrefixLength + text.size(), '\0');
    datagram[0] = static_cast<char>(text.size() & 0xFF);
    datagram[1] = static_cast<char>((text.size() >> 8) & 0xFF);
    std::memcpy(&datagram[kPrefixLength], text.data(), text.size());
    return datagram;
}

bool SizeAllowed(const std::string& text, std::size_t limit) {
    if (text.empty()) {
        return false;
    }
    if (text.size() > limit) {
        std::cerr << "Discovery message too large to send. Discovery won't "
                  << "work. This shouldn't happen.\n";
        return false;
    }
    return true;
}

}  // namespace

bool ReadDiscoveryDatagram(const char* data, std::size_t size, DiscoveryMsg& msg, std::string& reason) {
    if (size < kPrefixLength) {
        reason = "shorter than its length prefix";
        return false;
    }
    const std::size_t length = static_cast<std::uint8_t>(data[0]) |
                               (static_cast<std::size_t>(static_cast<std::uint8_t>(data[1])) << 8);
    if (length == 0 || size != length + kPrefixLength) {
        reason = "length prefix " + std::to_string(length) + " does not match " +
                 std::to_string(size - kPrefixLength) + " bytes of text";
        return false;
    }
    Json::Value root;
    if (!Quorvane::utility::ParseJsonText(std::string_view(data + kPrefixLength, length), root, &reason)) {
        return false;
    }
    if (!JsonToDisoverMsg(root, msg)) {
        reason = "not a discovery message";
        return false;
    }
    if (msg.version != kWireVersion) {
        reason = "wire version " + std::to_string(msg.version);
        return false;
    }
    return true;
}

bool PollSockets(const std::vector<int>& sockets, int timeoutMs) {
    if (sockets.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(timeoutMs, 0)));
        return false;
    }
    struct pollfd item {};
    item.fd = sockets.front();
    item.events = POLLIN;
    const int rc = ::poll(&item, 1, timeoutMs);
    return rc > 0 && (item.revents & POLLIN);
}

template <class T>
Discovery<T>::Discovery(const std::string& pUuid, int port, bool verbose, const std::string& bindAddress)
    : port_(port),
      hostAddr_(bindAddress.empty() ? DetermineHost() : bindAddress),
      pUuid_(pUuid),
      verbose_(verbose) {
    std::string forcedIp;
    if (!bindAddress.empty()) {
        hostInterfaces_ = {bindAddress};
    } else if (Env("TRANSPORT_IP", forcedIp) && !forcedIp.empty()) {
        hostInterfaces_ = {forcedIp};
    } else {
        hostInterfaces_ = DetermineInterfaces();
    }
    for (const std::string& iface : hostInterfaces_) {
        if (!RegisterNetIface(iface) && iface == hostAddr_) {
            RegisterNetIface(kLoopback);
            std::cerr << "Did you set the environment variable TRANSPORT_IP with a "
                      << "correct IP address? " << std::endl
                      << "  [" << iface << "] seems an invalid local IP "
                      << "address." << std::endl
                      << "  Using 127.0.0.1 as hostname." << std::endl;
            hostAddr_ = kLoopback;
        }
    }
    if (sockets_.empty()) {
        // Left without a socket the instance sends and receives nothing, and the
        // rest of the transport still runs.
        std::cerr << "No network interface could be registered for discovery on port " << port_ << "."
                  << std::endl;
        return;
    }
    const int reuse = 1;
    if (::setsockopt(sockets_.front(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse)) != 0) {
        std::cerr << "Error setting socket option (SO_REUSEADDR)." << std::endl;
        return;
    }
    if (::setsockopt(sockets_.front(), SOL_SOCKET, SO_REUSEPORT, &reuse, sizeof(reuse)) != 0) {
        std::cerr << "Error setting socket option (SO_REUSEPORT)." << std::endl;
        return;
    }
    struct sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(static_cast<std::uint16_t>(port_));
    if (::bind(sockets_.front(), reinterpret_cast<struct sockaddr*>(&local), sizeof(local)) != 0) {
        std::cerr << "Binding to a local port failed." << std::endl;
        return;
    }
    mcastAddr_.sin_family = AF_INET;
    mcastAddr_.sin_addr.s_addr = ::inet_addr(multicastGroup_.c_str());
    mcastAddr_.sin_port = htons(static_cast<std::uint16_t>(port_));

    std::string relays;
    if (Env("TRANSPORT_RELAY", relays) && !relays.empty()) {
        for (const std::string& relay : Split(relays, ':')) {
            struct sockaddr_in addr {};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<std::uint16_t>(port_));
            if (::inet_pton(AF_INET, relay.c_str(), &addr.sin_addr) != 1) {
                std::cerr << "Ignoring relay address [" << relay << "]" << std::endl;
                continue;
            }
            const bool known =
                std::any_of(relayAddrs_.begin(), relayAddrs_.end(),
                            [&](const struct sockaddr_in& other) { return SameAddress(other, addr); });
            if (!known) {
                relayAddrs_.push_back(addr);
            }
        }
    }
    if (verbose_) {
        PrintCurrentState();
    }
}

template <class T>
Discovery<T>::~Discovery() {
    Stop();
    for (int socket : sockets_) {
        ::close(socket);
    }
}

template <class T>
void Discovery<T>::Stop() {
    {
        std::lock_guard<std::mutex> lock(exitMutex_);
        exit_ = true;
    }
    if (threadReception_.joinable()) {
        if (threadReception_.get_id() == std::this_thread::get_id()) {
            threadReception_.detach();
        } else {
            threadReception_.join();
        }
    }
    bool sendBye = false;
    {
        std::lock_guard<std::mutex> lock(exitMutex_);
        sendBye = !byeSent_;
        byeSent_ = true;
    }
    if (sendBye) {
        T record;
        record.SetPUuid(pUuid_);
        SendMsg(DestinationType::All, static_cast<std::uint8_t>(DiscoveryMsg::Type::Bye), record);
    }
}

template <class T>
void Discovery<T>::Start() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (enabled_) {
            return;
        }
        enabled_ = true;
        const auto now = Clock::now();
        timeNextHeartbeat_ = now;
        timeNextActivity_ = now;
    }
    threadReception_ = std::thread(&Discovery::RecvMessages, this);
}

template <class T>
bool Discovery<T>::Enabled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return enabled_;
}

template <class T>
bool Discovery<T>::AnnouncePublisher(const T& record) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!enabled_ || !info_.AddPublisher(record)) {
            return false;
        }
    }
    if (record.Options().Scope() != EScope::Process) {
        SendMsg(DestinationType::All, static_cast<std::uint8_t>(DiscoveryMsg::Type::Advertise), record);
    }
    return true;
}

template <class T>
bool Discovery<T>::Unadvertise(const std::string& topic, const std::string& nUuid) {
    T record;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!enabled_) {
            return false;
        }
        if (!info_.Publisher(topic, pUuid_, nUuid, record)) {
            return true;
        }
        info_.DelPublisherByNode(topic, pUuid_, nUuid);
    }
    if (record.Options().Scope() != EScope::Process) {
        SendMsg(DestinationType::All, static_cast<std::uint8_t>(DiscoveryMsg::Type::Unadvertise), record);
    }
    return true;
}

template <class T>
bool Discovery<T>::QueryPublishers(const std::string& topic) {
    Callback callback;
    typename TopicStorage<T>::RecordsByProcess known;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!enabled_) {
            return false;
        }
        callback = connectionCb_;
    }
    T query;
    query.SetTopic(topic);
    SendMsg(DestinationType::All, static_cast<std::uint8_t>(DiscoveryMsg::Type::Subscribe), query);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        info_.Publishers(topic, known);
    }
    if (callback) {
        for (const auto& [pUuid, records] : known) {
            for (const T& record : records) {
                callback(record);
            }
        }
    }
    return true;
}

template <class T>
void Discovery<T>::AnnounceConnection(const T& record) {
    SendMsg(DestinationType::All, static_cast<std::uint8_t>(DiscoveryMsg::Type::NewConnection), record);
}

template <class T>
void Discovery<T>::AnnounceDisconnection(const T& record) {
    SendMsg(DestinationType::All, static_cast<std::uint8_t>(DiscoveryMsg::Type::EndConnection), record);
}

template <class T>
void Discovery<T>::WaitUntilInitialized() {
    std::unique_lock<std::mutex> lock(mutex_);
    initializedCv_.wait(lock, [this] { return initialized_; });
}

template <class T>
void Discovery<T>::SetConnectionCallback(const Callback& cb) {
    std::lock_guard<std::mutex> lock(mutex_);
    connectionCb_ = cb;
}

template <class T>
void Discovery<T>::SetDisconnectionCallback(const Callback& cb) {
    std::lock_guard<std::mutex> lock(mutex_);
    disconnectionCb_ = cb;
}

template <class T>
void Discovery<T>::SetRegistrationCallback(const Callback& cb) {
    std::lock_guard<std::mutex> lock(mutex_);
    registration_cb_ = cb;
}

template <class T>
void Discovery<T>::SetUnregistrationCallback(const Callback& cb) {
    std::lock_guard<std::mutex> lock(mutex_);
    unregistration_cb_ = cb;
}

template <class T>
bool Discovery<T>::CopyPublishers(const std::string& topic,
                                  typename TopicStorage<T>::RecordsByProcess& out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return info_.Publishers(topic, out);
}

template <class T>
void Discovery<T>::TopicNames(std::vector<std::string>& names) const {
    std::lock_guard<std::mutex> lock(mutex_);
    names = info_.TopicNames();
}

template <class T>
std::vector<T> Discovery<T>::PublishersOfProcess(const std::string& pUuid) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return info_.PublishersByProc(pUuid);
}

template <class T>
std::string Discovery<T>::HostAddr() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hostAddr_;
}

template <class T>
bool Discovery<T>::Exiting() {
    std::lock_guard<std::mutex> lock(exitMutex_);
    return exit_;
}

template <class T>
void Discovery<T>::RecvMessages() {
    while (true) {
        int timeoutMs = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto next = std::min(timeNextHeartbeat_, timeNextActivity_);
            // Rounded up: a wait cut to 0 ms would poll without sleeping until the time is due.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
            timeoutMs = static_cast<int>(std::clamp<long long>(wait, 0, maxPollWaitMs_));
        }
        if (PollSockets(sockets_, timeoutMs)) {
            RecvDiscoveryUpdate();
            if (verbose_) {
                PrintCurrentState();
            }
        }
        UpdateHeartbeat();
        CheckActivity();
        if (Exiting()) {
            return;
        }
    }
}

template <class T>
void Discovery<T>::CheckActivity() {
    std::vector<std::string> dropped;
    Callback callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto now = Clock::now();
        if (now < timeNextActivity_) {
            return;
        }
        callback = disconnectionCb_;
        for (auto it = activity_.begin(); it != activity_.end();) {
            const auto silentMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - it->second).count();
            if (silentMs > silenceIntervalMs_) {
                info_.DelPublishersByProc(it->first);
                dropped.push_back(it->first);
                it = activity_.erase(it);
            } else {
                ++it;
            }
        }
        timeNextActivity_ = Clock::now() + std::chrono::milliseconds(activityIntervalMs_);
    }
    if (callback) {
        for (const std::string& pUuid : dropped) {
            T record;
            record.SetPUuid(pUuid);
            callback(record);
        }
    }
}

template <class T>
void Discovery<T>::RecvDiscoveryUpdate() {
    if (receiveBuffer_.size() != kMaxDatagram) {
        receiveBuffer_.resize(kMaxDatagram);
    }
    struct sockaddr_in from {};
    socklen_t fromLength = sizeof(from);
    const ssize_t received = ::recvfrom(sockets_.front(), receiveBuffer_.data(), receiveBuffer_.size(), 0,
                                        reinterpret_cast<struct sockaddr*>(&from), &fromLength);
    if (received <= 0) {
        return;
    }
    char fromIp[INET_ADDRSTRLEN] = {0};
    ::inet_ntop(AF_INET, &from.sin_addr, fromIp, sizeof(fromIp));
    if (verbose_) {
        std::cout << "\nReceived discovery update from " << fromIp << ": " << ntohs(from.sin_port)
                  << std::endl;
    }
    DiscoveryMsg msg;
    std::string reason;
    if (!ReadDiscoveryDatagram(receiveBuffer_.data(), static_cast<std::size_t>(received), msg, reason)) {
        Drop();
        return;
    }
    DispatchDiscoveryMsg(fromIp, msg);
}

template <class T>
bool Discovery<T>::HasRelays() const {
    std::lock_guard<std::mutex> lock(relayMutex_);
    return !relayAddrs_.empty();
}

// Malformed input changes nothing and is not written about; it is only counted.
template <class T>
void Discovery<T>::Drop() {
    ++dropped_;
}

template <class T>
void Discovery<T>::DispatchDiscoveryMsg(const std::string& fromIp, DiscoveryMsg& msg) {
    if (msg.process_uuid == pUuid_) {
        return;
    }
    if (msg.flag && msg.flag->relay) {
        msg.flag->relay = false;
        msg.flag->no_relay = true;
        std::string forwarded;
        if (msg.SerializeToString(forwarded)) {
            SendMulticast(forwarded);
        }
        struct sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port_));
        if (::inet_pton(AF_INET, fromIp.c_str(), &addr.sin_addr) == 1) {
            std::lock_guard<std::mutex> lock(relayMutex_);
            const bool known =
                std::any_of(relayAddrs_.begin(), relayAddrs_.end(),
                            [&](const struct sockaddr_in& other) { return SameAddress(other, addr); });
            if (!known) {
                relayAddrs_.push_back(addr);
            }
        }
        return;
    }
    // Without a relay the forwarded copy would go nowhere: not worth writing it.
    if ((!msg.flag || !msg.flag->no_relay) && HasRelays()) {
        if (!msg.flag) {
            msg.flag.emplace();
        }
        msg.flag->no_relay = true;
        std::string forwarded;
        if (msg.SerializeToString(forwarded)) {
            SendUnicast(forwarded);
        }
    }
    DispatchRecord(fromIp, msg);
}

template <class T>
bool Discovery<T>::PassesScope(const T& record, const std::string& fromIp) const {
    const EScope scope = record.Options().Scope();
    if (scope == EScope::Process) {
        return false;
    }
    return !(scope == EScope::Host && fromIp != HostAddr());
}

template <class T>
void Discovery<T>::DispatchRecord(const std::string& fromIp, const DiscoveryMsg& msg) {
    using Type = DiscoveryMsg::Type;
    const bool needsRecord = msg.type == Type::Advertise || msg.type == Type::Unadvertise ||
                             msg.type == Type::NewConnection || msg.type == Type::EndConnection;
    Callback connectionCb;
    Callback disconnectionCb;
    Callback registrationCb;
    Callback unregistrationCb;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        activity_[msg.process_uuid] = Clock::now();
        connectionCb = connectionCb_;
        disconnectionCb = disconnectionCb_;
        registrationCb = registration_cb_;
        unregistrationCb = unregistration_cb_;
    }
    // A message without the record its kind carries still shows its sender alive.
    if (needsRecord && !CarriesRecord(msg, static_cast<const T*>(nullptr))) {
        Drop();
        return;
    }
    T record;
    if (needsRecord) {
        record.SetFromDiscovery(msg);
    }
    switch (msg.type) {
        case Type::Advertise: {
            if (!PassesScope(record, fromIp)) {
                return;
            }
            bool added = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                added = info_.AddPublisher(record);
            }
            if (added && connectionCb) {
                connectionCb(record);
            }
            break;
        }
        case Type::Subscribe:
            AnswerSubscribe(fromIp, msg);
            break;
        case Type::Unadvertise: {
            if (!PassesScope(record, fromIp)) {
                return;
            }
            if (disconnectionCb) {
                disconnectionCb(record);
            }
            std::lock_guard<std::mutex> lock(mutex_);
            info_.DelPublisherByNode(record.Topic(), record.PUuid(), record.NUuid());
            break;
        }
        case Type::Heartbeat:
            break;
        case Type::Bye: {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                activity_.erase(msg.process_uuid);
            }
            if (disconnectionCb) {
                T gone;
                gone.SetPUuid(msg.process_uuid);
                disconnectionCb(gone);
            }
            std::lock_guard<std::mutex> lock(mutex_);
            info_.DelPublishersByProc(msg.process_uuid);
            break;
        }
        case Type::NewConnection:
            if (registrationCb) {
                registrationCb(record);
            }
            break;
        case Type::EndConnection:
            if (unregistrationCb) {
                unregistrationCb(record);
            }
            break;
        default:
            std::cerr << "Unknown message type [" << static_cast<int>(msg.type) << "].\n";
            break;
    }
}

template <class T>
void Discovery<T>::AnswerSubscribe(const std::string& fromIp, const DiscoveryMsg& msg) {
    if (!msg.sub) {
        Drop();
        std::cerr << "Subscription discovery message is missing "
                  << "Subscriber information.\n";
        return;
    }
    typename TopicStorage<T>::RecordsByProcess known;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!info_.HasAnyPublishers(msg.sub->topic, pUuid_)) {
            return;
        }
        info_.Publishers(msg.sub->topic, known);
    }
    for (const T& record : known[pUuid_]) {
        if (PassesScope(record, fromIp)) {
            SendMsg(DestinationType::All, static_cast<std::uint8_t>(DiscoveryMsg::Type::Advertise), record);
        }
    }
}

template <class T>
void Discovery<T>::UpdateHeartbeat() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (Clock::now() < timeNextHeartbeat_) {
            return;
        }
    }
    T self;
    self.SetPUuid(pUuid_);
    SendMsg(DestinationType::All, static_cast<std::uint8_t>(DiscoveryMsg::Type::Heartbeat), self);
    std::vector<T> own;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        own = info_.PublishersByProc(pUuid_);
    }
    std::stable_sort(own.begin(), own.end(), [](const T& a, const T& b) { return a.NUuid() < b.NUuid(); });
    for (const T& record : own) {
        SendMsg(DestinationType::All, static_cast<std::uint8_t>(DiscoveryMsg::Type::Advertise), record);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialized_) {
        ++numHeartbeatsUninitialized_;
        if (numHeartbeatsUninitialized_ == 2) {
            initialized_ = true;
            initializedCv_.notify_all();
        }
    }
    timeNextHeartbeat_ = Clock::now() + std::chrono::milliseconds(heartbeatIntervalMs_);
}

template <class T>
void Discovery<T>::SendMsg(DestinationType destination, std::uint8_t type, const T& record) {
    using Type = DiscoveryMsg::Type;
    DiscoveryMsg msg;
    msg.version = kWireVersion;
    msg.process_uuid = pUuid_;
    msg.type = static_cast<Type>(type);
    switch (msg.type) {
        case Type::Advertise:
        case Type::Unadvertise:
        case Type::NewConnection:
        case Type::EndConnection:
            record.FillDiscovery(msg);
            break;
        case Type::Subscribe:
            msg.sub.emplace();
            msg.sub->topic = record.Topic();
            break;
        case Type::Heartbeat:
        case Type::Bye:
            break;
        default:
            return;
    }
    std::string text;
    if (!msg.SerializeToString(text)) {
        return;
    }
    if (destination == DestinationType::Multicast || destination == DestinationType::All) {
        SendMulticast(text);
    }
    if ((destination == DestinationType::Unicast || destination == DestinationType::All) && HasRelays()) {
        msg.flag.emplace();
        msg.flag->relay = true;
        std::string relayed;
        if (msg.SerializeToString(relayed)) {
            SendUnicast(relayed);
        }
    }
    if (verbose_) {
        std::cout << "\t* Sending " << text << " msg [" << record.Topic() << "]" << std::endl;
    }
}

template <class T>
void Discovery<T>::SendMulticast(const std::string& text) {
    if (!SizeAllowed(text, kMaxTextLength)) {
        return;
    }
    const std::string datagram = Frame(text);
    for (int socket : sockets_) {
        errno = 0;
        const ssize_t sent =
            ::sendto(socket, datagram.data(), datagram.size(), 0,
                     reinterpret_cast<const struct sockaddr*>(&mcastAddr_), sizeof(mcastAddr_));
        if (sent != static_cast<ssize_t>(datagram.size())) {
            if (errno != EPERM && errno != ENOBUFS) {
                std::cerr << "Exception sending a multicast message:" << std::strerror(errno) << std::endl;
            }
            break;
        }
    }
}

template <class T>
void Discovery<T>::SendUnicast(const std::string& text) {
    if (!SizeAllowed(text, kMaxTextLength) || sockets_.empty()) {
        return;
    }
    std::vector<struct sockaddr_in> relays;
    {
        std::lock_guard<std::mutex> lock(relayMutex_);
        relays = relayAddrs_;
    }
    const std::string datagram = Frame(text);
    for (const struct sockaddr_in& relay : relays) {
        const ssize_t sent = ::sendto(sockets_.front(), datagram.data(), datagram.size(), 0,
                                      reinterpret_cast<const struct sockaddr*>(&relay), sizeof(relay));
        if (sent != static_cast<ssize_t>(datagram.size())) {
            std::cerr << "Exception sending a unicast message" << std::endl;
            break;
        }
    }
}

template <class T>
bool Discovery<T>::RegisterNetIface(const std::string& address) {
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket < 0) {
        std::cerr << "Socket creation failed." << std::endl;
        return false;
    }
    struct in_addr ifAddr {};
    if (::inet_pton(AF_INET, address.c_str(), &ifAddr) != 1 ||
        ::setsockopt(socket, IPPROTO_IP, IP_MULTICAST_IF, &ifAddr, sizeof(ifAddr)) != 0) {
        std::cerr << "Error setting socket option (IP_MULTICAST_IF)." << std::endl;
        ::close(socket);
        return false;
    }
    sockets_.push_back(socket);
    struct ip_mreq group {};
    group.imr_multiaddr.s_addr = ::inet_addr(multicastGroup_.c_str());
    group.imr_interface = ifAddr;
    if (::setsockopt(sockets_.front(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof(group)) != 0) {
        std::cerr << "Error setting socket option (IP_ADD_MEMBERSHIP)." << std::endl;
        return false;
    }
    return true;
}

template <class T>
void Discovery<T>::PrintCurrentState() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::cout << "---------------" << std::endl
              << std::boolalpha << "Enabled: " << enabled_ << std::endl
              << "Discovery state" << std::endl
              << "\tUUID: " << pUuid_ << std::endl
              << "Settings" << std::endl
              << "\tActivity: " << activityIntervalMs_ << " ms." << std::endl
              << "\tHeartbeat: " << heartbeatIntervalMs_ << "ms." << std::endl
              << "\tSilence: " << silenceIntervalMs_ << " ms." << std::endl
              << "Known information:" << std::endl
              << "---" << std::endl;
    for (const auto& [topic, byProcess] : info_.All()) {
        std::cout << "[" << topic << "]" << std::endl;
        for (const auto& [pUuid, records] : byProcess) {
            std::cout << "\tProc. UUID: " << pUuid << std::endl;
            for (const T& record : records) {
                std::cout << record;
            }
        }
    }
    std::cout << "Activity" << std::endl;
    if (activity_.empty()) {
        std::cout << "\t<empty>" << std::endl;
    }
    const auto now = Clock::now();
    for (const auto& [pUuid, last] : activity_) {
        std::cout << "\t" << pUuid << std::endl
                  << "\t\tSince: "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count() << " ms. ago. "
                  << std::endl;
    }
    std::cout << "---------------" << std::endl;
}

template class Discovery<MessagePublisher>;
template class Discovery<ServicePublisher>;

}  // namespace Transport::v1
