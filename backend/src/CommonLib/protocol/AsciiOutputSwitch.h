#pragma once

#include "CommonLib/protocol/AsciiOutputProtocol.h"
#include "CommonLib/protocol/ModbusControlVisitor.h"

#include <memory>
#include <string>

namespace Quorvane {

// Switches an ASCII output's worker with its protocol (core module's thread):
// on, the worker starts (or restarts when `same` says its port or rate
// changed) and must come up (`ready`), then the callbacks go into the
// current job's object; otherwise, or when the worker cannot start, the
// worker stops and the object is disabled without callbacks. True when on.
template <class Worker, class Make, class Same, class Ready>
bool SwitchAsciiOutput(outpro::AsciiOutputProtocol* protocol, bool enable, std::unique_ptr<Worker>& worker,
                       Make make, Same same, Ready ready, void (*handOver)(std::shared_ptr<std::string>)) {
    if (protocol != nullptr && enable) {
        if (worker && !same(*worker)) {
            worker.reset();
        }
        if (!worker) {
            worker = make();
            if (!ready(*worker)) {
                worker.reset();
            }
        }
    }
    if (protocol != nullptr && enable && worker) {
        protocol->protocol_enable = true;
        protocol->frame_key_source = [] { return std::make_shared<FrameKey>(ProtocolFrameKey::Get()); };
        protocol->send_callback = handOver;
        return true;
    }
    worker.reset();
    if (protocol != nullptr) {
        protocol->protocol_enable = false;
        protocol->frame_key_source = nullptr;
        protocol->send_callback = nullptr;
    }
    return false;
}

}  // namespace Quorvane
