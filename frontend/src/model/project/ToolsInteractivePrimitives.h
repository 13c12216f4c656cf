#pragma once

#include "common/utility/IJsonConvertible.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane {
namespace primitive {
class InteractivePrimitiveBatch;
}

// The draggable handles of every tool of the current job, by the tool's
// run-time GUID. Only read, never written.
class ToolsInteractivePrimitives : public utility::IJsonConvertible {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    // An array of {"tool_run_time_guid", "primitives"} (null for none);
    // replaces every batch. An element that does not read gives its tool no
    // batch; the result is that of the last element (false, nothing changed,
    // for a value that is no array).
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::unordered_map<std::string, std::shared_ptr<primitive::InteractivePrimitiveBatch>> batches;
};

}  // namespace Quorvane
