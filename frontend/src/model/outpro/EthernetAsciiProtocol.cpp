#include "model/outpro/EthernetAsciiProtocol.h"

#include "command/RecordFieldReader.h"

namespace Quorvane::outpro {

EthernetAsciiProtocol::EthernetAsciiProtocol()
    : AsciiProtocolCommon(EProtocolType_Ethernet, EThernetSubType_EthernetAscii, "EthernetAsciiProtocol") {}

void EthernetAsciiProtocol::ReadKindKeys(command::RecordFieldReader& reader) {
    reader.Unsigned("operate", operate);
    reader.Unsigned("control_port", control_port);
    reader.Unsigned("data_port", data_port);
    reader.Unsigned("health_port", health_port);
}

void EthernetAsciiProtocol::WriteKindKeys(Json::Value& value) const {
    value["operate"] = operate;
    value["control_port"] = control_port;
    value["data_port"] = data_port;
    value["health_port"] = health_port;
}

}  // namespace Quorvane::outpro
