// Frames and controller events a PROFINET device takes from its link: the
// first byte picks a raw Ethernet frame (DCP, cyclic real-time) or an event
// built from the bytes (connection with expected submodules, records,
// alarm, abort), handled by the device layer with the application's
// callbacks plugged. State carries over between inputs.

#include "CommonLib/protocol/PnetStack.h"
#include "CommonLib/protocol/ProfinetUtility.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

namespace {

using Quorvane::outpro::PnetFrameLink;
using Quorvane::outpro::PnetLinkEvent;
using Quorvane::outpro::ProfinetUtility;

class SinkLink : public PnetFrameLink {
public:
    std::array<std::uint8_t, 6> Mac() const override { return {2, 0, 0, 0, 0, 1}; }
    void SendFrame(const std::vector<std::uint8_t>& frame) override {
        if (frame.size() < 16 || frame.size() > 1518) {
            std::abort();
        }
    }
    bool ReceiveFrame(std::vector<std::uint8_t>&) override { return false; }
    bool PollEvent(PnetLinkEvent&) override { return false; }
    void RecordReadAnswer(std::uint32_t, std::uint32_t, std::uint32_t status,
                          const std::vector<std::uint8_t>& data) override {
        if (status != 0 && !data.empty()) {
            std::abort();
        }
    }
    void RecordWriteAnswer(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void ApplicationReady(std::uint32_t) override {}
    void AlarmAck(std::uint32_t, const std::array<std::uint32_t, 4>&) override {}
    void Aborted(std::uint32_t) override {}
};

ProfinetUtility::app_data_t& App() {
    static ProfinetUtility::pnet_cfg cfg = [] {
        ProfinetUtility::pnet_cfg made;
        ProfinetUtility::app_pnet_cfg_init_default(made);
        made.station_name = "fuzz";
        return made;
    }();
    static ProfinetUtility::app_data_t* app = [] {
        auto* made = ProfinetUtility::app_init(cfg, std::make_shared<SinkLink>());
        ProfinetUtility::app_plug_dap(*made, 4);
        return made;
    }();
    return *app;
}

std::uint16_t Read16(const std::uint8_t* data, std::size_t size, std::size_t at) {
    return at + 1 < size ? static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    auto& app = App();
    if (data[0] < 0x80) {
        app.net->HandleFrame(data + 1, size - 1);
    } else {
        PnetLinkEvent event;
        event.kind = static_cast<PnetLinkEvent::Kind>(data[0] % 7);
        event.arep = data[0] & 0x07;
        event.output_frame_id = 0x8001;
        event.input_frame_id = 0x8002;
        for (std::size_t at = 1; at + 8 <= size && event.expected.size() < 16; at += 8) {
            event.expected.push_back({Read16(data, size, at), Read16(data, size, at + 2),
                                      Read16(data, size, at + 4), Read16(data, size, at + 6)});
        }
        event.slot = Read16(data, size, 1);
        event.subslot = Read16(data, size, 3);
        event.length = Read16(data, size, 5);
        event.data.assign(data + 1, data + size);
        app.net->HandleEvent(event);
        // What the worker does next on such events.
        if (app.main_arep != ProfinetUtility::kNoArep) {
            app.net->HandlePeriodic();
        }
    }
    return 0;
}
