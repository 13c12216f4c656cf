#include "CommonLib/protocol/IProtocol.h"

#include "CommonLib/protocol/ProtocolJson.h"

#include <json/value.h>

namespace Quorvane::outpro {

bool IProtocol::ConvertToJsonValue(Json::Value& value) const {
    value["protocol_type"] = static_cast<Json::UInt>(protocol_type);
    value["protocol_sub_type"] = static_cast<Json::UInt>(protocol_sub_type);
    value["protocol_enable"] = protocol_enable;
    value["protocol_name"] = protocol_name;
    return true;
}

bool IProtocol::ConvertFromJsonValue(const Json::Value& value) {
    protocol_type = static_cast<EProtocolType>(json::ReadUInt(value, "protocol_type") & 0xFF);
    protocol_sub_type = static_cast<EThernetSubType>(json::ReadUInt(value, "protocol_sub_type") & 0xFF);
    protocol_enable = json::ReadBool(value, "protocol_enable");
    protocol_name = json::ReadString(value, "protocol_name");
    return true;
}

}  // namespace Quorvane::outpro
