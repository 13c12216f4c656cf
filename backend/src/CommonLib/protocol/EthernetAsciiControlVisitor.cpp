#include "CommonLib/protocol/EthernetAsciiControlVisitor.h"

#include "CommonLib/protocol/AsciiOutputSwitch.h"
#include "CommonLib/protocol/EthernetAsciiBufferMapImp.h"
#include "CommonLib/protocol/EthernetAsciiProtocol.h"
#include "CommonLib/protocol/ModbusControlVisitor.h"
#include "CommonLib/protocol/ProtocolManager.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/parameter/APPSettingManager.h"

#include <spdlog/spdlog.h>

namespace Quorvane {
namespace {

template <class ModuleT>
ModuleT* Running() {
    using M = utility::Module<ModuleT>;
    return M::IsStartedUp() && !M::IsDestroyed() ? &M::Instance() : nullptr;
}

}  // namespace

void EthernetAsciiControlVisitor::HandOver(std::shared_ptr<std::string> text) {
    if (!text || !g_eascii_imp_ || !g_eascii_imp_->HasClient()) {
        return;
    }
    auto* memory = Running<FrameMemoryManager>();
    if (memory == nullptr || !memory->ethernet_ascii_queue_) {
        return;
    }
    const bool queued = memory->ethernet_ascii_queue_->try_enqueue(std::move(text));
    if (auto* track = Running<TrackStatisManager>()) {
        (queued ? track->ethernet_protocol_output_result_input_queue
                : track->ethernet_protocol_output_result_drop_input_queue)
            .fetch_add(1);
    }
}

void EthernetAsciiControlVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    std::shared_ptr<outpro::EthernetAsciiProtocol> ascii;
    try {
        ascii = std::dynamic_pointer_cast<outpro::EthernetAsciiProtocol>(
            outpro::ProtocolManager::Instance().GetProtocol(outpro::EProtocolType_Ethernet,
                                                            outpro::EThernetSubType_EthernetAscii));
    } catch (const std::exception& error) {
        spdlog::error("Ethernet ASCII settings not applied: the current job has no output protocols ({})",
                      error.what());
    }
    const auto port = static_cast<std::uint16_t>(control_port);
    if (ascii) {
        ascii->SetSettings(settings);
        ascii->health_port = health_port;
        ascii->data_port = data_port;
        ascii->control_port = control_port;
        if (auto* app = Running<APPSettingManager>()) {
            const auto lock = app->Lock();
            app->protocol_ascii_server_port_ = control_port;
        }
    }
    // Installed into the current job's object: after a job switch the old
    // job's object answers and sends nothing.
    const bool on = SwitchAsciiOutput(
        ascii.get(), enable, g_eascii_imp_,
        [port] { return std::make_unique<EthernetAsciiBufferMapImp>(port); },
        [port](const EthernetAsciiBufferMapImp& server) { return server.ConfiguredPort() == port; },
        [](EthernetAsciiBufferMapImp& server) { return server.WaitListening(); },
        &EthernetAsciiControlVisitor::HandOver);
    if (!on) {
        if (auto* memory = Running<FrameMemoryManager>()) {
            memory->ClearEthernetCacheBuffer();
        }
    }
    ProtocolUtility::NotifyVisitorDone(notify_config_finished, notify_all_stopped);
}

void StopEthernetAsciiWorker() {
    g_eascii_imp_.reset();
}

}  // namespace Quorvane
