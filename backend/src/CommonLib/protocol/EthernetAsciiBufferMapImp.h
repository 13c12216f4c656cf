#pragma once

#include "CommonLib/protocol/AsciiCommandBuffer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Quorvane {

// The Ethernet ASCII server: TCP clients receive every queued result string
// and send text commands (result, start, stop, switchjob). One thread,
// started by the constructor and joined by the destructor; it meets the rest
// of the backend through the hooks only.
class EthernetAsciiBufferMapImp {
public:
    struct Hooks {
        outpro::AsciiCommandHooks commands;
        // The oldest queued result string, or empty.
        std::function<std::shared_ptr<std::string>()> take_string;
        static Hooks Backend();
    };

    // How long a client may take to finish a command it began before its
    // connection is closed (a peer that went away mid-command, or one that
    // never ends its commands, would otherwise hold it for ever).
    static constexpr std::chrono::milliseconds kCommandTimeout{30000};

    // Listens on every local address; port 0 picks a free one.
    explicit EthernetAsciiBufferMapImp(std::uint16_t port, Hooks hooks = Hooks::Backend(),
                                       std::chrono::milliseconds commandTimeout = kCommandTimeout);
    ~EthernetAsciiBufferMapImp();
    EthernetAsciiBufferMapImp(const EthernetAsciiBufferMapImp&) = delete;
    EthernetAsciiBufferMapImp& operator=(const EthernetAsciiBufferMapImp&) = delete;

    // Blocks until the thread has tried to listen: true when it listens.
    bool WaitListening();
    std::uint16_t Port() const { return port_.load(); }
    // True while at least one client is connected.
    bool HasClient() const { return client_flag_.load(); }

    // How long one selector wait may block, and how long a partial send of
    // one string may go on before its client is dropped.
    static constexpr double kWaitSeconds = 0.00025;
    static constexpr int kSendBudgetMilliseconds = 2000;
    static constexpr std::size_t kReceiveBytes = 100;
    static constexpr int kStringsPerCycle = 3;

private:
    void Run();

    std::uint16_t configured_port_;
    Hooks hooks_;
    std::chrono::milliseconds command_timeout_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> client_flag_{false};
    std::atomic<int> listen_state_{0};  // 0 starting, 1 listening, 2 failed
    std::atomic<std::uint16_t> port_{0};
    std::thread thread_;
};

// The one running server, or empty; owned by the Ethernet ASCII control
// visitor on the core module's thread.
extern std::unique_ptr<EthernetAsciiBufferMapImp> g_eascii_imp_;

}  // namespace Quorvane
