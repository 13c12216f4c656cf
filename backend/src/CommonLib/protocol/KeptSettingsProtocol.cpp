#include "CommonLib/protocol/KeptSettingsProtocol.h"

namespace Quorvane::outpro {
namespace {

const char* const kBaseKeys[] = {"protocol_type", "protocol_sub_type", "protocol_enable", "protocol_name"};

}  // namespace

bool KeptSettingsProtocol::ConvertToJsonValue(Json::Value& value) const {
    if (!IProtocol::ConvertToJsonValue(value)) {
        return false;
    }
    for (const auto& key : kept_.getMemberNames()) {
        value[key] = kept_[key];
    }
    return true;
}

bool KeptSettingsProtocol::ConvertFromJsonValue(const Json::Value& value) {
    if (!IProtocol::ConvertFromJsonValue(value)) {
        return false;
    }
    kept_ = Json::Value(Json::objectValue);
    if (value.isObject()) {
        for (const auto& key : value.getMemberNames()) {
            bool base = false;
            for (const char* name : kBaseKeys) {
                base = base || key == name;
            }
            if (!base) {
                kept_[key] = value[key];
            }
        }
    }
    return true;
}

}  // namespace Quorvane::outpro
