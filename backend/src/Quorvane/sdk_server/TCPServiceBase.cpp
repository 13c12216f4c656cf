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

// A client that takes no bytes for this long is dropped, so one stalled
// reader cannot hold the service thread and every other client.
constexpr std::chrono::milliseconds kSendStallLimit{2000};
constexpr std::size_t kReceiveChunk = 4096;

void MakeNonBlocking(int descriptor) {
    const int flags = ::fcntl(descriptor, F_GETFL, 0);
    if (flags >= 0) {
        ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
    }
}

}  // namespace

struct TCPServiceBase::Client {
    explicit Client(int socketDescriptor) : descriptor(socketDescriptor) {}
    ~Client() {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
    int descriptor;
    SdkFrameReader reader;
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
            watched.push_back({client->descriptor, POLLIN, 0});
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
                if (found != clients_.end() && !ReceiveFrom(*found->second)) {
                    drops.push_back(names[i - 1]);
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
    sockaddr_in remote{};
    socklen_t length = sizeof(remote);
    const int descriptor =
        ::accept4(listener_, reinterpret_cast<sockaddr*>(&remote), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    const int yes = 1;
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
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
    clients_[name] = std::make_unique<Client>(descriptor);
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
    for (;;) {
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
}

bool TCPServiceBase::SendFramed(Client& client, const std::string& frame) {
    std::size_t sent = 0;
    auto lastProgress = std::chrono::steady_clock::now();
    while (sent < frame.size()) {
        const ssize_t result =
            ::send(client.descriptor, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (result > 0) {
            sent += static_cast<std::size_t>(result);
            lastProgress = std::chrono::steady_clock::now();
            continue;
        }
        if (result < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        if (std::chrono::steady_clock::now() - lastProgress > kSendStallLimit || stop_request_) {
            return false;
        }
        pollfd writable{client.descriptor, POLLOUT, 0};
        ::poll(&writable, 1, 10);
    }
    return true;
}

bool TCPServiceBase::BroadMessageImp(const std::string& packet) {
    if (clients_.empty()) {
        return true;
    }
    const std::string frame = FrameSdkPacket(packet);
    bool all = true;
    std::vector<std::string> drops;
    for (auto& [name, client] : clients_) {
        if (!SendFramed(*client, frame)) {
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
