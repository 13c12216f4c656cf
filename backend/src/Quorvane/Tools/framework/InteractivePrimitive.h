#pragma once

#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <string>

namespace Quorvane::primitive {

// A handle that the desktop program lets the user drag: it names the tool
// parameters that hold a region. The kinds add their keys.
class InteractivePrimitive : public utility::IJsonConvertible {
public:
    using PrimitiveType = std::uint8_t;

    InteractivePrimitive(const std::string& runTimeGuid, PrimitiveType type)
        : run_time_guid_(runTimeGuid), type_(type) {}

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    const std::string& GetRunTimeGuid() const { return run_time_guid_; }
    PrimitiveType GetType() const { return type_; }

private:
    std::string run_time_guid_;
    std::string name_;
    PrimitiveType type_;
};

}  // namespace Quorvane::primitive
