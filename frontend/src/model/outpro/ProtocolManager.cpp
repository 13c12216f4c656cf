#include "model/outpro/ProtocolManager.h"

#include "command/CommandModels.h"
#include "command/RecordFieldReader.h"
#include "model/outpro/AnalogProtocol.h"
#include "model/outpro/AsciiProtocol.h"
#include "model/outpro/DigitalProtocol.h"
#include "model/outpro/EthernetAsciiProtocol.h"
#include "model/outpro/EthernetIpProtocol.h"
#include "model/outpro/ModbusProtocol.h"
#include "model/outpro/ProfinetProtocol.h"

#include <json/value.h>

#include <string>

namespace Quorvane::outpro {
namespace {

using command::ReportRecordProblem;

bool ManagerAlive() {
    return ProtocolManager::IsStartedUp() && !ProtocolManager::IsDestroyed();
}

// The manager as the output commands' GUI steps see it.
class CommandFacingProtocols : public command::IProtocolModels {
public:
    bool UpdateFromJson(const Json::Value& value) override {
        return ManagerAlive() && ProtocolManager::Instance().UpdateFromJson(value);
    }
    // The sensor numbers its two digital lines 3 and 4, the sub-types of their objects.
    bool UpdateDigitalOutput(std::uint8_t channel, const Json::Value& protocol) override {
        return Update(EProtocolType_Digital, channel, protocol);
    }
    bool UpdateAnalogOutput(const Json::Value& protocol) override {
        return Update(EProtocolType_Analog, EThernetSubType_Analog, protocol);
    }

private:
    static bool Update(std::uint8_t type, std::uint8_t subType, const Json::Value& protocol) {
        if (!ManagerAlive()) {
            return false;
        }
        const auto object = ProtocolManager::Instance().GetProtocol(type, subType);
        if (!object) {
            ReportRecordProblem("output protocols: no protocol " + std::to_string(type) + "/" +
                                std::to_string(subType) + " for the output's answer; not applied");
            return false;
        }
        return object->ConvertFromJsonValue(protocol);
    }
};

// An 8-bit key of an entry (absent reads as 0, 258 as 2); false for an entry
// that is no object or whose key is no whole number.
bool ReadKey(const Json::Value& element, const char* key, std::uint8_t& out) {
    return command::ReadKeyLowByte(element, key, out);
}

}  // namespace

std::shared_ptr<IProtocol> ProtocolManager::CreateProtocol(std::uint8_t subType) {
    switch (subType) {
        case EThernetSubType_Modbus:
            return std::make_shared<ModbusProtocol>();
        case EThernetSubType_SerialPortAscii:
            return std::make_shared<AsciiProtocol>();
        case EThernetSubType_EthernetAscii:
            return std::make_shared<EthernetAsciiProtocol>();
        case EThernetSubType_Digital3:
        case EThernetSubType_Digital4:
            return std::make_shared<DigitalProtocol>(subType);
        case EThernetSubType_Analog:
            return std::make_shared<AnalogProtocol>();
        case EThernetSubType_Profinet:
            return std::make_shared<ProfinetProtocol>();
        case EThernetSubType_EthernetIp:
            return std::make_shared<EthernetIpProtocol>();
        default:
            return nullptr;
    }
}

void ProtocolManager::OnStartUp() {
    protocols_[EProtocolType_Ethernet];
    protocols_[EProtocolType_SerialPort];
    protocols_[EProtocolType_Digital];
    const std::pair<EProtocolType, EThernetSubType> pairs[] = {
        {EProtocolType_Ethernet, EThernetSubType_Modbus},        {EProtocolType_Ethernet, EThernetSubType_EthernetAscii},
        {EProtocolType_SerialPort, EThernetSubType_SerialPortAscii}, {EProtocolType_Digital, EThernetSubType_Digital3},
        {EProtocolType_Digital, EThernetSubType_Digital4},       {EProtocolType_Analog, EThernetSubType_Analog},
        {EProtocolType_Ethernet, EThernetSubType_Profinet},      {EProtocolType_Ethernet, EThernetSubType_EthernetIp},
    };
    for (const auto& [type, subType] : pairs) {
        protocols_[type][subType] = CreateProtocol(subType);
    }
    registered_ = std::make_shared<CommandFacingProtocols>();
    command::CommandModels::SetProtocols(registered_);
}

void ProtocolManager::OnShutDown() {
    if (command::CommandModels::Protocols() == registered_) {
        command::CommandModels::SetProtocols(nullptr);
    }
    registered_.reset();
    protocols_.clear();
}

std::shared_ptr<IProtocol> ProtocolManager::GetProtocol(std::uint8_t type, std::uint8_t subType) const {
    const auto kind = protocols_.find(type);
    if (kind == protocols_.end()) {
        return nullptr;
    }
    const auto protocol = kind->second.find(subType);
    return protocol == kind->second.end() ? nullptr : protocol->second;
}

bool ProtocolManager::UpdateFromJson(const Json::Value& value) {
    if (!value.isArray()) {
        ReportRecordProblem("output protocols: the protocol list is no array; nothing applied");
        return false;
    }
    // The first entry that does not read ends the update; the entries before
    // it stay applied.
    for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
        const Json::Value& element = value[i];
        const std::string where = "output protocols [" + std::to_string(i) + "]";
        std::uint8_t type = 0;
        if (!ReadKey(element, "protocol_type", type)) {
            ReportRecordProblem(where + " names no protocol type; the rest is not applied");
            return false;
        }
        if (!element.isMember("list")) {
            continue;
        }
        const Json::Value& list = element["list"];
        if (!list.isArray()) {
            ReportRecordProblem(where + ": \"list\" is no array; the rest is not applied");
            return false;
        }
        for (Json::ArrayIndex k = 0; k < list.size(); ++k) {
            if (!UpdateEntry(type, list[k], where + " list[" + std::to_string(k) + "]")) {
                return false;
            }
        }
    }
    return true;
}

bool ProtocolManager::UpdateEntry(std::uint8_t type, const Json::Value& entry, const std::string& where) {
    std::uint8_t subType = 0;
    if (!ReadKey(entry, "protocol_sub_type", subType)) {
        ReportRecordProblem(where + " names no protocol sub-type; the rest is not applied");
        return false;
    }
    const auto object = GetProtocol(type, subType);
    if (!object) {
        // The table holds no such object: nothing to update.
        ReportRecordProblem(where + ": there is no protocol " + std::to_string(type) + "/" +
                            std::to_string(subType) + "; skipped");
        return true;
    }
    // An entry without its protocol object makes the object read an empty one.
    const Json::Value& protocol =
        entry.isMember("protocol") ? entry["protocol"] : Json::Value::nullSingleton();
    if (!protocol.isObject() && !protocol.isNull()) {
        ReportRecordProblem(where + ": \"protocol\" is no object; the rest is not applied");
        return false;
    }
    return object->ConvertFromJsonValue(protocol);
}

}  // namespace Quorvane::outpro
