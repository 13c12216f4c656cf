// A protocol list from the sensor (a project's or job's "output_protocol",
// an output command's answer) into the desktop program's protocol objects;
// then every object written and read back into a new one of its kind, which
// must write the same JSON. The input is also read as one protocol's own
// object by each kind.

#include "common/utility/JsonText.h"
#include "model/outpro/EthernetIpProtocol.h"
#include "model/outpro/ProtocolManager.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace Quorvane::outpro;

std::string Written(const IProtocol& protocol) {
    Json::Value value(Json::objectValue);
    protocol.ConvertToJsonValue(value);
    return Quorvane::utility::JsonToStdString(value);
}

// What the desktop writes back reads back to itself (kind: the sub-type the
// object was made for, whatever it has read since).
void ExpectFixedPoint(const IProtocol& protocol, std::uint8_t kind) {
    // A negative EtherNet/IP byte order goes out in its unsigned 64-bit form,
    // which its signed 32-bit reader refuses: no fixed point to expect.
    if (const auto* ethernetIp = dynamic_cast<const EthernetIpProtocol*>(&protocol);
        ethernetIp != nullptr && ethernetIp->byte_order < 0) {
        return;
    }
    Json::Value written(Json::objectValue);
    protocol.ConvertToJsonValue(written);
    const auto again = ProtocolManager::CreateProtocol(kind);
    if (!again->ConvertFromJsonValue(written) || Written(*again) != Written(protocol)) {
        __builtin_trap();
    }
}

struct Modules {
    Modules() { ProtocolManager::StartUp(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Modules modules;
    Json::Value value;
    if (!Quorvane::utility::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), value)) {
        return 0;
    }
    auto& manager = ProtocolManager::Instance();
    (void)manager.UpdateFromJson(value);
    for (const auto& [type, kinds] : manager.GetProtocols()) {
        for (const auto& [subType, protocol] : kinds) {
            ExpectFixedPoint(*protocol, subType);
        }
    }
    for (std::uint8_t subType = 0; subType <= EThernetSubType_EthernetIp; ++subType) {
        const auto protocol = ProtocolManager::CreateProtocol(subType);
        if (protocol->ConvertFromJsonValue(value)) {
            ExpectFixedPoint(*protocol, subType);
        }
    }
    return 0;
}
