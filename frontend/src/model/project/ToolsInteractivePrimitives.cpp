#include "model/project/ToolsInteractivePrimitives.h"

#include "Quorvane/Tools/primitive/InteractivePrimitiveBatch.h"
#include "command/RecordFieldReader.h"

#include <json/value.h>

namespace Quorvane {

using command::RecordFieldReader;
using command::ReportRecordProblem;

bool ToolsInteractivePrimitives::ConvertToJsonValue(Json::Value& /*value*/) const {
    return false;
}

bool ToolsInteractivePrimitives::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isNull() && !value.isArray()) {
        ReportRecordProblem("interactive primitives: no array; not read");
        return false;
    }
    std::unordered_map<std::string, std::shared_ptr<primitive::InteractivePrimitiveBatch>> read;
    for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
        const Json::Value& element = value[i];
        std::string guid;
        RecordFieldReader reader(element, "interactive primitives[" + std::to_string(i) + "]");
        reader.String("tool_run_time_guid", guid);
        auto batch = std::make_shared<primitive::InteractivePrimitiveBatch>(guid);
        if (!element.isObject() || reader.Refused() != 0 ||
            !batch->ConvertFromJsonValue(element["primitives"])) {
            ReportRecordProblem("interactive primitives: element " + std::to_string(i) +
                                " does not read; the batches stay as they were");
            return false;
        }
        read[guid] = std::move(batch);
    }
    batches = std::move(read);
    return true;
}

}  // namespace Quorvane
