#pragma once

#include "model/outpro/IProtocol.h"
#include "model/outpro/MapGroups.h"

#include <cstdint>

namespace Quorvane::outpro {

// EtherNet/IP (type 0, sub-type 7).
class EthernetIpProtocol : public IProtocol {
public:
    EthernetIpProtocol();

    bool enable = false;
    // Read and written as the signed 32-bit number the sensor keeps, so -1
    // goes back as -1.
    std::int32_t byte_order = 0;
    MapGroups<RegisterMapEntity> map_groups;

protected:
    void ReadOwnKeys(const Json::Value& value, command::RecordFieldReader& reader) override;
    void WriteOwnKeys(Json::Value& value) const override;
};

}  // namespace Quorvane::outpro
