#include "model/outpro/EthernetIpProtocol.h"

#include "command/RecordFieldReader.h"

#include <json/value.h>

namespace Quorvane::outpro {

EthernetIpProtocol::EthernetIpProtocol()
    : IProtocol(EProtocolType_Ethernet, EThernetSubType_EthernetIp, "EthernetIpProtocol") {}

void EthernetIpProtocol::ReadOwnKeys(const Json::Value& value, command::RecordFieldReader& reader) {
    reader.Bool("enable", enable);
    // Read as a signed 32-bit number and widened; written back as unsigned 64 bits.
    std::int32_t byteOrder = static_cast<std::int32_t>(byte_order);
    reader.Signed("byte_order", byteOrder);
    byte_order = byteOrder;
    ReadMapGroups(value, "map_groups", KindName(), map_groups);
}

void EthernetIpProtocol::WriteOwnKeys(Json::Value& value) const {
    value["enable"] = enable;
    value["byte_order"] = static_cast<Json::UInt64>(byte_order);
    WriteMapGroups(map_groups, "map_groups", value);
}

}  // namespace Quorvane::outpro
