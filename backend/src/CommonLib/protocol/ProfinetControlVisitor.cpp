#include "CommonLib/protocol/ProfinetControlVisitor.h"

#include "CommonLib/protocol/ModbusControlVisitor.h"
#include "CommonLib/protocol/ProfinetBufferMapImp.h"
#include "CommonLib/protocol/ProfinetProtocol.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "CommonLib/protocol/ProtocolVisitorSupport.h"
#include "CommonLib/protocol/ReportedFrameKey.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/parameter/APPSettingManager.h"

#include <spdlog/spdlog.h>

#include <charconv>

namespace Quorvane {
namespace {

// The one PROFINET device of the process.
std::unique_ptr<ProfinetBufferMapImp> g_imp;
// The device's subscription to the encoder resolution; 0 when none.
event::EventManager::ResolutionCallbacks::Handle resolution_handle_ = 0;

// The stamp's position follows the resolution the motion calibration
// publishes; the current one is published at once so every subscriber holds it.
void SubscribeResolution() {
    auto* events = outpro::RunningModule<event::EventManager>();
    if (events == nullptr) {
        return;
    }
    if (resolution_handle_ == 0) {
        resolution_handle_ = events->resolution_callbacks.append(
            [](const double& resolution) { ProfinetBufferMapImp::encoder_resolution_.store(resolution); });
    }
    events->resolution_callbacks(outpro::ResolutionInUse());
}

void UnsubscribeResolution() {
    if (resolution_handle_ == 0) {
        return;
    }
    if (auto* events = outpro::RunningModule<event::EventManager>()) {
        events->resolution_callbacks.remove(resolution_handle_);
    }
    resolution_handle_ = 0;
}

}  // namespace

void ProfinetControlVisitor::HandOver(std::shared_ptr<std::array<std::uint8_t, 800>> image) {
    auto* memory = outpro::RunningModule<FrameMemoryManager>();
    if (!image || memory == nullptr || !memory->profinet_measurement_queue_) {
        return;
    }
    auto entry = std::make_shared<FrameMemoryManager::ProfinetRecord>(*image, ProtocolFrameKey::Get());
    outpro::CountHandOver(memory->profinet_measurement_queue_->try_enqueue(std::move(entry)),
                          &TrackStatisManager::ethernet_protocol_output_result_input_queue,
                          &TrackStatisManager::ethernet_protocol_output_result_drop_input_queue);
}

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
    if (!pnet) {
        // Nothing to switch, and nothing reported: the waiting control
        // answers with its time-out rather than with a success.
        return;
    }
    if (enable && !g_imp) {
        g_imp = std::make_unique<ProfinetBufferMapImp>();
        if (!g_imp->InitProfinet({ip_address, netmask, gateway}, pnet->protocol_name)) {
            g_imp.reset();
        }
    }
    if (enable && g_imp) {
        pnet->protocol_enable = true;
        pnet->image_source = [] { return std::make_shared<outpro::ProfinetProtocol::Image>(); };
        pnet->image_sink = &ProfinetControlVisitor::HandOver;
        SubscribeResolution();
    } else {
        g_imp.reset();
        pnet->protocol_enable = false;
        pnet->image_source = nullptr;
        pnet->image_sink = nullptr;
        if (auto* memory = outpro::RunningModule<FrameMemoryManager>()) {
            memory->ClearEthernetCacheBuffer();
        }
        UnsubscribeResolution();
    }
    ProtocolUtility::NotifyVisitorDone(notify_config_finished, notify_all_stopped);
}

void PnetSetNameVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    if (const auto pnet = outpro::CurrentProtocolAs<outpro::ProfinetProtocol>(
            outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Profinet, "PROFINET station name")) {
        pnet->protocol_name = station_name;
    }
    if (outpro::RunningModule<ActorManagerModule>() != nullptr) {
        ActorManagerModule::Instance().RouteMsg(StateNotifySharePtr(
            std::make_shared<IStateNotify>(CommonNotifyName::pnet_set_name_vistor_vek_finish_notify_)));
    }
}

void StopProfinetWorker() {
    g_imp.reset();
    UnsubscribeResolution();
}

}  // namespace Quorvane
