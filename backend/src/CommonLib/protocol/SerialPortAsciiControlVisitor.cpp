/*
 * Switches the serial ASCII worker on and off for the core module. PreUpdate gives the shared
 * Apply step the means to build a worker and wait for its port, and HandOver as the way from
 * protocol to queue.
 */
#include "CommonLib/protocol/SerialPortAsciiControlVisitor.h"

#include "CommonLib/protocol/SerialPortAsciiBufferMapImp.h"
#include "CommonLib/protocol/SerialPortAsciiProtocol.h"

namespace Quorvane {

std::shared_ptr<SerialPortAsciiControlVisitor> SerialPortAsciiControlVisitor::FromProtocol(
    const outpro::SerialPortAsciiProtocol& protocol, bool enable) {
    auto visitor = std::make_shared<SerialPortAsciiControlVisitor>();
    visitor->enable = enable;
    visitor->settings = protocol.GetSettings();
    return visitor;
}

void SerialPortAsciiControlVisitor::HandOver(std::shared_ptr<std::string> text) {
    // Without a worker the text is dropped and not counted.
    if (!g_serial_ascii_imp_) {
        return;
    }
    // Queue's result selects the counter: input when taken, drop when the queue was full.
    outpro::CountHandOver(g_serial_ascii_imp_->Queue(std::move(text)),
                          &TrackStatisManager::serialport_output_result_input_queue,
                          &TrackStatisManager::serialport_output_result_drop_input_queue);
}

void SerialPortAsciiControlVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    // The rate is copied so that the factory holds a value and no pointer to this visitor.
    const std::uint32_t baud = settings.operate_or_rate;
    Apply<outpro::SerialPortAsciiProtocol>(
        outpro::EProtocolType_SerialPort, outpro::EThernetSubType_SerialPortAscii, "Serial ASCII",
        g_serial_ascii_imp_, [](outpro::SerialPortAsciiProtocol&) {},
        [baud] { return std::make_unique<SerialPortAsciiBufferMapImp>(baud); },
        [](SerialPortAsciiBufferMapImp& worker) { return worker.WaitOpened(); },
        &SerialPortAsciiControlVisitor::HandOver);
    Finish();
}

void StopSerialPortAsciiWorker() {
    // Destroying the worker joins its thread, so this returns only after the port is closed.
    g_serial_ascii_imp_.reset();
}

}  // namespace Quorvane
