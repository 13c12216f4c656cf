#include "CommonLib/protocol/ProtocolManager.h"

namespace Quorvane::outpro {

bool ProtocolManager::ConvertToJsonValue(Json::Value& value) const {
    value = Json::Value(Json::arrayValue);
    for (const auto& [key, set] : protocols_) {
        Json::Value element(Json::objectValue);
        element["run_time_guid"] = key;
        element["protoclos"] = set;
        value.append(std::move(element));
    }
    return true;
}

bool ProtocolManager::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isArray()) {
        return false;
    }
    for (const auto& element : value) {
        if (!element.isObject() || !element["run_time_guid"].isString() || !element["protoclos"].isArray()) {
            return false;
        }
    }
    protocols_.clear();
    for (const auto& element : value) {
        protocols_[element["run_time_guid"].asString()] = element["protoclos"];
    }
    return true;
}

bool ProtocolManager::ExportProtoclos(const std::string& key, Json::Value& array) const {
    const auto found = protocols_.find(key);
    if (found == protocols_.end()) {
        return true;
    }
    for (const auto& protocol : found->second) {
        array.append(protocol);
    }
    return true;
}

bool ProtocolManager::ImportProtoclos(const std::string& key, const Json::Value& array) {
    if (!array.isArray()) {
        return false;
    }
    protocols_[key] = array;
    return true;
}

}  // namespace Quorvane::outpro
