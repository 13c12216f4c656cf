#include "CommonLib/protocol/ProtocolManager.h"

#include "CommonLib/protocol/AnalogProtocol.h"
#include "CommonLib/protocol/DigitalProtocol.h"
#include "CommonLib/protocol/EthernetAsciiProtocol.h"
#include "CommonLib/protocol/EthernetIpProtocol.h"
#include "CommonLib/protocol/ModbusProtocol.h"
#include "CommonLib/protocol/ProfinetProtocol.h"
#include "CommonLib/protocol/SerialPortAsciiProtocol.h"

#include <stdexcept>

template class Quorvane::utility::Module<Quorvane::outpro::ProtocolManager>;

namespace Quorvane::outpro {
namespace {

template <class Protocol, class... Args>
void Place(ProtocolManager::ProtocolSet& set, EProtocolType type, EThernetSubType subType, Args&&... args) {
    set[type][subType] = std::make_shared<Protocol>(std::forward<Args>(args)...);
}

std::uint8_t Byte(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return 0;
    }
    const Json::Value& member = object[key];
    if (member.isUInt64()) {
        return static_cast<std::uint8_t>(member.asUInt64() & 0xFF);
    }
    if (member.isInt64()) {
        return static_cast<std::uint8_t>(static_cast<std::uint64_t>(member.asInt64()) & 0xFF);
    }
    return 0;
}

}  // namespace

void ProtocolManager::FillProtoclos(ProtocolSet& set) {
    set[EProtocolType_Ethernet];
    set[EProtocolType_SerialPort];
    set[EProtocolType_Digital];
    Place<ModbusProtocol>(set, EProtocolType_Ethernet, EThernetSubType_Modbus);
    Place<EthernetAsciiProtocol>(set, EProtocolType_Ethernet, EThernetSubType_EthernetAscii);
    Place<SerialPortAsciiProtocol>(set, EProtocolType_SerialPort, EThernetSubType_SerialPortAscii);
    Place<DigitalProtocol>(set, EProtocolType_Digital, EThernetSubType_Digital3, EThernetSubType_Digital3);
    Place<DigitalProtocol>(set, EProtocolType_Digital, EThernetSubType_Digital4, EThernetSubType_Digital4);
    Place<AnalogProtocol>(set, EProtocolType_Analog, EThernetSubType_Analog);
    Place<ProfinetProtocol>(set, EProtocolType_Ethernet, EThernetSubType_Profinet);
    Place<EthernetIpProtocol>(set, EProtocolType_Ethernet, EThernetSubType_EthernetIp);
}

void ProtocolManager::OnShutDown() {
    std::lock_guard<std::mutex> lock(mutex_);
    protocols_.clear();
}

void ProtocolManager::InitProtocols() {
    std::lock_guard<std::mutex> lock(mutex_);
    ProtocolSet& set = protocols_[current_key_];
    set.clear();
    FillProtoclos(set);
}

void ProtocolManager::EnsureProtocols() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (protocols_.count(current_key_) == 0) {
        FillProtoclos(protocols_[current_key_]);
    }
}

const ProtocolManager::ProtocolSet& ProtocolManager::CurrentSet() const {
    const auto found = protocols_.find(current_key_);
    if (found == protocols_.end()) {
        throw std::out_of_range("_Map_base::at");
    }
    return found->second;
}

std::shared_ptr<IProtocol> ProtocolManager::GetProtocol(EProtocolType type, EThernetSubType subType) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const ProtocolSet& set = CurrentSet();
    const auto protocols = set.find(type);
    if (protocols == set.end()) {
        return nullptr;
    }
    const auto protocol = protocols->second.find(subType);
    return protocol == protocols->second.end() ? nullptr : protocol->second;
}

void ProtocolManager::UpdateProtocl() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [type, protocols] : CurrentSet()) {
        for (const auto& [subType, protocol] : protocols) {
            if (protocol) {
                protocol->UpdateProtocol();
            }
        }
    }
}

void ProtocolManager::CollectResult() const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [type, protocols] : CurrentSet()) {
        for (const auto& [subType, protocol] : protocols) {
            if (protocol && protocol->protocol_enable) {
                protocol->CollectResult();
            }
        }
    }
}

bool ProtocolManager::ExportSet(const ProtocolSet& set, Json::Value& array) {
    bool appended = false;
    for (const auto& [type, protocols] : set) {
        Json::Value element(Json::objectValue);
        element["protocol_type"] = static_cast<Json::UInt>(type);
        if (protocols.empty()) {
            if (!appended) {
                return false;
            }
            array.append(std::move(element));
            continue;
        }
        Json::Value& list = element["list"];
        list = Json::Value(Json::arrayValue);
        for (const auto& [subType, protocol] : protocols) {
            Json::Value entry(Json::objectValue);
            entry["protocol_sub_type"] = static_cast<Json::UInt>(subType);
            Json::Value& own = entry["protocol"];
            own = Json::Value(Json::objectValue);
            if (!protocol || !protocol->ConvertToJsonValue(own)) {
                return false;
            }
            list.append(std::move(entry));
        }
        array.append(std::move(element));
        appended = true;
    }
    return appended;
}

bool ProtocolManager::ExportProtoclos(const std::string& key, Json::Value& array) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = protocols_.find(key);
    if (found != protocols_.end()) {
        return ExportSet(found->second, array);
    }
    ProtocolSet defaults;
    FillProtoclos(defaults);
    return ExportSet(defaults, array);
}

bool ProtocolManager::ImportSet(const Json::Value& array, ProtocolSet& set) {
    if (!array.isArray()) {
        return false;
    }
    set.clear();
    FillProtoclos(set);
    bool result = false;
    for (const Json::Value& element : array) {
        const auto type = static_cast<EProtocolType>(Byte(element, "protocol_type"));
        const auto protocols = set.find(type);
        const Json::Value& list = element.isObject() ? element["list"] : Json::Value::null;
        for (const Json::Value& entry : list.isArray() ? list : Json::Value(Json::arrayValue)) {
            const auto subType = static_cast<EThernetSubType>(Byte(entry, "protocol_sub_type"));
            // A pair outside the set is never taken as a protocol.
            if (protocols == set.end()) {
                return false;
            }
            const auto protocol = protocols->second.find(subType);
            if (protocol == protocols->second.end() || !protocol->second || !entry["protocol"].isObject()) {
                return false;
            }
            result = protocol->second->ConvertFromJsonValue(entry["protocol"]);
            if (!result) {
                return false;
            }
        }
        if (!result) {
            return false;
        }
    }
    return result;
}

bool ProtocolManager::ImportProtoclos(const std::string& key, const Json::Value& array) {
    ProtocolSet set;
    if (!ImportSet(array, set)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    protocols_[key] = std::move(set);
    return true;
}

bool ProtocolManager::ConvertToJsonValue(Json::Value& value) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [key, set] : protocols_) {
        Json::Value element(Json::objectValue);
        element["run_time_guid"] = key;
        Json::Value& exported = element["protoclos"];
        exported = Json::Value(Json::arrayValue);
        if (!ExportSet(set, exported)) {
            return false;
        }
        value.append(std::move(element));
    }
    return true;
}

bool ProtocolManager::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isArray()) {
        return false;
    }
    std::unordered_map<std::string, ProtocolSet> read;
    for (const Json::Value& element : value) {
        if (!element.isObject() || !element["run_time_guid"].isString() || !element.isMember("protoclos") ||
            !ImportSet(element["protoclos"], read[element["run_time_guid"].asString()])) {
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    protocols_ = std::move(read);
    return true;
}

void ProtocolManager::UnitProtocols() {
    std::lock_guard<std::mutex> lock(mutex_);
    protocols_.erase(current_key_);
}

void ProtocolManager::RemoveProtocols(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    protocols_.erase(key);
}

bool ProtocolManager::HasProtocols(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return protocols_.count(key) != 0;
}

void ProtocolManager::SetCurrentKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    current_key_ = key;
}

std::string ProtocolManager::GetCurrentKey() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return current_key_;
}

}  // namespace Quorvane::outpro
