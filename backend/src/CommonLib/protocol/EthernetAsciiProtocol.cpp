#include "CommonLib/protocol/EthernetAsciiProtocol.h"

#include "CommonLib/protocol/ProtocolJson.h"
#include "CommonLib/protocol/ReportedFrameKey.h"

#include <json/value.h>

namespace Quorvane::outpro {
namespace {

AsciiOutputSettings Defaults() {
    AsciiOutputSettings settings;
    settings.format_strings = {{0, ""},
                               {1, "T%time,E%encoder,%value[id],%decision[id]"},
                               {2, "F%frame,T%time,E%encoder,%value[0],%decision[0]"}};
    return settings;
}

}  // namespace

EthernetAsciiProtocol::EthernetAsciiProtocol()
    : AsciiOutputProtocol(EProtocolType_Ethernet, EThernetSubType_EthernetAscii, Defaults()),
      resolution_source(ResolutionInUse) {}

FrameKey EthernetAsciiProtocol::ReportedKey(const FrameKey& raw) const {
    const double resolution = resolution_source ? resolution_source() : 0.0;
    return FrameKey{std::get<0>(raw), std::get<1>(raw) * 20U, ReportedPosition(std::get<2>(raw), resolution)};
}

void EthernetAsciiProtocol::WriteExtraKeys(Json::Value& value) const {
    value["control_port"] = control_port;
    value["data_port"] = data_port;
    value["health_port"] = health_port;
}

void EthernetAsciiProtocol::ReadExtraKeys(const Json::Value& value) {
    control_port = static_cast<std::uint32_t>(json::ReadUInt(value, "control_port"));
    data_port = static_cast<std::uint32_t>(json::ReadUInt(value, "data_port"));
    health_port = static_cast<std::uint32_t>(json::ReadUInt(value, "health_port"));
}

}  // namespace Quorvane::outpro
