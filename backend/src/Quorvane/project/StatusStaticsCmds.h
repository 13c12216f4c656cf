#pragma once

#include "Quorvane/command/Command.h"

#include <string>

namespace Quorvane::staticstics {

// Carries the status statistics report to the desktop program; made by the
// batch module at its period and filled in the core module.
class ParameterStatusStatics : public command::VekCommand {
public:
    explicit ParameterStatusStatics(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    void VekInCoreModulePost() override;

    std::string status_string;
};

// The answer to a reset of the status statistics.
class ResetParameterStatusStaticsCmd : public command::DataCommand {
public:
    explicit ResetParameterStatusStaticsCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string parameter_serialize_string;
};

}  // namespace Quorvane::staticstics
