#pragma once

#include "model/outpro/IProtocol.h"
#include "model/outpro/MapGroups.h"

#include <cstdint>
#include <map>
#include <string>

namespace Quorvane::outpro {

// What the serial and the Ethernet ASCII outputs share: the result string's
// format, its texts, the send switches, the parameter map and the custom
// patterns. The kinds add their line or port settings.
class AsciiProtocolCommon : public IProtocol {
public:
    bool enable = false;
    std::uint32_t format = 0;
    // Position -> format text; each read replaces it whole.
    std::map<std::uint32_t, std::string> format_string;
    std::string delimiter_string;
    std::string termination_string;
    std::string invalid_value_string;
    ParamEnableSend param_enable_send;
    MapGroups<ParameterMapEntity> map_groups;
    MapGroups<CustomPatterns> custom_groups;

protected:
    using IProtocol::IProtocol;

    void ReadOwnKeys(const Json::Value& value, command::RecordFieldReader& reader) override;
    void WriteOwnKeys(Json::Value& value) const override;
    // "rate" of the serial output; "operate" and the ports of the Ethernet one.
    virtual void ReadKindKeys(command::RecordFieldReader& reader) = 0;
    virtual void WriteKindKeys(Json::Value& value) const = 0;

private:
    void ReadFormatStrings(const Json::Value& value);
};

}  // namespace Quorvane::outpro
