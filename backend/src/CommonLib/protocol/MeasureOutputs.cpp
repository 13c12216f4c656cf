/*
 * Fetches localised texts and lists the active numeric outputs of the default job's tools. The
 * list is built tool by tool and output by output, and that walk alone fixes its order.
 */
#include "CommonLib/protocol/MeasureOutputs.h"

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/parameter/HString.h"
#include "Quorvane/parameter/NumberValueParameter.h"

namespace Quorvane::outpro {

std::string LocalText(const char* key) {
    return localization::HString(key, 0).GetValue();
}

std::vector<MeasureOutput> CurrentMeasureOutputs() {
    std::vector<MeasureOutput> outputs;
    for (const auto& tool : tools::ToolJobAccess::GetDefaultJobToolsByIndex()) {
        if (!tool) {
            continue;
        }
        for (const auto& [index, output] : tool->GetOutputParameters()) {
            // The cast gives null for an output whose value is not a DoubleValueParameter, and the
            // check below then drops it just like an inactive one.
            auto value = std::dynamic_pointer_cast<parameter::DoubleValueParameter>(
                tools::ParameterUtility::GetOutputValueParameter(output));
            if (!output || !value || !value->IsActive()) {
                continue;
            }
            outputs.push_back(
                MeasureOutput{output->GetId(), value, tool->GetShowName() + "/" + value->GetShowName()});
        }
    }
    return outputs;
}

}  // namespace Quorvane::outpro
