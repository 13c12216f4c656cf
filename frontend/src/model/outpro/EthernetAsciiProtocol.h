#pragma once

#include "model/outpro/AsciiProtocolCommon.h"

#include <cstdint>

namespace Quorvane::outpro {

// The Ethernet ASCII output (type 0, sub-type 2).
class EthernetAsciiProtocol : public AsciiProtocolCommon {
public:
    EthernetAsciiProtocol();

    std::uint32_t operate = 0;
    std::uint32_t control_port = 0;
    std::uint32_t data_port = 0;
    std::uint32_t health_port = 0;

protected:
    void ReadKindKeys(command::RecordFieldReader& reader) override;
    void WriteKindKeys(Json::Value& value) const override;
};

}  // namespace Quorvane::outpro
