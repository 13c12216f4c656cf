#include "model/project/Job.h"

#include "command/RecordFieldReader.h"
#include "model/tools/Tool.h"
#include "panels/scanmodels/ScanParameterManager.h"

#include <json/value.h>

namespace Quorvane::job {

using command::RecordFieldReader;
using command::ReportRecordProblem;

bool Job::ConvertToJsonValue(Json::Value& /*value*/) const {
    return false;
}

bool Job::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isObject()) {
        ReportRecordProblem("job: the job is no object; not read");
        return false;
    }
    Job read;
    RecordFieldReader reader(value, "job");
    reader.String("guid", read.guid_);
    reader.String("show_name", read.show_name_);
    reader.String("show_name_identify", read.show_name_identify_);
    reader.Signed("type", read.type_);
    const Json::Value& list = value["tools"];
    if (!list.isNull() && !list.isArray()) {
        reader.Refuse("tools", "is no array");
    }
    if (reader.Refused() != 0) {
        return false;
    }
    const bool factoryRuns = tools::ToolFactory::IsStartedUp() && !tools::ToolFactory::IsDestroyed();
    if (!list.empty() && !factoryRuns) {
        ReportRecordProblem("job: the tool factory does not run; the job is not read");
        return false;
    }
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& element = list[i];
        const std::string where = "job tools[" + std::to_string(i) + "]";
        std::int32_t index = 0;
        RecordFieldReader elementReader(element, where);
        elementReader.Signed("index", index);
        const auto tool = elementReader.Refused() == 0 && element.isObject()
                              ? tools::ToolFactory::CreateToolFromJson(element["value"])
                              : nullptr;
        if (!tool) {
            ReportRecordProblem(where + ": the tool does not read; the job is not read");
            return false;
        }
        read.tools_[tool->GetRunTimeGuid()] = {index, tool};
    }
    *this = std::move(read);
    return true;
}

void Job::UpdateParameterToModel() {
    if (scan::ScanParameterManager::IsStartedUp() && !scan::ScanParameterManager::IsDestroyed()) {
        scan::ScanParameterManager::Instance().UpdateParameterToModel();
    }
}

std::shared_ptr<tools::Tool> Job::GetToolByRunTimeGuid(const std::string& guid) const {
    const auto found = tools_.find(guid);
    return found == tools_.end() ? nullptr : found->second.second;
}

}  // namespace Quorvane::job
