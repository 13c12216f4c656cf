#pragma once

#include "model/outpro/IProtocol.h"
#include "model/outpro/MapGroups.h"

#include <cstdint>

namespace Quorvane::outpro {

// Modbus TCP (type 0, sub-type 0): the server's settings and its register map.
class ModbusProtocol : public IProtocol {
public:
    ModbusProtocol();

    bool little_endian = false;
    std::uint32_t server_port = 10051;
    bool enable_cache = false;
    MapGroups<RegisterMapEntity> map_groups;

protected:
    void ReadOwnKeys(const Json::Value& value, command::RecordFieldReader& reader) override;
    void WriteOwnKeys(Json::Value& value) const override;
};

}  // namespace Quorvane::outpro
