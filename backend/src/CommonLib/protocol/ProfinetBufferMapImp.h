#pragma once

#include "CommonLib/protocol/PlcControl.h"
#include "CommonLib/protocol/PnetStack.h"
#include "CommonLib/protocol/ProfinetUtility.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>

namespace Quorvane {

// The running PROFINET device: the stack on its frame link, driven by its
// own thread on a 32 ms timer. Per tick it hands the oldest queued
// measurement entry and the stamp to the controller and acts on the
// controller's 8-byte output; a DCP name change goes to the hub as a request.
class ProfinetBufferMapImp {
public:
    // 800 result bytes and the raw key (frame, time stamp, encoder value).
    using Entry =
        std::tuple<std::array<std::uint8_t, 800>, std::tuple<std::uint64_t, std::uint64_t, std::int64_t>>;
    struct Hooks : outpro::PlcHooks {
        // The oldest queued entry, taken off the queue; empty when none.
        std::function<std::shared_ptr<Entry>()> take_entry;
        std::function<void(const std::string&)> request_station_name;
        static Hooks Backend();
    };
    using LinkFactory = std::function<std::shared_ptr<outpro::PnetFrameLink>()>;

    ProfinetBufferMapImp();
    ~ProfinetBufferMapImp();
    ProfinetBufferMapImp(const ProfinetBufferMapImp&) = delete;
    ProfinetBufferMapImp& operator=(const ProfinetBufferMapImp&) = delete;

    // Starts the device with the address, netmask and gateway texts and the
    // station name; false (no thread, the reason logged) when the address or
    // netmask is not four numbers 0-255, a gateway is given but is not, or
    // the stack does not start. An empty gateway is 0.0.0.0 (none).
    bool InitProfinet(const std::tuple<std::string, std::string, std::string>& network,
                      const std::string& stationName);
    bool Running() const { return stack_thread_.joinable(); }

    static Hooks hooks_;
    // The frame link a new device uses: a raw socket on "eth0" unless replaced.
    static LinkFactory link_factory_;
    // The file of what controllers wrote to I&M1 to I&M3; the data folder's
    // when empty.
    static std::string im_store_path_;
    static std::atomic<double> encoder_resolution_;

private:
    void app_loop_forever();
    void CyclicExchange();
    void Stamp(std::array<std::uint8_t, 45>& stamp) const;
    void ActOnControl(const std::array<std::uint8_t, 8>& control);

    outpro::ProfinetUtility::pnet_cfg cfg_;
    outpro::ProfinetUtility::app_data_t* app_ = nullptr;
    std::atomic<bool> exit_{false};
    std::thread stack_thread_;
    std::thread timer_thread_;
    std::shared_ptr<Entry> current_;
    // The control bytes of the last job switch asked for: a switch the hub
    // refuses (no such job) is not asked again until the controller's bytes
    // change. Stack thread only.
    std::optional<std::array<std::uint8_t, 8>> job_request_bytes_;
};

// The raw-socket link on a network interface; empty when it cannot be opened.
std::shared_ptr<outpro::PnetFrameLink> OpenRawPnetLink(const std::string& interfaceName);

}  // namespace Quorvane
