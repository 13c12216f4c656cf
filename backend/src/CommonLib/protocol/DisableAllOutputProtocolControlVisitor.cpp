/*
 * Switches off the enabled protocols of one exclusive family and arranges the all-stopped
 * notification. PreUpdate picks them from the fixed pair list, builds a switch-off visitor for
 * each from last to first and posts the visitors in list order. The last one posted carries the
 * notification; when there is nothing to post, or building fails, it is sent directly. The work is
 * done in the core module and the visitor goes to no other.
 */
#include "CommonLib/protocol/DisableAllOutputProtocolControlVisitor.h"

#include "CommonLib/protocol/EthernetAsciiControlVisitor.h"
#include "CommonLib/protocol/EthernetAsciiProtocol.h"
#include "CommonLib/protocol/EthernetIpControlVisitor.h"
#include "CommonLib/protocol/ModbusControlVisitor.h"
#include "CommonLib/protocol/ProfinetControlVisitor.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "CommonLib/protocol/ProtocolVisitorSupport.h"
#include "CommonLib/protocol/SerialPortAsciiControlVisitor.h"
#include "CommonLib/protocol/SerialPortAsciiProtocol.h"

#include <spdlog/spdlog.h>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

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

// Sends all stopped without config finished, for the paths on which no posted visitor will report
// it.
void NotifyAllStopped() {
    bool allStopped = true;
    ProtocolUtility::NotifyVisitorDone(false, allStopped);
}

// The visitor re-applying the protocol's settings with the output off; it
// runs in the core module at once, so the switch-offs end in posting order.
template <class Visitor>
std::shared_ptr<Visitor> SwitchingOff(std::shared_ptr<Visitor> visitor) {
    // Both notifications start switched off; SwitchOffVisitor turns all stopped on again for the
    // one visitor that has to send it.
    visitor->enable = false;
    visitor->notify_config_finished = false;
    visitor->notify_all_stopped = false;
    visitor->GetInitVekModule() = EModuleTyp_Core;
    return visitor;
}

// The visitor that switches the running protocol off, changing nothing but
// its enable state; empty for a protocol of no known class.
std::shared_ptr<IModuleVisitor> SwitchOffVisitor(const outpro::IProtocol& protocol, bool& allStopped) {
    // Gives the flag to the visitor and clears the caller's copy. It is generic because each
    // branch below passes a different visitor class.
    auto last = [&allStopped](auto visitor) -> std::shared_ptr<IModuleVisitor> {
        visitor->notify_all_stopped = allStopped;
        allStopped = false;
        return visitor;
    };
    if (const auto* modbus = dynamic_cast<const outpro::ModbusProtocol*>(&protocol)) {
        auto visitor = SwitchingOff(std::make_shared<ModbusControlVisitor>());
        // The running settings are copied over, as a visitor left at its defaults would replace
        // the port and the data format while switching off.
        visitor->server_port = static_cast<std::int32_t>(modbus->server_port);
        visitor->little_endian = modbus->little_endian;
        visitor->enable_cache = modbus->enable_cache;
        return last(visitor);
    }
    if (const auto* ascii = dynamic_cast<const outpro::EthernetAsciiProtocol*>(&protocol)) {
        return last(SwitchingOff(EthernetAsciiControlVisitor::FromProtocol(*ascii, false)));
    }
    if (const auto* serial = dynamic_cast<const outpro::SerialPortAsciiProtocol*>(&protocol)) {
        return last(SwitchingOff(SerialPortAsciiControlVisitor::FromProtocol(*serial, false)));
    }
    if (const auto* eip = dynamic_cast<const outpro::EthernetIpProtocol*>(&protocol)) {
        return last(SwitchingOff(EthernetIpControlVisitor::FromProtocol(*eip)));
    }
    // Recognised by its sub type, not by a class, and none of its settings are carried over.
    if (protocol.protocol_sub_type == outpro::EThernetSubType_Profinet) {
        return last(SwitchingOff(std::make_shared<ProfinetControlVisitor>()));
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
        // A request for the state the protocol already has stops nothing, but the requester still
        // gets its notification.
        if (!requester || requester->protocol_enable == enable) {
            NotifyAllStopped();
            return;
        }
        std::vector<std::shared_ptr<const outpro::IProtocol>> running;
        for (const auto& [type, subType] : kExclusivePairs) {
            const auto protocol = manager.GetProtocol(type, subType);
            // When an output is being switched on, the requester is itself still disabled, so this
            // test leaves it out. The type comparison keeps a serial request from stopping network
            // outputs and the reverse.
            if (protocol && protocol->protocol_enable && type == protocol_type) {
                running.push_back(protocol);
            }
        }
        std::vector<std::shared_ptr<IModuleVisitor>> visitors;
        for (auto at = running.rbegin(); at != running.rend(); ++at) {
            // Built from the last: only the last one posted reports all stopped.
            bool allStopped = visitors.empty();
            auto visitor = SwitchOffVisitor(**at, allStopped);
            if (!visitor) {
                // The list is still empty if this was the last protocol, so the notification
                // passes to the one before it.
                continue;
            }
            if ((*at)->protocol_type == outpro::EProtocolType_Ethernet) {
                if (auto* track = outpro::RunningModule<TrackStatisManager>()) {
                    track->ethernet_protocol_output_result_input_queue.store(0);
                    track->ethernet_protocol_output_result_drop_input_queue.store(0);
                }
            }
            // Inserting at the front restores the list order. With Modbus and PROFINET running,
            // PROFINET is built first and takes the notification, then Modbus goes in front and is
            // posted first.
            visitors.insert(visitors.begin(), std::move(visitor));
        }
        if (visitors.empty()) {
            NotifyAllStopped();
        }
        for (auto& visitor : visitors) {
            ProtocolUtility::PostVisitor(std::move(visitor));
        }
    } catch (const std::exception& error) {
        // The requesting control goes on with its own protocol.
        spdlog::error("switching the other output protocols off: {}", error.what());
        NotifyAllStopped();
    }
}

}  // namespace Quorvane
