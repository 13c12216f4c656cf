#pragma once

#include "common/utility/IJsonConvertible.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane::primitive {
class InteractivePrimitiveBatch;
}

namespace Quorvane {

// The draggable handles of every tool of the default job, by tool run-time
// GUID, as ToolJobAccess gives the default job; rebuilt by
// FlushToolInteractivePrimitives.
class ToolsInteractivePrimitives : public utility::IJsonConvertible {
public:
    bool FlushToolInteractivePrimitives();
    // Appends one {"tool_run_time_guid", "primitives"} object per batch to
    // the array value.
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override { return false; }

    const std::unordered_map<std::string, std::shared_ptr<primitive::InteractivePrimitiveBatch>>& GetBatches() const {
        return batches_;
    }

private:
    std::unordered_map<std::string, std::shared_ptr<primitive::InteractivePrimitiveBatch>> batches_;
};

}  // namespace Quorvane
