#include "CommonLib/protocol/EthernetAsciiBufferMapImp.h"

#include "CommonLib/protocol/EthernetAsciiProtocol.h"
#include "CommonLib/protocol/ProtocolManager.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/recon/InteractiveStateManager.h"

#include <poll.h>
#include <spdlog/spdlog.h>
#include <sys/select.h>
#include <SFML/Network/IpAddress.hpp>
#include <SFML/Network/SocketSelector.hpp>
#include <SFML/Network/TcpListener.hpp>
#include <SFML/Network/TcpSocket.hpp>
#include <SFML/System/Time.hpp>

#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace Quorvane {

std::unique_ptr<EthernetAsciiBufferMapImp> g_eascii_imp_;

namespace {

template <class ModuleT>
ModuleT* RunningModule() {
    using M = utility::Module<ModuleT>;
    return M::IsStartedUp() && !M::IsDestroyed() ? &M::Instance() : nullptr;
}

// Its descriptor, to refuse those the selector cannot watch.
class WatchedSocket : public sf::TcpSocket {
public:
    using sf::TcpSocket::getHandle;
};

struct Client {
    std::unique_ptr<WatchedSocket> socket;
    outpro::AsciiCommandBuffer commands;
    // When the unfinished command began; zero while none is held.
    std::chrono::steady_clock::time_point command_started{};
};

// Starts or clears the clock of a client's unfinished command; true when
// that command has taken longer than the time-out.
bool CommandOverdue(Client& client, std::chrono::steady_clock::time_point now,
                    std::chrono::milliseconds timeout) {
    if (!client.commands.HasUnfinishedCommand()) {
        client.command_started = {};
        return false;
    }
    if (client.command_started == std::chrono::steady_clock::time_point{}) {
        client.command_started = now;
    }
    return now - client.command_started > timeout;
}

// Sends the whole text, waiting for a slow reader within the budget; false
// drops the client (closed, failed, or stalled for the whole budget).
bool SendAll(WatchedSocket& socket, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(EthernetAsciiBufferMapImp::kSendBudgetMilliseconds);
    std::size_t offset = 0;
    while (offset < text.size()) {
        std::size_t sent = 0;
        const sf::Socket::Status status = socket.send(text.data() + offset, text.size() - offset, sent);
        offset += sent;
        if (status == sf::Socket::Done) {
            return true;
        }
        if (status != sf::Socket::Partial && status != sf::Socket::NotReady) {
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd writable{static_cast<int>(socket.getHandle()), POLLOUT, 0};
        ::poll(&writable, 1, static_cast<int>(left.count()));
    }
    return true;
}

}  // namespace

EthernetAsciiBufferMapImp::Hooks EthernetAsciiBufferMapImp::Hooks::Backend() {
    Hooks hooks;
    hooks.commands.protocol = []() -> std::shared_ptr<const outpro::AsciiOutputProtocol> {
        auto* manager = RunningModule<outpro::ProtocolManager>();
        if (manager == nullptr) {
            return nullptr;
        }
        try {
            return std::dynamic_pointer_cast<outpro::EthernetAsciiProtocol>(
                manager->GetProtocol(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_EthernetAscii));
        } catch (const std::exception&) {
            return nullptr;
        }
    };
    hooks.commands.request_in_progress = [] {
        auto* state = RunningModule<InteractiveStateManager>();
        return state != nullptr && state->request_in_progress.load();
    };
    hooks.commands.request_play = [](bool play) { ProtocolUtility::MakeProtocolPlayStateControlInfo(play); };
    hooks.commands.request_switch_job = [](std::uint32_t index) {
        ProtocolUtility::MakeProtocolSwitchJobControlInfo(index);
    };
    hooks.take_string = []() -> std::shared_ptr<std::string> {
        auto* memory = RunningModule<FrameMemoryManager>();
        std::shared_ptr<std::string> text;
        if (memory != nullptr && memory->ethernet_ascii_queue_ &&
            memory->ethernet_ascii_queue_->try_dequeue(text)) {
            return text;
        }
        return nullptr;
    };
    return hooks;
}

EthernetAsciiBufferMapImp::EthernetAsciiBufferMapImp(std::uint16_t port, Hooks hooks,
                                                     std::chrono::milliseconds commandTimeout)
    : configured_port_(port), hooks_(std::move(hooks)), command_timeout_(commandTimeout) {
    thread_ = std::thread([this] { Run(); });
}

EthernetAsciiBufferMapImp::~EthernetAsciiBufferMapImp() {
    stop_.store(true);
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool EthernetAsciiBufferMapImp::WaitListening() {
    while (listen_state_.load() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return listen_state_.load() == 1;
}

void EthernetAsciiBufferMapImp::Run() {
    sf::TcpListener listener;
    sf::SocketSelector selector;
    std::map<std::string, Client> clients;
    listener.setBlocking(false);
    const sf::Socket::Status listening = listener.listen(configured_port_, sf::IpAddress::Any);
    if (listening != sf::Socket::Done) {
        std::printf("InitServer Data Port:\t%d\n", static_cast<int>(listening));
        std::fflush(stdout);
        listen_state_.store(2);
        return;
    }
    port_.store(listener.getLocalPort());
    selector.add(listener);
    listen_state_.store(1);

    const auto drop = [&](const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            const auto found = clients.find(key);
            if (found == clients.end()) {
                continue;
            }
            selector.remove(*found->second.socket);
            found->second.socket->disconnect();
            clients.erase(found);
        }
    };

    while (!stop_.load()) {
        try {
            std::vector<std::string> dropped;
            if (selector.wait(sf::seconds(static_cast<float>(kWaitSeconds)))) {
                if (selector.isReady(listener)) {
                    auto socket = std::make_unique<WatchedSocket>();
                    if (listener.accept(*socket) == sf::Socket::Done) {
                        // select() cannot watch it: its commands would never be read.
                        if (socket->getHandle() >= static_cast<sf::SocketHandle>(FD_SETSIZE)) {
                            spdlog::warn("Ethernet ASCII client refused: descriptor beyond the selector");
                            socket->disconnect();
                        } else {
                            socket->setBlocking(false);
                            const std::string key = socket->getRemoteAddress().toString() + ":" +
                                                    std::to_string(socket->getRemotePort());
                            drop({key});
                            selector.add(*socket);
                            clients[key].socket = std::move(socket);
                        }
                    }
                }
                for (auto& [key, client] : clients) {
                    if (!selector.isReady(*client.socket)) {
                        continue;
                    }
                    char data[kReceiveBytes];
                    std::size_t received = 0;
                    const sf::Socket::Status status = client.socket->receive(data, sizeof data, received);
                    if (status == sf::Socket::Disconnected || status == sf::Socket::Error) {
                        dropped.push_back(key);
                    } else if (status == sf::Socket::Done) {
                        for (const std::string& reply :
                             client.commands.Receive(data, received, hooks_.commands)) {
                            if (!SendAll(*client.socket, reply)) {
                                dropped.push_back(key);
                                break;
                            }
                        }
                    }
                }
            }
            const auto now = std::chrono::steady_clock::now();
            for (auto& [key, client] : clients) {
                if (CommandOverdue(client, now, command_timeout_)) {
                    spdlog::warn("Ethernet ASCII client {} dropped: its command stayed unfinished", key);
                    dropped.push_back(key);
                }
            }
            drop(dropped);
            dropped.clear();
            if (!clients.empty() && hooks_.take_string) {
                for (int k = 0; k < kStringsPerCycle; ++k) {
                    const std::shared_ptr<std::string> text = hooks_.take_string();
                    if (!text) {
                        break;
                    }
                    for (auto& [key, client] : clients) {
                        if (!SendAll(*client.socket, *text)) {
                            dropped.push_back(key);
                        }
                    }
                    drop(dropped);
                    dropped.clear();
                }
            }
            client_flag_.store(!clients.empty());
        } catch (const std::exception& error) {
            spdlog::error("Ethernet ASCII server: {}", error.what());
        }
    }
    for (auto& [key, client] : clients) {
        selector.remove(*client.socket);
        client.socket->disconnect();
    }
    clients.clear();
    listener.close();
    client_flag_.store(false);
}

}  // namespace Quorvane
