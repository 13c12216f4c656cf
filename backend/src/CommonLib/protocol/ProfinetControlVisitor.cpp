#include "CommonLib/protocol/ProfinetControlVisitor.h"

#include "CommonLib/protocol/ProfinetProtocol.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "CommonLib/protocol/ProtocolVisitorSupport.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/parameter/APPSettingManager.h"

#include <spdlog/spdlog.h>

#include <charconv>

namespace Quorvane {

EModuleTyp ProfinetControlVisitor::GetNexVekModule() {
    return cur_module_ == EModuleTyp_Logic ? EModuleTyp_Core : EModuleTyp_None;
}

bool ProfinetControlVisitor::ParseAddress(const std::string& text, std::array<std::uint8_t, 4>& octets) {
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (std::size_t i = 0; i < octets.size(); ++i) {
        unsigned value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || next == at || next - at > 3 || value > 255) {
            return false;
        }
        octets[i] = static_cast<std::uint8_t>(value);
        at = next;
        if (i + 1 < octets.size()) {
            if (at == end || *at != '.') {
                return false;
            }
            ++at;
        }
    }
    return at == end;
}

void ProfinetControlVisitor::PreUpdate() {
    if (cur_module_ == EModuleTyp_Logic) {
        if (auto* settings = outpro::RunningModule<APPSettingManager>()) {
            const auto lock = settings->Lock();
            ip_address = settings->interface_address_;
            netmask = settings->interface_mask_;
            gateway = settings->interface_gateway_;
        }
        return;
    }
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    const auto pnet = outpro::CurrentProtocolAs<outpro::ProfinetProtocol>(
        outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Profinet, "PROFINET");
    bool started = false;
    if (pnet && enable) {
        std::array<std::uint8_t, 4> octets{};
        if (!ParseAddress(ip_address, octets) || !ParseAddress(netmask, octets) || !ParseAddress(gateway, octets)) {
            spdlog::error("PROFINET not started: address \"{}\", netmask \"{}\" or gateway \"{}\" is not four "
                          "numbers 0-255",
                          ip_address, netmask, gateway);
        } else {
            spdlog::error("PROFINET not started: this build has no PROFINET device stack");
        }
    }
    if (pnet) {
        pnet->protocol_enable = started;
        pnet->image_source = nullptr;
        pnet->image_sink = nullptr;
    }
    if (!started) {
        if (auto* memory = outpro::RunningModule<FrameMemoryManager>()) {
            memory->ClearEthernetCacheBuffer();
        }
    }
    ProtocolUtility::NotifyVisitorDone(notify_config_finished, notify_all_stopped);
}

}  // namespace Quorvane
