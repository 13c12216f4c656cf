// Frames and datagrams a PROFINET device takes from its link: the first
// byte picks a raw Ethernet frame (DCP, cyclic real-time, alarm) or an RPC
// datagram (connect, records, control, release, a controller's answer),
// handled by the device layer with the application's callbacks plugged.
// State carries over between inputs, so a relation set up by one input is
// there for the next.

#include "CommonLib/protocol/PnetStack.h"
#include "CommonLib/protocol/ProfinetUtility.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Quorvane::outpro::PnetEndpoint;
using Quorvane::outpro::PnetFrameLink;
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
    void SendDatagram(const PnetEndpoint&, const std::vector<std::uint8_t>& datagram) override {
        if (datagram.size() < 80 || datagram.size() > 65507) {
            std::abort();
        }
    }
    bool ReceiveDatagram(std::vector<std::uint8_t>&, PnetEndpoint&) override { return false; }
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    auto& app = App();
    if (data[0] < 0x80) {
        app.net->HandleFrame(data + 1, size - 1);
    } else {
        app.net->HandleDatagram(data + 1, size - 1, {0x0A000002, 34964});
    }
    // What the worker does next: answer application ready, send its cycle.
    if (app.main_arep != ProfinetUtility::kNoArep) {
        app.net->ApplicationReady(app.main_arep);
        app.net->HandlePeriodic();
    }
    return 0;
}
