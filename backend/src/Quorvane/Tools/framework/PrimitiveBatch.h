#pragma once

#include "common/utility/IJsonConvertible.h"

#include <memory>
#include <string>
#include <vector>

namespace Quorvane::primitive {

class Primitive;

// The display primitives of one drawing pass, written for the desktop
// program. Built, written and dropped on the thread that runs the job.
class PrimitiveBatch : public utility::IJsonConvertible {
public:
    using PrimitiveList = std::vector<std::shared_ptr<Primitive>>;

    explicit PrimitiveBatch(const std::string& toolRunTimeGuid);

    // False, without a "primitives" key, when there is nothing to draw.
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override { return false; }

    const std::string& GetToolRunTimeGuid() const { return tool_run_time_guid_; }
    const std::string& GetVersion() const { return version_; }
    PrimitiveList& GetPrimitives() { return primitives_; }
    const PrimitiveList& GetPrimitives() const { return primitives_; }

private:
    std::string version_ = "0.0.0";
    std::string tool_run_time_guid_;
    PrimitiveList primitives_;
};

}  // namespace Quorvane::primitive
