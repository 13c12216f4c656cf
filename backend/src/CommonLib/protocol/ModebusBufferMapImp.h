#pragma once

#include "Quorvane/records/LightPoint.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// libmodbus's context and register mapping.
struct _modbus;
struct _modbus_mapping_t;

namespace Quorvane {

// The Modbus TCP server: a PLC reads the newest results and the sensor's
// state as input registers 100-1599 and starts, stops and switches jobs by
// writing holding registers 0-1. One thread, started by the constructor and
// joined by the destructor; it meets the rest of the backend through the
// hooks below only (atomics, a lock-free queue, messages to the hub).
class ModebusBufferMapImp {
public:
    using Entry = std::tuple<std::array<std::uint16_t, 1500>, FrameKey>;

    // What the worker reads and whom it asks; the defaults reach the
    // backend's modules and the hub.
    struct Hooks {
        std::function<std::shared_ptr<Entry>()> take_entry;  // oldest queued entry or empty
        std::function<bool()> playing;
        std::function<std::uint32_t()> job_index;
        std::function<bool()> request_in_progress;
        std::function<std::uint64_t()> job_run_count;
        std::function<void(bool play)> request_play;
        std::function<void(std::uint32_t jobIndex)> request_switch_job;
        static Hooks Backend();
    };

    // How long a started request may take to arrive whole.
    static constexpr std::chrono::milliseconds kIndicationTimeout{1000};

    // An empty address listens on every local IPv4 address.
    ModebusBufferMapImp(std::string listenAddress, std::uint16_t port, Hooks hooks = Hooks::Backend(),
                        std::chrono::milliseconds indicationTimeout = kIndicationTimeout);
    ~ModebusBufferMapImp();
    ModebusBufferMapImp(const ModebusBufferMapImp&) = delete;
    ModebusBufferMapImp& operator=(const ModebusBufferMapImp&) = delete;

    std::uint16_t Port() const { return port_; }
    // True once the server listens (false while starting, or when listening failed).
    bool Listening() const { return listening_.load(); }
    // Waits until the server listens or could not: true when it listens.
    bool WaitListening() const;
    // True while at least one client is connected.
    bool HasClient() const { return client_flag_.load(); }

    // Handles one received request against the registers: the control write,
    // entry take or state refresh it asks for. False when it must go
    // unanswered. Used by the thread; open for the fuzz target.
    bool HandleRequest(const std::uint8_t* request, int length, std::uint16_t* inputRegisters);

    // The bytes of the first whole request at the start of what a client
    // sent (its header's length field): 0 while it is incomplete, kMalformed
    // when the header names no request a server can take.
    static std::size_t CompleteRequestBytes(const std::uint8_t* bytes, std::size_t length);

    static constexpr int kInputStart = 100;
    static constexpr int kInputCount = 1500;
    static constexpr int kHoldingCount = 100;
    static constexpr std::size_t kMaxRequestBytes = 260;
    static constexpr std::size_t kMalformed = static_cast<std::size_t>(-1);

private:
    // One client connection and the bytes of its next request.
    struct Connection {
        int socket = -1;
        std::array<std::uint8_t, kMaxRequestBytes> received{};
        std::size_t filled = 0;
        // When the unfinished request began; zero while none is.
        std::chrono::steady_clock::time_point started{};
    };

    void Run();
    void RefreshState(std::uint16_t* inputRegisters, bool acknowledge);
    void RequestSwitchJob(std::uint32_t jobIndex);
    // Takes what the client sent without waiting; false when it closed or failed.
    static bool ReadFrom(Connection& connection);
    // Answers every whole request received; false when the client must go.
    bool ServeReceived(Connection& connection, _modbus* context, _modbus_mapping_t* mapping,
                       std::chrono::steady_clock::time_point now);

    std::string listen_address_;
    std::uint16_t port_;
    Hooks hooks_;
    std::chrono::milliseconds indication_timeout_;
    std::atomic<bool> exit_{false};
    std::atomic<bool> listening_{false};
    std::atomic<bool> started_{false};  // listening_ holds the outcome
    std::atomic<bool> client_flag_{false};
    std::uint64_t acknowledged_runs_ = 0;  // the thread's own
    std::shared_ptr<Entry> current_;       // the thread's own
    std::thread thread_;
};

// The one running worker, or empty; owned by the Modbus control visitor on
// the core module's thread.
extern std::unique_ptr<ModebusBufferMapImp> g_modbus_imp_;

}  // namespace Quorvane
