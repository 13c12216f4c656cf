#pragma once

#include "common/desktop/IoJsonConvertible.h"
#include "common/runtime/ErrorMsg.h"

#include <cstdint>
#include <string>

namespace Quorvane::cmd {

// The envelope the desktop programs write around every request: "group",
// "name", "description", "guid" and "run_time_guid"; an error record is
// read from "error_msg" and never written.
class Command : public io::IJsonConvertible {
public:
    Command(std::string guid, std::int32_t group, std::string name, std::string description);
    ~Command() override = default;

    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    const std::string& GetGuid() const { return guid_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetDescription() const { return description_; }
    std::int32_t GetGroup() const { return group_; }
    const std::string& GetRunTimeGuid() const { return run_time_guid_; }
    void SetRunTimeGuid(const std::string& runTimeGuid) { run_time_guid_ = runTimeGuid; }
    const error::ErrorMsg& GetError() const { return error_; }

protected:
    std::string guid_;
    std::string name_;
    std::string description_;
    std::int32_t group_ = 0;
    std::string run_time_guid_;
    error::ErrorMsg error_;
};

}  // namespace Quorvane::cmd
