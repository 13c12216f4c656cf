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
    return ConvertWithReadTools(value, {});
}

Job::ReadTool Job::ReadToolElement(const Json::Value& element, std::size_t i) {
    const std::string where = "job tools[" + std::to_string(i) + "]";
    ReadTool read;
    RecordFieldReader elementReader(element, where);
    elementReader.Signed("index", read.index);
    if (elementReader.Refused() == 0 && element.isObject()) {
        read.tool = tools::ToolFactory::CreateToolFromJson(element["value"]);
    }
    if (!read.tool) {
        ReportRecordProblem(where + ": the tool does not read; the job is not read");
    }
    return read;
}

bool Job::ConvertWithReadTools(const Json::Value& value, const std::vector<ReadTool>& readTools) {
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
    const bool readAhead = readTools.size() == list.size() && !readTools.empty();
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const ReadTool tool = readAhead ? readTools[i] : ReadToolElement(list[i], i);
        if (!tool.tool) {
            return false;
        }
        read.tools_[tool.tool->GetRunTimeGuid()] = {tool.index, tool.tool};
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
