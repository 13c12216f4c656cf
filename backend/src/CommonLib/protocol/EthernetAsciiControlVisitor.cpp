#include "CommonLib/protocol/EthernetAsciiControlVisitor.h"

#include "CommonLib/protocol/EthernetAsciiBufferMapImp.h"
#include "CommonLib/protocol/EthernetAsciiProtocol.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/parameter/APPSettingManager.h"

namespace Quorvane {

std::shared_ptr<EthernetAsciiControlVisitor> EthernetAsciiControlVisitor::FromProtocol(
    const outpro::EthernetAsciiProtocol& protocol, bool enable) {
    auto visitor = std::make_shared<EthernetAsciiControlVisitor>();
    visitor->enable = enable;
    visitor->settings = protocol.GetSettings();
    visitor->health_port = protocol.health_port;
    visitor->data_port = protocol.data_port;
    visitor->control_port = protocol.control_port;
    return visitor;
}

void EthernetAsciiControlVisitor::HandOver(std::shared_ptr<std::string> text) {
    if (!text || !g_eascii_imp_ || !g_eascii_imp_->HasClient()) {
        return;
    }
    auto* memory = outpro::RunningModule<FrameMemoryManager>();
    if (memory == nullptr || !memory->ethernet_ascii_queue_) {
        return;
    }
    outpro::CountHandOver(memory->ethernet_ascii_queue_->try_enqueue(std::move(text)),
                          &TrackStatisManager::ethernet_protocol_output_result_input_queue,
                          &TrackStatisManager::ethernet_protocol_output_result_drop_input_queue);
}

void EthernetAsciiControlVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    const auto port = static_cast<std::uint16_t>(control_port);
    // Installed into the current job's object: after a job switch the old
    // job's object answers and sends nothing.
    const bool on = Apply<outpro::EthernetAsciiProtocol>(
        outpro::EProtocolType_Ethernet, outpro::EThernetSubType_EthernetAscii, "Ethernet ASCII",
        g_eascii_imp_,
        [this](outpro::EthernetAsciiProtocol& ascii) {
            ascii.health_port = health_port;
            ascii.data_port = data_port;
            ascii.control_port = control_port;
            if (auto* app = outpro::RunningModule<APPSettingManager>()) {
                const auto lock = app->Lock();
                app->protocol_ascii_server_port_ = control_port;
            }
        },
        [port] { return std::make_unique<EthernetAsciiBufferMapImp>(port); },
        [](EthernetAsciiBufferMapImp& server) { return server.WaitListening(); },
        &EthernetAsciiControlVisitor::HandOver);
    if (!on) {
        if (auto* memory = outpro::RunningModule<FrameMemoryManager>()) {
            memory->ClearEthernetCacheBuffer();
        }
    }
    Finish();
}

void StopEthernetAsciiWorker() {
    g_eascii_imp_.reset();
}

}  // namespace Quorvane
