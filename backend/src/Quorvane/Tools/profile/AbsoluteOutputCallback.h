#pragma once

#include <memory>

#include "Quorvane/Tools/framework/SpecialParameterCallback.h"

namespace Quorvane::parameter {
class Parameter;
class DoubleValueParameter;
}  // namespace Quorvane::parameter

namespace Quorvane::tools {

// Judges an output by its magnitude when its "Absolute" switch is on: the
// corrected value (and so the decision) becomes |offset + ratio * value|, the
// measured value stays signed.
class AbsoluteOutputCallback : public SpecialParameterCallback {
public:
    explicit AbsoluteOutputCallback(const std::shared_ptr<parameter::Parameter>& output) : output_(output) {}

    void Vek() override;
    void CacheParamers() override;
    void UpdateParams() override {}

private:
    std::weak_ptr<parameter::Parameter> output_;
    bool absolute_ = false;
    std::weak_ptr<parameter::DoubleValueParameter> value_;
};

}  // namespace Quorvane::tools
