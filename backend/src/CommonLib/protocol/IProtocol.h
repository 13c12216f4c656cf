#pragma once

#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <string>

namespace Quorvane::outpro {

// The kind of channel a protocol leaves the sensor by.
enum EProtocolType : std::uint8_t {
    EProtocolType_Ethernet = 0,
    EProtocolType_SerialPort = 1,
    EProtocolType_Digital = 2,
    EProtocolType_Analog = 3,
};

// The protocol inside a set; numbered across all types.
enum EThernetSubType : std::uint8_t {
    EThernetSubType_Modbus = 0,
    EThernetSubType_SerialPortAscii = 1,
    EThernetSubType_EthernetAscii = 2,
    EThernetSubType_Digital3 = 3,
    EThernetSubType_Digital4 = 4,
    EThernetSubType_Analog = 5,
    EThernetSubType_Profinet = 6,
    EThernetSubType_EthernetIp = 7,
};

// The kind of a group in a protocol's maps.
enum EMapGroupType : std::uint8_t {
    EMapGroupType_Control = 0,
    EMapGroupType_State = 1,
    EMapGroupType_MeasureResult = 2,
    EMapGroupType_MeasureValue = 3,
    EMapGroupType_MeasureDecision = 4,
    EMapGroupType_Stamp = 5,
};

// One way measurement results leave the sensor. It holds the settings stored
// with the project, builds its maps from the current job and collects each
// processed frame's results for the worker that installed its callbacks; it
// owns no socket, line or thread itself.
class IProtocol : public utility::IJsonConvertible {
public:
    IProtocol(EProtocolType type, EThernetSubType subType)
        : protocol_type(type), protocol_sub_type(subType) {}
    ~IProtocol() override = default;

    // The four base keys; subclasses write theirs after them.
    bool ConvertToJsonValue(Json::Value& value) const override;
    // Missing keys read as 0, false or empty.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    // Rebuilds the maps from the current job; only through the manager.
    virtual void UpdateProtocol() = 0;
    // Hands the current frame's results to the worker; only through the
    // manager, only while enabled.
    virtual void CollectResult() const = 0;

    EProtocolType protocol_type;
    EThernetSubType protocol_sub_type;
    bool protocol_enable = false;
    std::string protocol_name = "sensor-3d";
};

}  // namespace Quorvane::outpro
