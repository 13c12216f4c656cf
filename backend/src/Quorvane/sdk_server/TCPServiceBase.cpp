#include "Quorvane/sdk_server/TCPServiceBase.h"

#include "common/utility/BoundedPacketReceiver.h"

#include <sys/prctl.h>

#include <algorithm>
#include <deque>
#include <iostream>

namespace Quorvane {
namespace {

// What a client has not yet taken stays in its own outbox; a client that
// lets more than this pile up is dropped. Writes never wait, so one stalled
// reader cannot hold the service thread and every other client.
constexpr std::size_t kMaxPendingOutput = 256 * 1024;
// The size field in front of every packet.
constexpr std::size_t kSizeFieldBytes = 4;
constexpr int kClientSendBufferBytes = 64 * 1024;
// The selector reports only readable sockets: while an outbox waits, the
// pass comes round this often to offer it again.
constexpr std::chrono::milliseconds kOutputRetry{2};

}  // namespace

using PacketReceiver = utility::BoundedPacketReceiver<rawc::com::TcpSocket, rawc::com::Packet>;

struct TCPServiceBase::Client {
    explicit Client(std::size_t maxPacketSize) : receiver(maxPacketSize) {}
    // A packet SFML has begun to send counts whole until it is sent.
    std::size_t Pending() const { return outbox_bytes; }
    rawc::com::TcpSocket socket;
    PacketReceiver receiver;
    bool size_waits = false;
    // Packets queued for the client; SFML keeps how much of the first is sent.
    std::deque<rawc::com::Packet> outbox;
    std::size_t outbox_bytes = 0;
};

TCPServiceBase::TCPServiceBase(int port) : port_(port) {}

TCPServiceBase::~TCPServiceBase() {
    // Subclasses stop the thread in their own destructors while their hooks
    // still exist; this only covers a base used on its own.
    if (service_thread_.joinable()) {
        TCPServiceBase::UnInitServer();
    }
}

bool TCPServiceBase::InitServer() {
    init_result_ = false;
    if (port_ < 1 || port_ > 65535 || service_thread_.joinable()) {
        std::cout << "TCPServiceBase::InitServer:\t"
                  << "port " << port_ << std::endl;
        return false;
    }
    const sf::IpAddress address(host_address_);
    selector_.clear();
    listener_.setBlocking(false);
    const sf::Socket::Status status = listener_.listen(static_cast<unsigned short>(port_), address);
    if (status != sf::Socket::Done) {
        std::cout << "TCPServiceBase::InitServer:\t" << status << std::endl;
        listener_.close();
        return false;
    }
    selector_.add(listener_);
    stop_request_ = false;
    init_result_ = true;
    service_thread_ = std::thread([this] {
        // SFML's selector takes a zero wait as no limit, so a pass that must
        // not wait waits one microsecond; the kernel's default timer slack
        // would stretch that to some 50 us on every pass of a data server.
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        RunService();
    });
    return true;
}

void TCPServiceBase::UnInitServer() {
    stop_request_ = true;
    if (service_thread_.joinable()) {
        service_thread_.join();
    }
    std::vector<std::string> names;
    for (const auto& entry : clients_) {
        names.push_back(entry.first);
    }
    ProcessClientDisConnect(names);
    init_result_ = false;
}

std::set<std::string> TCPServiceBase::GetConnectClientList() const {
    std::lock_guard<std::mutex> lock(client_mutex_);
    return client_names_;
}

void TCPServiceBase::RunService() {
    PreRunService();
    while (!stop_request_) {
        if (config_changed_.exchange(false)) {
            NetConfigChanged();
        }
        std::vector<std::string> drops;
        const bool outputWaits = FlushAll(drops);
        if (!drops.empty()) {
            ProcessClientDisConnect(drops);
            drops.clear();
        }
        bool sizeWaits = false;
        for (auto& [name, client] : clients_) {
            if (client->size_waits && !ReceiveFrom(*client)) {
                drops.push_back(name);
            }
            sizeWaits = sizeWaits || client->size_waits;
        }
        if (!drops.empty()) {
            ProcessClientDisConnect(drops);
            drops.clear();
        }
        auto wait = std::chrono::duration_cast<std::chrono::microseconds>(SelectorWait());
        if (outputWaits || sizeWaits) {
            wait = std::min<std::chrono::microseconds>(wait, kOutputRetry);
        }
        // SFML takes a zero wait as no limit at all.
        const sf::Time limit = sf::microseconds(std::max<sf::Int64>(wait.count(), 1));
        if (selector_.wait(limit)) {
            if (selector_.isReady(listener_)) {
                ProcessClientConnect();
            }
            for (auto& [name, client] : clients_) {
                if (selector_.isReady(client->socket) && !ReceiveFrom(*client)) {
                    drops.push_back(name);
                }
            }
            if (!drops.empty()) {
                ProcessClientDisConnect(drops);
            }
        }
        if (!clients_.empty()) {
            BoardMessage();
        }
    }
    PostRunService();
}

void TCPServiceBase::ProcessClientConnect() {
    auto client = std::make_unique<Client>(MaxPacketSize());
    if (listener_.accept(client->socket) != sf::Socket::Done) {
        return;
    }
    client->socket.setBlocking(false);
    client->socket.SetSendBufferSize(kClientSendBufferBytes);
    const std::string name =
        client->socket.getRemoteAddress().toString() + ":" + std::to_string(client->socket.getRemotePort());
    if (clients_.count(name) != 0) {
        ProcessClientDisConnect({name});
    }
    {
        std::lock_guard<std::mutex> lock(client_mutex_);
        client_names_.insert(name);
    }
    selector_.add(client->socket);
    clients_[name] = std::move(client);
    service_available_ = !clients_.empty();
}

void TCPServiceBase::ProcessClientDisConnect(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        {
            // Out of the list before the peer can see its connection close.
            std::lock_guard<std::mutex> lock(client_mutex_);
            client_names_.erase(name);
        }
        const auto found = clients_.find(name);
        if (found == clients_.end()) {
            continue;
        }
        rawc::com::TcpSocket& socket = found->second->socket;
        if (!found->second->size_waits) {
            selector_.remove(socket);
        }
        socket.ResetOnDisconnect();
        socket.disconnect();
        clients_.erase(found);
    }
    service_available_ = !clients_.empty();
}

void TCPServiceBase::SetSizeWaits(Client& client, bool waits) {
    if (client.size_waits == waits) {
        return;
    }
    client.size_waits = waits;
    if (waits) {
        selector_.remove(client.socket);
    } else {
        selector_.add(client.socket);
    }
}

bool TCPServiceBase::ReceiveFrom(Client& client) {
    // One packet a pass; what follows stays in the socket, which the
    // selector reports ready again on the next pass.
    rawc::com::Packet packet;
    switch (client.receiver.Receive(client.socket, client.socket.getHandle(), packet)) {
        case PacketReceiver::Result::Received:
            SetSizeWaits(client, false);
            ProcessRecMsg(std::string(static_cast<const char*>(packet.getData()), packet.getDataSize()));
            return true;
        case PacketReceiver::Result::Waiting:
            SetSizeWaits(client, false);
            return true;
        case PacketReceiver::Result::SizeWaits:
            SetSizeWaits(client, true);
            return true;
        case PacketReceiver::Result::Oversized:
        case PacketReceiver::Result::Closed:
            return false;
    }
    return true;
}

bool TCPServiceBase::Flush(Client& client) {
    while (!client.outbox.empty()) {
        rawc::com::Packet& packet = client.outbox.front();
        const sf::Socket::Status status = client.socket.send(packet);
        if (status == sf::Socket::NotReady || status == sf::Socket::Partial) {
            break;  // SFML sends the rest of this packet on a later pass
        }
        if (status != sf::Socket::Done) {
            return false;
        }
        client.outbox_bytes -= packet.getDataSize() + kSizeFieldBytes;
        client.outbox.pop_front();
    }
    return true;
}

bool TCPServiceBase::FlushAll(std::vector<std::string>& drops) {
    bool waits = false;
    for (auto& [name, client] : clients_) {
        if (client->Pending() == 0) {
            continue;
        }
        if (!Flush(*client)) {
            drops.push_back(name);
        } else if (client->Pending() > 0) {
            waits = true;
        }
    }
    return waits;
}

bool TCPServiceBase::Queue(Client& client, const rawc::com::Packet& packet) {
    const std::size_t bytes = packet.getDataSize() + kSizeFieldBytes;
    if (client.Pending() + bytes > kMaxPendingOutput) {
        return false;
    }
    client.outbox.push_back(packet);
    client.outbox_bytes += bytes;
    return Flush(client);
}

bool TCPServiceBase::BroadMessageImp(const rawc::com::Packet& packet) {
    if (clients_.empty()) {
        return true;
    }
    bool all = true;
    std::vector<std::string> drops;
    for (auto& [name, client] : clients_) {
        if (!Queue(*client, packet)) {
            drops.push_back(name);
            all = false;
        }
    }
    if (!drops.empty()) {
        ProcessClientDisConnect(drops);
    }
    return all;
}

}  // namespace Quorvane
