/*
 * Corrects and judges one output value per frame. CacheParamers finds the value, filter and
 * decision children and copies their numbers; Vek then works from those copies and writes
 * corrected value, status and decision back into the value parameter. Caching must therefore
 * precede Vek and be repeated after a change of ratio, offset or limits. An optional callback
 * joins in before or after the processor's own work.
 */
#include "Quorvane/Tools/framework/ParameterProcess.h"

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/SpecialParameterCallback.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <spdlog/spdlog.h>

#include <cmath>

namespace Quorvane::tools {

using parameter::DoubleValueParameter;
using parameter::FloatValueParameter;
using parameter::GroupParameter;
using parameter::Parameter;

namespace {

constexpr std::uint8_t kValid = 0;
constexpr std::uint8_t kNoValue = 1;
constexpr std::uint8_t kOutOfRange = 2;

// The value in thousandths must fit a signed 32-bit number (what the outputs
// carry to controllers); NaN and infinities never do.
bool InRepresentableRange(double value) {
    if (!std::isfinite(value)) {
        return false;
    }
    // Digits beyond the thousandth are cut before the comparison: 2147483.6475 becomes 2147483647
    // and fits, while 2147483.648 becomes 2147483648 and does not.
    const double thousandths = std::trunc(value * 1000.0);
    return thousandths >= -2147483648.0 && thousandths <= 2147483647.0;
}

template <class T>
std::shared_ptr<T> ChildOf(const std::shared_ptr<GroupParameter>& group, std::uint32_t index) {
    // A null group gives a null child, so a missing filter or decision group shows up in the
    // caller's single check of all five children.
    if (!group) {
        return nullptr;
    }
    auto child = group->GetParameter(index);
    if (!child || child->GetType() != T::kValueType) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<T>(child);
}

double& RawValue(DoubleValueParameter& parameter) { return std::get<1>(std::get<0>(parameter.Value())); }
double& CorrectedValue(DoubleValueParameter& parameter) { return std::get<1>(std::get<2>(parameter.Value())); }
float NumberOf(FloatValueParameter& parameter) { return std::get<1>(parameter.Value().first); }
double NumberOf(DoubleValueParameter& parameter) { return RawValue(parameter); }

}  // namespace

ParameterProcess::ParameterProcess(std::shared_ptr<Parameter> output, ExtProcess extProcess)
    : output_(std::move(output)), run_before_(extProcess.first), callback_(std::move(extProcess.second)) {}

ParameterProcess::~ParameterProcess() = default;

void ParameterProcess::SetExtParameterProcess(ExtProcess extProcess) {
    run_before_ = extProcess.first;
    callback_ = std::move(extProcess.second);
}

void ParameterProcess::CacheParamers() {
    if (run_before_ && callback_) {
        callback_->CacheParamers();
    }
    // Dropped first, so that an output that has lost its layout leaves Vek inert instead of
    // working on the former child.
    value_.reset();
    const auto output = ParameterUtility::IsValidOutputParm(output_)
                            ? std::static_pointer_cast<GroupParameter>(output_)
                            : nullptr;
    auto value = ChildOf<DoubleValueParameter>(output, 0);
    const auto filter = ChildOf<GroupParameter>(output, ParameterUtility::GetFilterDataParameterIndex());
    const auto decision = ChildOf<GroupParameter>(output, ParameterUtility::GetDecisionParameterIndex());
    const auto ratio = ChildOf<FloatValueParameter>(filter, 0);
    const auto offset = ChildOf<FloatValueParameter>(filter, 1);
    const auto lower = ChildOf<DoubleValueParameter>(decision, 0);
    const auto upper = ChildOf<DoubleValueParameter>(decision, 1);
    if (!value || !ratio || !offset || !lower || !upper) {
        spdlog::warn("output {}: not an output parameter of the full layout, left unprocessed",
                     output_ ? output_->GetRunTimeGuid() : std::string("(none)"));
    } else {
        value_ = value;
        std::get<0>(std::get<2>(value_->Value())) = true;
        // These four are copies, whereas value_ shares the parameter itself; later edits to the
        // children count from the next caching on.
        ratio_ = NumberOf(*ratio);
        offset_ = NumberOf(*offset);
        lower_limit_ = NumberOf(*lower);
        upper_limit_ = NumberOf(*upper);
    }
    if (!run_before_ && callback_) {
        callback_->CacheParamers();
    }
}

void ParameterProcess::UpdateParams() {
    if (callback_) {
        callback_->UpdateParams();
    }
}

void ParameterProcess::RunCallbackVek(bool before) const {
    if (run_before_ == before && callback_) {
        callback_->Vek();
    }
}

void ParameterProcess::Vek() {
    if (!value_) {
        return;
    }
    // Runs before the raw value is read, so a change the callback makes to it is used, and runs
    // even when the measurement has failed.
    RunCallbackVek(true);
    const double raw = RawValue(*value_);
    // Gives the early returns below a corrected value equal to the raw one.
    CorrectedValue(*value_) = raw;
    if (value_->GetValid() != kValid) {
        // A failed measurement never passes its decision.
        if (value_->GetValid() == kNoValue || value_->GetValid() == kOutOfRange) {
            value_->SetQualified(false);
        }
        return;
    }
    if (!InRepresentableRange(raw)) {
        value_->SetValid(kOutOfRange);
        value_->SetQualified(false);
        return;
    }
    double corrected = static_cast<double>(offset_) + static_cast<double>(ratio_) * raw;
    // Stored ahead of the range check, so a rejected result can still be read: raw 1000 with ratio
    // 3000 leaves 3000000 and status 2.
    CorrectedValue(*value_) = corrected;
    if (!InRepresentableRange(corrected)) {
        value_->SetValid(kOutOfRange);
        value_->SetQualified(false);
        return;
    }
    RunCallbackVek(false);
    // Read again because the callback may have replaced it; the decision judges what the callback
    // left.
    corrected = CorrectedValue(*value_);
    // Both limits are inclusive. NaN fails both comparisons, and a Min above Max qualifies
    // nothing.
    value_->SetQualified(corrected <= upper_limit_ && corrected >= lower_limit_);
}

}  // namespace Quorvane::tools
