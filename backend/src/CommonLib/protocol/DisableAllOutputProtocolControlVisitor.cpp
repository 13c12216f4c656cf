#include "CommonLib/protocol/DisableAllOutputProtocolControlVisitor.h"

#include "CommonLib/protocol/EthernetAsciiControlVisitor.h"
#include "CommonLib/protocol/EthernetAsciiProtocol.h"
#include "CommonLib/protocol/ModbusControlVisitor.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "CommonLib/protocol/ProtocolVisitorSupport.h"
#include "CommonLib/protocol/SerialPortAsciiControlVisitor.h"
#include "CommonLib/protocol/SerialPortAsciiProtocol.h"

#include <spdlog/spdlog.h>

#include <exception>
#include <memory>
#include <utility>

namespace Quorvane {
namespace {

// The pairs of the two exclusive families, in the set's order.
constexpr std::pair<outpro::EProtocolType, outpro::EThernetSubType> kExclusivePairs[] = {
    {outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Modbus},
    {outpro::EProtocolType_Ethernet, outpro::EThernetSubType_EthernetAscii},
    {outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Profinet},
    {outpro::EProtocolType_Ethernet, outpro::EThernetSubType_EthernetIp},
    {outpro::EProtocolType_SerialPort, outpro::EThernetSubType_SerialPortAscii},
};

void NotifyAllStopped() {
    bool allStopped = true;
    ProtocolUtility::NotifyVisitorDone(false, allStopped);
}

// The visitor re-applying the protocol's settings with the output off,
// reporting all stopped instead of configuration finished.
template <class Visitor>
std::shared_ptr<IModuleVisitor> ReportingStopped(std::shared_ptr<Visitor> visitor) {
    visitor->notify_config_finished = false;
    visitor->notify_all_stopped = true;
    return visitor;
}

// The visitor that switches the running protocol off and then reports all
// stopped; empty for a protocol whose worker this build does not have.
std::shared_ptr<IModuleVisitor> SwitchOffVisitor(const outpro::IProtocol& protocol) {
    if (protocol.protocol_sub_type == outpro::EThernetSubType_Modbus) {
        // Its defaults: the Modbus output goes back to port 10051.
        return ReportingStopped(std::make_shared<ModbusControlVisitor>());
    }
    if (const auto* ascii = dynamic_cast<const outpro::EthernetAsciiProtocol*>(&protocol)) {
        return ReportingStopped(EthernetAsciiControlVisitor::FromProtocol(*ascii, false));
    }
    if (const auto* serial = dynamic_cast<const outpro::SerialPortAsciiProtocol*>(&protocol)) {
        return ReportingStopped(SerialPortAsciiControlVisitor::FromProtocol(*serial, false));
    }
    return nullptr;
}

}  // namespace

void DisableAllOutputProtocolControlVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    try {
        auto& manager = outpro::ProtocolManager::Instance();
        const auto requester = manager.GetProtocol(protocol_type, protocol_sub_type);
        if (!requester || requester->protocol_enable == enable) {
            NotifyAllStopped();
            return;
        }
        bool seen = false;
        for (const auto& [type, subType] : kExclusivePairs) {
            const auto protocol = manager.GetProtocol(type, subType);
            if (!protocol || !protocol->protocol_enable || type != protocol_type) {
                continue;
            }
            auto visitor = SwitchOffVisitor(*protocol);
            if (!visitor) {
                // No worker of it runs in this build: it is only marked off.
                protocol->protocol_enable = false;
                continue;
            }
            if (type == outpro::EProtocolType_Ethernet) {
                if (auto* track = outpro::RunningModule<TrackStatisManager>()) {
                    track->ethernet_protocol_output_result_input_queue.store(0);
                    track->ethernet_protocol_output_result_drop_input_queue.store(0);
                }
            }
            seen = true;
            ProtocolUtility::PostVisitor(std::move(visitor));
        }
        if (!seen) {
            NotifyAllStopped();
        }
    } catch (const std::exception& error) {
        // The requesting control goes on with its own protocol.
        spdlog::error("switching the other output protocols off: {}", error.what());
        NotifyAllStopped();
    }
}

}  // namespace Quorvane
