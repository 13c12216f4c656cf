#pragma once

#include "model/outpro/AsciiProtocolCommon.h"

#include <cstdint>

namespace Quorvane::outpro {

// The serial ASCII output (type 1, sub-type 1).
class AsciiProtocol : public AsciiProtocolCommon {
public:
    AsciiProtocol();

    // Line rate in baud.
    std::uint32_t rate = 0;

protected:
    void ReadKindKeys(command::RecordFieldReader& reader) override;
    void WriteKindKeys(Json::Value& value) const override;
};

}  // namespace Quorvane::outpro
