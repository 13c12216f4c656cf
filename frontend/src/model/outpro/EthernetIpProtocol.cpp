#include "model/outpro/EthernetIpProtocol.h"

#include "command/RecordFieldReader.h"

namespace Quorvane::outpro {

EthernetIpProtocol::EthernetIpProtocol()
    : IProtocol(EProtocolType_Ethernet, EThernetSubType_EthernetIp, "EthernetIpProtocol") {}

void EthernetIpProtocol::ReadOwnKeys(const Json::Value& value, command::RecordFieldReader& reader) {
    reader.Bool("enable", enable);
    reader.Signed("byte_order", byte_order);
    ReadMapGroups(value, "map_groups", KindName(), map_groups);
}

void EthernetIpProtocol::WriteOwnKeys(Json::Value& value) const {
    value["enable"] = enable;
    value["byte_order"] = byte_order;
    WriteMapGroups(map_groups, "map_groups", value);
}

}  // namespace Quorvane::outpro
