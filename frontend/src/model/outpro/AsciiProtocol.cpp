#include "model/outpro/AsciiProtocol.h"

#include "command/RecordFieldReader.h"

namespace Quorvane::outpro {

AsciiProtocol::AsciiProtocol()
    : AsciiProtocolCommon(EProtocolType_SerialPort, EThernetSubType_SerialPortAscii, "AsciiProtocol") {}

void AsciiProtocol::ReadKindKeys(command::RecordFieldReader& reader) {
    reader.Unsigned("rate", rate);
}

void AsciiProtocol::WriteKindKeys(Json::Value& value) const {
    value["rate"] = rate;
}

}  // namespace Quorvane::outpro
