#include "CommonLib/protocol/SerialPortAsciiControlVisitor.h"

#include "CommonLib/protocol/AsciiOutputSwitch.h"
#include "CommonLib/protocol/ProtocolManager.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "CommonLib/protocol/SerialPortAsciiBufferMapImp.h"
#include "CommonLib/protocol/SerialPortAsciiProtocol.h"
#include "Quorvane/camera/TrackStatisManager.h"

#include <spdlog/spdlog.h>

namespace Quorvane {
namespace {

template <class ModuleT>
ModuleT* Running() {
    using M = utility::Module<ModuleT>;
    return M::IsStartedUp() && !M::IsDestroyed() ? &M::Instance() : nullptr;
}

}  // namespace

void SerialPortAsciiControlVisitor::HandOver(std::shared_ptr<std::string> text) {
    if (!g_serial_ascii_imp_) {
        return;
    }
    const bool queued = g_serial_ascii_imp_->Queue(std::move(text));
    if (auto* track = Running<TrackStatisManager>()) {
        (queued ? track->serialport_output_result_input_queue
                : track->serialport_output_result_drop_input_queue)
            .fetch_add(1);
    }
}

void SerialPortAsciiControlVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    std::shared_ptr<outpro::SerialPortAsciiProtocol> serial;
    try {
        serial = std::dynamic_pointer_cast<outpro::SerialPortAsciiProtocol>(
            outpro::ProtocolManager::Instance().GetProtocol(outpro::EProtocolType_SerialPort,
                                                            outpro::EThernetSubType_SerialPortAscii));
    } catch (const std::exception& error) {
        spdlog::error("Serial ASCII settings not applied: the current job has no output protocols ({})",
                      error.what());
    }
    if (serial) {
        serial->SetSettings(settings);
    }
    const std::uint32_t baud = settings.operate_or_rate;
    SwitchAsciiOutput(
        serial.get(), enable, g_serial_ascii_imp_,
        [baud] { return std::make_unique<SerialPortAsciiBufferMapImp>(baud); },
        [baud](const SerialPortAsciiBufferMapImp& worker) { return worker.Baud() == baud; },
        [](SerialPortAsciiBufferMapImp& worker) { return worker.WaitOpened(); },
        &SerialPortAsciiControlVisitor::HandOver);
    ProtocolUtility::NotifyVisitorDone(notify_config_finished, notify_all_stopped);
}

void StopSerialPortAsciiWorker() {
    g_serial_ascii_imp_.reset();
}

}  // namespace Quorvane
