#include "Quorvane/sdk_server/TCPServiceBase.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

#include <cstdio>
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

void MakeNonBlocking(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFL, 0);
    if (flags >= 0) {
        ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
    }
}

}  // namespace

struct TCPServiceBase::Client {
    Client(int socketDescriptor, std::size_t maxPacketSize) : descriptor(socketDescriptor), reader(maxPacketSize) {}
    ~Client() {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
    std::size_t Pending() const { return outbox.size() - outbox_sent; }
    int descriptor;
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
    CloseListener();
}

bool TCPServiceBase::InitServer() {
    init_result_ = false;
    if (port_ < 1 || port_ > 65535 || service_thread_.joinable()) {
        std::cout << "TCPServiceBase::InitServer:\t"
                  << "port " << port_ << std::endl;
        return false;
    }
    CloseListener();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    if (::inet_pton(AF_INET, host_address_.c_str(), &address.sin_addr) != 1) {
        std::cout << "TCPServiceBase::InitServer:\t"
                  << "bad address " << host_address_ << std::endl;
        return false;
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    // A re-created server must get its port back while connections it closed
    // still linger in TIME_WAIT.
    if (listener_ < 0 || ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes)) != 0 ||
        ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 16) != 0) {
        std::cout << "TCPServiceBase::InitServer:\t" << errno << std::endl;
        CloseListener();
        return false;
    }
    MakeNonBlocking(listener_);
    stop_request_ = false;
    init_result_ = true;
    service_thread_ = std::thread([this] { RunService(); });
    return true;
}

void TCPServiceBase::UnInitServer() {
    stop_request_ = true;
    if (service_thread_.joinable()) {
        service_thread_.join();
    }
    clients_.clear();
    {
        std::lock_guard<std::mutex> lock(client_mutex_);
        client_names_.clear();
    }
    service_available_ = false;
    init_result_ = false;
}

void TCPServiceBase::CloseListener() {
    if (listener_ >= 0) {
        ::close(listener_);
        listener_ = -1;
    }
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
        std::vector<pollfd> watched;
        std::vector<std::string> names;
        watched.push_back({listener_, POLLIN, 0});
        for (const auto& [name, client] : clients_) {
            const short events = client->Pending() > 0 ? POLLIN | POLLOUT : POLLIN;
            watched.push_back({client->descriptor, events, 0});
            names.push_back(name);
        }
        const int ready = ::poll(watched.data(), watched.size(), static_cast<int>(SelectorWait().count()));
        if (ready > 0) {
            if (watched[0].revents & POLLIN) {
                ProcessClientConnect();
            }
            std::vector<std::string> drops;
            for (std::size_t i = 1; i < watched.size(); ++i) {
                if (watched[i].revents == 0) {
                    continue;
                }
                const auto found = clients_.find(names[i - 1]);
                if (found == clients_.end()) {
                    continue;
                }
                const bool readable = (watched[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
                const bool writable = (watched[i].revents & POLLOUT) != 0;
                if ((readable && !ReceiveFrom(*found->second)) || (writable && !Flush(*found->second))) {
                    drops.push_back(names[i - 1]);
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
    sockaddr_in remote{};
    socklen_t length = sizeof(remote);
    const int descriptor =
        ::accept4(listener_, reinterpret_cast<sockaddr*>(&remote), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    const int yes = 1;
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    // What these channels send is small; a modest kernel buffer lets a
    // client that stopped reading show in its outbox soon.
    ::setsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &kClientSendBufferBytes, sizeof(kClientSendBufferBytes));
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &remote.sin_addr, text, sizeof(text));
    const std::string name = std::string(text) + ":" + std::to_string(ntohs(remote.sin_port));
    if (clients_.count(name) != 0) {
        ProcessClientDisConnect({name});
    }
    {
        std::lock_guard<std::mutex> lock(client_mutex_);
        client_names_.insert(name);
    }
    clients_[name] = std::make_unique<Client>(descriptor, MaxPacketSize());
    service_available_ = !clients_.empty();
}

void TCPServiceBase::ProcessClientDisConnect(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        {
            // Out of the list before the peer can see its connection close.
            std::lock_guard<std::mutex> lock(client_mutex_);
            client_names_.erase(name);
        }
        clients_.erase(name);
    }
    service_available_ = !clients_.empty();
}

bool TCPServiceBase::ReceiveFrom(Client& client) {
    char buffer[kReceiveChunk];
    // A bounded share per pass, so one busy sender cannot starve the others.
    for (std::size_t chunk = 0; chunk < kReceiveChunksPerPass; ++chunk) {
        const ssize_t received = ::recv(client.descriptor, buffer, sizeof(buffer), 0);
        if (received == 0) {
            return false;  // the peer closed
        }
        if (received < 0) {
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
        const bool kept = client.reader.Feed(buffer, static_cast<std::size_t>(received),
                                             [this](const std::string& packet) { ProcessRecMsg(packet); });
        if (!kept) {
            return false;
        }
        if (static_cast<std::size_t>(received) < sizeof(buffer)) {
            return true;
        }
    }
    return true;
}

bool TCPServiceBase::Flush(Client& client) {
    while (client.Pending() > 0) {
        const ssize_t result = ::send(client.descriptor, client.outbox.data() + client.outbox_sent, client.Pending(),
                                      MSG_NOSIGNAL | MSG_DONTWAIT);
        if (result > 0) {
            client.outbox_sent += static_cast<std::size_t>(result);
            continue;
        }
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;  // the rest goes when the socket is writable again
        }
        return false;
    }
    if (client.Pending() == 0) {
        client.outbox.clear();
        client.outbox_sent = 0;
    }
    return true;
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

bool TCPServiceBase::BroadMessageImp(const std::string& packet) {
    if (clients_.empty()) {
        return true;
    }
    const std::string frame = FrameSdkPacket(packet);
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
