#pragma once

#include "CommonLib/protocol/EipAdapter.h"
#include "CommonLib/protocol/PlcControl.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace Quorvane {

// The application side of the EtherNet/IP adapter: the assembly buffers
// (kept across a stop and a restart) and the callbacks the adapter calls on
// its thread or its production thread, always under the adapter's lock.
class EipUtility {
public:
    static constexpr std::uint32_t kInputInstance = outpro::eipprofile::kInputInstance;
    static constexpr std::uint32_t kOutputInstance = outpro::eipprofile::kOutputInstance;
    static constexpr std::uint32_t kConfigInstance = outpro::eipprofile::kConfigInstance;
    static constexpr std::uint32_t kInputOnlyHeartbeat = outpro::eipprofile::kInputOnlyHeartbeat;
    static constexpr std::uint32_t kListenOnlyHeartbeat = outpro::eipprofile::kListenOnlyHeartbeat;
    static constexpr std::uint32_t kExplicitInstance = outpro::eipprofile::kExplicitInstance;

    // What the adapter reads of the sensor and asks of the hub; the backend's
    // by default, replaced in tests.
    struct Hooks : outpro::PlcHooks {
        // The oldest queued entry, taken out; empty when none.
        std::function<std::shared_ptr<std::array<std::uint8_t, 420>>()> take_entry;
        static Hooks Backend();
    };

    static void ApplicationInitialization(outpro::EipAdapter& adapter);
    static void CheckIoConnectionEvent(std::uint32_t output, std::uint32_t input,
                                       outpro::EipAdapter::IoEvent event);
    static void AfterAssemblyDataReceived(std::uint32_t instance);
    static void BeforeAssemblyDataSend(std::uint32_t instance);
    static outpro::EipAdapter::Callbacks InitDefaultCfg();
    static void EIPControlPlay(std::uint8_t state);
    static void EIPControlSwitchJob(std::uint8_t job);

    static std::array<std::uint8_t, outpro::eipprofile::kInputSize> measurement_input_data_;
    static std::array<std::uint8_t, outpro::eipprofile::kOutputSize> measurement_output_data_;
    static std::array<std::uint8_t, outpro::eipprofile::kConfigSize> measurement_data097;
    static std::array<std::uint8_t, outpro::eipprofile::kExplicitSize> measurement_data09A;
    // Set while any I/O connection is open (written on the adapter's thread).
    static std::atomic<bool> client_connect_;
    static std::atomic<bool> exit_;
    static Hooks hooks_;
    // Under the adapter's lock: the I/O connections open, and the job a switch
    // was asked for while the scanner's bytes still ask for it (a job no job
    // has is asked for once, not with every packet).
    static int open_connections_;
    static std::optional<std::uint8_t> switch_asked_;
};

// The running adapter with its thread; one per process (g_imp).
class EthernetIpBufferMapImp {
public:
    // Starts the adapter on the endpoints; Running() tells whether it serves.
    explicit EthernetIpBufferMapImp(const outpro::EipAdapter::Endpoints& endpoints = {});
    ~EthernetIpBufferMapImp();
    EthernetIpBufferMapImp(const EthernetIpBufferMapImp&) = delete;
    EthernetIpBufferMapImp& operator=(const EthernetIpBufferMapImp&) = delete;

    bool Running() const { return thread_.joinable(); }
    std::uint16_t TcpPort() const { return adapter_.TcpPort(); }

private:
    void executeEventLoop();

    outpro::EipAdapter adapter_;
    std::thread thread_;
};

extern std::unique_ptr<EthernetIpBufferMapImp> g_imp;

}  // namespace Quorvane
