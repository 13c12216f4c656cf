/*
 * Replaces an output's corrected value by its magnitude while its switch is on. InstallOn attaches
 * a step to the output's process, CacheParamers looks up the switch and the value, and Vek then
 * works from that cache for each result.
 */
#include "Quorvane/Tools/profile/AbsoluteOutputCallback.h"

#include "Quorvane/Tools/framework/OutputProcessSet.h"
#include "Quorvane/Tools/framework/ParameterProcess.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <cmath>

namespace Quorvane::tools {

void AbsoluteOutputCallback::Vek() {
    const auto value = value_.lock();
    // An output marked 1 has no value to judge and is left alone. Otherwise a corrected -2.5
    // becomes 2.5.
    if (!absolute_ || !value || value->GetValid() == 1) {
        return;
    }
    double& corrected = std::get<1>(std::get<2>(value->Value()));
    corrected = std::fabs(corrected);
}

void AbsoluteOutputCallback::CacheParamers() {
    const auto output = output_.lock();
    const auto flag = std::dynamic_pointer_cast<parameter::BooleanValueParameter>(
        edge::ChildOf(output, ParameterUtility::GetUpExtParameterIndex()));
    absolute_ = flag && flag->Value();
    value_ = output ? std::dynamic_pointer_cast<parameter::DoubleValueParameter>(
                          ParameterUtility::GetOutputValueParameter(output))
                    : nullptr;
}

void AbsoluteOutputCallback::InstallOn(const OutputProcessSet& processes, const Tool::ParameterMap& outputs,
                                       std::uint32_t output, std::shared_ptr<SpecialParameterCallback>& step,
                                       std::weak_ptr<ParameterProcess>& installedIn) {
    const auto process = processes.GetProcess(output);
    const auto group = outputs.find(output);
    // The process already served is skipped. Once it is destroyed the weak pointer locks to null,
    // so a replacement gets a new step.
    if (!process || group == outputs.end() || process == installedIn.lock()) {
        return;
    }
    step = std::make_shared<AbsoluteOutputCallback>(group->second);
    // Cached before it is attached, so the step never runs with the switch unread.
    step->CacheParamers();
    process->SetExtParameterProcess({false, step});
    installedIn = process;
}

}  // namespace Quorvane::tools
