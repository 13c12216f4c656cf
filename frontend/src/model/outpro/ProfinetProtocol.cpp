#include "model/outpro/ProfinetProtocol.h"

namespace Quorvane::outpro {

ProfinetProtocol::ProfinetProtocol()
    : IProtocol(EProtocolType_Ethernet, EThernetSubType_Profinet, "ProfinetProtocol") {}

void ProfinetProtocol::ReadOwnKeys(const Json::Value& value, command::RecordFieldReader&) {
    ReadMapGroups(value, "map_groups", KindName(), map_groups);
}

void ProfinetProtocol::WriteOwnKeys(Json::Value& value) const {
    WriteMapGroups(map_groups, "map_groups", value);
}

}  // namespace Quorvane::outpro
