#pragma once

#include <cstdint>
#include <memory>

#include "Quorvane/Tools/framework/SpecialParameterCallback.h"
#include "Quorvane/Tools/framework/Tool.h"

namespace Quorvane::parameter {
class Parameter;
class DoubleValueParameter;
}  // namespace Quorvane::parameter

namespace Quorvane::tools {

class OutputProcessSet;
class ParameterProcess;

// Judges an output by its magnitude when its "Absolute" switch is on: the
// corrected value (and so the decision) becomes |offset + ratio * value|, the
// measured value stays signed.
class AbsoluteOutputCallback : public SpecialParameterCallback {
public:
    explicit AbsoluteOutputCallback(const std::shared_ptr<parameter::Parameter>& output) : output_(output) {}

    void Vek() override;
    void CacheParamers() override;
    void UpdateParams() override {}

    // Puts a new step after the correction of the output's process, once
    // per process: a made or replaced output gets its own, a kept one
    // refreshes it through its CacheParamers.
    static void InstallOn(const OutputProcessSet& processes, const Tool::ParameterMap& outputs, std::uint32_t output,
                          std::shared_ptr<SpecialParameterCallback>& step, std::weak_ptr<ParameterProcess>& installedIn);

private:
    std::weak_ptr<parameter::Parameter> output_;
    bool absolute_ = false;
    std::weak_ptr<parameter::DoubleValueParameter> value_;
};

}  // namespace Quorvane::tools
