#include "model/outpro/ModbusProtocol.h"

#include "command/RecordFieldReader.h"

namespace Quorvane::outpro {

ModbusProtocol::ModbusProtocol()
    : IProtocol(EProtocolType_Ethernet, EThernetSubType_Modbus, "ModbusProtocol") {}

void ModbusProtocol::ReadOwnKeys(const Json::Value& value, command::RecordFieldReader& reader) {
    reader.Bool("little_endian", little_endian);
    reader.Unsigned("server_port", server_port);
    reader.Bool("enable_cache", enable_cache);
    ReadMapGroups(value, "map_groups", KindName(), map_groups);
}

void ModbusProtocol::WriteOwnKeys(Json::Value& value) const {
    value["little_endian"] = little_endian;
    value["server_port"] = server_port;
    value["enable_cache"] = enable_cache;
    WriteMapGroups(map_groups, "map_groups", value);
}

}  // namespace Quorvane::outpro
