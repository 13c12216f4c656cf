#include "model/outpro/IProtocol.h"

#include "command/RecordFieldReader.h"

#include <json/value.h>

#include <utility>

namespace Quorvane::outpro {

IProtocol::IProtocol(std::uint8_t type, std::uint8_t subType, std::string kindName)
    : protocol_type(type), protocol_sub_type(subType), kind_name_(std::move(kindName)) {}

bool IProtocol::ConvertToJsonValue(Json::Value& value) const {
    value["protocol_type"] = static_cast<Json::UInt>(protocol_type);
    value["protocol_sub_type"] = static_cast<Json::UInt>(protocol_sub_type);
    value["protocol_enable"] = protocol_enable;
    value["protocol_name"] = protocol_name;
    WriteOwnKeys(value);
    return true;
}

bool IProtocol::ConvertFromJsonValue(const Json::Value& value) {
    // Null holds no keys: every setting reads as absent.
    if (!value.isObject() && !value.isNull()) {
        command::ReportRecordProblem(kind_name_ + ": the protocol is no JSON object; nothing read");
        return false;
    }
    // Every read overwrites each setting: an absent one is 0, false or "".
    command::RecordFieldReader reader(value, kind_name_, command::RecordFieldReader::Absent::ReadsZero);
    reader.LowByte("protocol_type", protocol_type);
    reader.LowByte("protocol_sub_type", protocol_sub_type);
    reader.Bool("protocol_enable", protocol_enable);
    reader.String("protocol_name", protocol_name);
    ReadOwnKeys(value, reader);
    return true;
}

}  // namespace Quorvane::outpro
