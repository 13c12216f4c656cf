#pragma once

// The desktop program's mirror of one output protocol of the sensor: the
// four settings every kind has, read from and written to the protocol's own
// JSON object (the "protocol" member of a protocol-list entry). Each kind
// adds its keys through ReadOwnKeys and WriteOwnKeys. GUI thread only.

#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <string>

namespace Quorvane::command {
class RecordFieldReader;
}

namespace Quorvane::outpro {

// Protocol types and sub-types as the sensor numbers them.
enum EProtocolType : std::uint8_t {
    EProtocolType_Ethernet = 0,
    EProtocolType_SerialPort = 1,
    EProtocolType_Digital = 2,
    EProtocolType_Analog = 3,
};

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

class IProtocol : public utility::IJsonConvertible {
public:
    ~IProtocol() override = default;

    // The common keys, then the kind's; true.
    bool ConvertToJsonValue(Json::Value& value) const override;
    // False, nothing changed, for a value that is no object. Otherwise every
    // member present is read into its field, a refused one (another JSON
    // type, a number outside its field) keeping the field's value with a log
    // line; collections are replaced whole. True.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    // The kind's class name, for log lines.
    const std::string& KindName() const { return kind_name_; }

    std::uint8_t protocol_type;
    std::uint8_t protocol_sub_type;
    bool protocol_enable = false;
    std::string protocol_name = "Dravel-tarnel";

protected:
    IProtocol(std::uint8_t type, std::uint8_t subType, std::string kindName);

    virtual void ReadOwnKeys(const Json::Value& value, command::RecordFieldReader& reader) = 0;
    virtual void WriteOwnKeys(Json::Value& value) const = 0;

private:
    std::string kind_name_;
};

}  // namespace Quorvane::outpro
