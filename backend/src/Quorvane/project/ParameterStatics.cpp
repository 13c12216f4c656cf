#include "Quorvane/project/ParameterStatics.h"

#include "Quorvane/parameter/NumberValueParameter.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::staticstics {

ParameterStatics::ParameterStatics(const std::shared_ptr<parameter::DoubleValueParameter>& observed,
                                   const std::string& toolRunTimeGuid)
    : parameter(observed), tool_runtime_guid(toolRunTimeGuid) {}

bool ParameterStatics::NeedToDelete() const {
    const auto observed = parameter.lock();
    return !observed || !observed->IsActive();
}

void ParameterStatics::VekUpdateStatusStatics() {
    const auto observed = parameter.lock();
    if (!observed) {
        return;
    }
    parameter_name = observed->GetShowName();
    parameter_guid = observed->GetRunTimeGuid();
    parameter_pin = observed->IsPin();
}

void ParameterStatics::VekFrameStatusStatics() {
    const auto observed = parameter.lock();
    if (!observed) {
        return;
    }
    const auto& value = observed->Value();
    TakeResult(std::get<1>(std::get<2>(value)), observed->IsQualified(), observed->GetValid());
}

void ParameterStatics::TakeResult(double value, bool qualified, std::uint8_t valid) {
    cur_value = value;
    cur_value_qualitified = qualified;
    cur_value_valid = valid;
    if (valid == 1) {
        ++invalid_count;
        return;
    }
    if (valid != 0) {
        ++overflow_count;
        return;
    }
    if (valid_count == 0) {
        min_value = max_value = value;
    }
    ++valid_count;
    (qualified ? qualitified_count : unqualitified_count) += 1;
    min_value = std::min(min_value, value);
    max_value = std::max(max_value, value);
    range = max_value - min_value;
    const double delta = value - mean_value;
    mean_value += delta / static_cast<double>(valid_count);
    squared_deviations += delta * (value - mean_value);
    // The deviation is shown from the third valid result on; rounding can
    // leave the sum a hair below 0, never a NaN.
    if (valid_count >= 3) {
        standard_deviation =
            std::sqrt(std::max(0.0, squared_deviations / static_cast<double>(valid_count - 1)));
    }
}

}  // namespace Quorvane::staticstics
