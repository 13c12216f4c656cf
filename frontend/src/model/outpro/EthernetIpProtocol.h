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
    // Read as a signed 32-bit number and widened; written as an unsigned
    // 64-bit one, so -1 goes back as 18446744073709551615.
    std::int64_t byte_order = 0;
    MapGroups<RegisterMapEntity> map_groups;

protected:
    void ReadOwnKeys(const Json::Value& value, command::RecordFieldReader& reader) override;
    void WriteOwnKeys(Json::Value& value) const override;
};

}  // namespace Quorvane::outpro
