/*
 * Gathers the draggable handles of the default job's tools and writes them as JSON. Writing uses
 * only what the last flush stored, so later tool changes appear after another flush.
 */
#include "Quorvane/Tools/framework/ToolsInteractivePrimitives.h"

#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "common/primitive/InteractivePrimitiveBatch.h"

#include <json/value.h>

namespace Quorvane {

bool ToolsInteractivePrimitives::FlushToolInteractivePrimitives() {
    batches_.clear();
    for (const auto& tool : tools::ToolJobAccess::GetDefaultJobTools()) {
        if (!tool) {
            continue;
        }
        auto batch = std::make_shared<primitive::InteractivePrimitiveBatch>(tool->GetRunTimeGuid());
        tool->MakeInteractivePrimitiveBatch(batch);
        // Tools without handles get no entry, so readers never meet an empty batch.
        if (!batch->GetPrimitives().empty()) {
            batches_[tool->GetRunTimeGuid()] = batch;
        }
    }
    return true;
}

bool ToolsInteractivePrimitives::ConvertToJsonValue(Json::Value& value) const {
    // The map is unordered, so readers must match elements by GUID, not by position.
    for (const auto& [guid, batch] : batches_) {
        Json::Value element;
        element["tool_run_time_guid"] = guid;
        batch->ConvertToJsonValue(element["primitives"]);
        value.append(element);
    }
    return true;
}

}  // namespace Quorvane
