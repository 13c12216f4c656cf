/*
 * Reads the draggable handles of the job's tools from a JSON array into one batch per tool GUID.
 * The new map is built aside and takes the place of the old one at the end, so tools missing from
 * the array lose their batch; a null value empties the map and succeeds.
 */
#include "model/project/ToolsInteractivePrimitives.h"

#include "command/RecordFieldReader.h"
#include "common/primitive/InteractivePrimitiveBatch.h"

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
    // Every tool gets its batch, also one that does not read (it then holds
    // no handles). The result is that of the last element.
    std::unordered_map<std::string, std::shared_ptr<primitive::InteractivePrimitiveBatch>> read;
    // With a bad element followed by a good one the result is true; the other way round it is
    // false, though the good tool's batch is kept.
    bool last = true;
    for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
        const Json::Value& element = value[i];
        std::string guid;
        RecordFieldReader reader(element, "interactive primitives[" + std::to_string(i) + "]");
        reader.String("tool_run_time_guid", guid);
        if (!element.isObject() || reader.Refused() != 0) {
            ReportRecordProblem("interactive primitives: element " + std::to_string(i) + " does not read");
            last = false;
            continue;
        }
        auto batch = std::make_shared<primitive::InteractivePrimitiveBatch>(guid);
        // A GUID met twice keeps the later batch.
        read[guid] = batch;
        last = batch->ConvertFromJsonValue(element["primitives"]);
        if (!last) {
            ReportRecordProblem("interactive primitives: the handles of tool \"" + guid +
                                "\" do not read; that tool has none");
        }
    }
    batches = std::move(read);
    return last;
}

}  // namespace Quorvane
