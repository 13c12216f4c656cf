#include "Quorvane/Tools/framework/ToolsInteractivePrimitives.h"

#include "Quorvane/Tools/framework/InteractivePrimitiveBatch.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"

#include <json/value.h>

namespace Quorvane {

bool ToolsInteractivePrimitives::FlushToolInteractivePrimitives() {
    batches_.clear();
    const auto job = job::JobManager::Instance().GetDefaultJob();
    if (!job) {
        return true;
    }
    for (const auto& [guid, entry] : job->GetTools()) {
        const auto& tool = entry.second;
        auto batch = std::make_shared<primitive::InteractivePrimitiveBatch>(tool->GetRunTimeGuid());
        tool->MakeInteractivePrimitiveBatch(batch);
        if (!batch->GetPrimitives().empty()) {
            batches_[tool->GetRunTimeGuid()] = batch;
        }
    }
    return true;
}

bool ToolsInteractivePrimitives::ConvertToJsonValue(Json::Value& value) const {
    for (const auto& [guid, batch] : batches_) {
        Json::Value element;
        element["tool_run_time_guid"] = guid;
        batch->ConvertToJsonValue(element["primitives"]);
        value.append(element);
    }
    return true;
}

}  // namespace Quorvane
