#include "Quorvane/sdk_server/TCPServiceBase.h"

#include <sys/prctl.h>

#include <algorithm>
#include <iostream>

namespace Quorvane {
namespace {

// What a client has not yet taken stays in its own outbox; a client that
// lets more than this pile up is dropped. Writes never wait, so one stalled
// reader cannot hold the service thread and every other client.
constexpr std::size_t kMaxPendingOutput = 256 * 1024;
constexpr std::size_t kReceiveChunk = 4096;
constexpr std::size_t kReceiveChunksPerPass = 16;
constexpr int kClientSendBufferBytes = 64 * 1024;
// The selector reports only readable sockets: while an outbox waits, the
// pass comes round this often to offer it again.
constexpr std::chrono::milliseconds kOutputRetry{2};

}  // namespace

struct TCPServiceBase::Client {
    explicit Client(std::size_t maxPacketSize) : reader(maxPacketSize) {}
    std::size_t Pending() const { return outbox.size() - outbox_sent; }
    rawc::com::TcpSocket socket;
    SdkFrameReader reader;
    // Framed bytes queued for the client; the first outbox_sent are sent.
    std::string outbox;
    std::size_t outbox_sent = 0;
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
    if (address == sf::IpAddress::None) {
        std::cout << "TCPServiceBase::InitServer:\t"
                  << "bad address " << host_address_ << std::endl;
        return false;
    }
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
        auto wait = std::chrono::duration_cast<std::chrono::microseconds>(SelectorWait());
        if (outputWaits) {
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
        } else {
            NoClientPass();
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
        selector_.remove(socket);
        socket.ResetOnDisconnect();
        socket.disconnect();
        clients_.erase(found);
    }
    service_available_ = !clients_.empty();
}

bool TCPServiceBase::ReceiveFrom(Client& client) {
    char buffer[kReceiveChunk];
    // A bounded share per pass, so one busy sender cannot starve the others.
    // The bytes go through the frame reader, which refuses an oversized
    // packet as soon as its size arrives; SFML's own packet receive would
    // buffer whatever size a peer announces.
    for (std::size_t chunk = 0; chunk < kReceiveChunksPerPass; ++chunk) {
        std::size_t received = 0;
        const sf::Socket::Status status = client.socket.receive(buffer, sizeof(buffer), received);
        if (status == sf::Socket::NotReady) {
            return true;
        }
        if (status != sf::Socket::Done) {
            return false;  // the peer closed, or the connection failed
        }
        const bool kept = client.reader.Feed(buffer, received,
                                             [this](const std::string& packet) { ProcessRecMsg(packet); });
        if (!kept) {
            return false;
        }
        if (received < sizeof(buffer)) {
            return true;
        }
    }
    return true;
}

bool TCPServiceBase::Flush(Client& client) {
    while (client.Pending() > 0) {
        std::size_t sent = 0;
        const sf::Socket::Status status =
            client.socket.send(client.outbox.data() + client.outbox_sent, client.Pending(), sent);
        client.outbox_sent += sent;
        if (status == sf::Socket::NotReady || status == sf::Socket::Partial) {
            break;  // the rest goes on a later pass
        }
        if (status != sf::Socket::Done) {
            return false;
        }
    }
    if (client.Pending() == 0) {
        client.outbox.clear();
        client.outbox_sent = 0;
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

bool TCPServiceBase::QueueFramed(Client& client, const std::string& frame) {
    if (client.Pending() + frame.size() > kMaxPendingOutput) {
        return false;
    }
    if (client.outbox_sent > 0) {
        client.outbox.erase(0, client.outbox_sent);
        client.outbox_sent = 0;
    }
    client.outbox.append(frame);
    return Flush(client);
}

bool TCPServiceBase::BroadMessageImp(const rawc::com::Packet& packet) {
    if (clients_.empty()) {
        return true;
    }
    std::string frame;
    frame.reserve(packet.getDataSize() + 4);
    SdkPacketWriter writer(frame);
    writer.WriteU32(static_cast<std::uint32_t>(packet.getDataSize()));
    writer.WriteBytes(packet.getData(), packet.getDataSize());
    bool all = true;
    std::vector<std::string> drops;
    for (auto& [name, client] : clients_) {
        if (!QueueFramed(*client, frame)) {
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
