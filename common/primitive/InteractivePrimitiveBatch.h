#pragma once

#include "common/primitive/InteractivePrimitive.h"

#include <memory>
#include <string>
#include <vector>

namespace Quorvane::primitive {

// The draggable handles of one tool, in the order added.
class InteractivePrimitiveBatch : public utility::IJsonConvertible {
public:
    using PrimitiveList = std::vector<std::shared_ptr<InteractivePrimitive>>;

    explicit InteractivePrimitiveBatch(const std::string& toolRunTimeGuid);

    // A new handle of the code, appended; empty, the batch unchanged, for a
    // code without a class.
    std::shared_ptr<InteractivePrimitive> AddPrimitiveInternal(InteractivePrimitive::PrimitiveType type);

    // "version", "tool_run_time_guid" and "primitives"; false, without a
    // "primitives" key, when the batch holds no handle.
    bool ConvertToJsonValue(Json::Value& value) const override;
    // Replaces the list; an element of a code without a class is skipped, a
    // handle whose reader stopped is kept. "version" or "tool_run_time_guid"
    // missing, or a key of the wrong JSON type: false with one log line, the
    // batch unchanged.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    const std::string& GetToolRunTimeGuid() const { return tool_run_time_guid_; }
    const std::string& GetVersion() const { return version_; }
    PrimitiveList& GetPrimitives() { return primitives_; }
    const PrimitiveList& GetPrimitives() const { return primitives_; }

private:
    std::string tool_run_time_guid_;
    std::string version_ = "0.0.0";
    PrimitiveList primitives_;
};

}  // namespace Quorvane::primitive
