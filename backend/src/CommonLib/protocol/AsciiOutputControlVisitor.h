#pragma once

#include "CommonLib/protocol/AsciiOutputProtocol.h"
#include "CommonLib/protocol/ModbusControlVisitor.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "CommonLib/protocol/ProtocolVisitorSupport.h"
#include "Quorvane/core/IModuleVisitor.h"

#include <memory>
#include <string>

namespace Quorvane {

// What the Ethernet and serial ASCII outputs' control visitors share: the
// settings they carry and the switch of a worker with its protocol in the
// core module.
class AsciiOutputControlVisitor : public IModuleVisitor {
public:
    AsciiOutputControlVisitor() : IModuleVisitor(EModuleTyp_Core) {}

    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

    bool enable = false;
    bool notify_config_finished = true;
    bool notify_all_stopped = false;
    // The protocol's own settings: "enable", and "operate" (Ethernet) or the
    // baud rate (serial) as the second field.
    outpro::AsciiOutputSettings settings;

protected:
    // The current job's protocol of the pair as Protocol with the carried
    // settings applied; then `before` on it (when there is one) and the worker
    // switched with SwitchAsciiOutput. True when the output is on.
    template <class Protocol, class Worker, class Before, class Make, class Ready>
    bool Apply(outpro::EProtocolType type, outpro::EThernetSubType subType, const char* what,
               std::unique_ptr<Worker>& worker, Before before, Make make, Ready ready,
               void (*handOver)(std::shared_ptr<std::string>)) {
        const auto protocol = outpro::CurrentProtocolAs<Protocol>(type, subType, what);
        if (protocol) {
            protocol->SetSettings(settings);
            before(*protocol);
        }
        return SwitchAsciiOutput(protocol.get(), enable, worker, make, ready, handOver);
    }
    // The end of the visitor's work: the notifications it was asked for.
    void Finish() { ProtocolUtility::NotifyVisitorDone(notify_config_finished, notify_all_stopped); }

public:
    // Switches an ASCII output's worker with its protocol (core module's
    // thread): on, a worker that is not running starts and must come up
    // (`ready`), then the callbacks go into the current job's object; a
    // running worker keeps its port or rate until the output is switched off.
    // Otherwise, or when the worker cannot start, the worker stops and the
    // object is disabled without callbacks. True when on.
    template <class Worker, class Make, class Ready>
    static bool SwitchAsciiOutput(outpro::AsciiOutputProtocol* protocol, bool enable,
                                  std::unique_ptr<Worker>& worker, Make make, Ready ready,
                                  void (*handOver)(std::shared_ptr<std::string>)) {
        if (protocol != nullptr && enable) {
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
};

}  // namespace Quorvane
