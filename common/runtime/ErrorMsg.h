#pragma once

#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <string>

namespace Quorvane::error {

// Error part of every command, written under the command's "error" key.
class ErrorMsg : public utility::IJsonConvertible {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    // Reads the three keys when all are present with the right types;
    // otherwise returns false and leaves the record unchanged.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::uint8_t error_level = 0;
    std::int32_t error_code = 0;
    std::string error_msg;
};

}  // namespace Quorvane::error
