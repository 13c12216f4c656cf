#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace Quorvane::parameter {
class Parameter;
class DoubleValueParameter;
}  // namespace Quorvane::parameter

namespace Quorvane::tools {

class SpecialParameterCallback;

// Turns the raw value of one output into its corrected value (offset plus
// ratio times value) and its decision (within Min and Max) once per frame.
// Used by its tool only, on the thread that runs the job.
class ParameterProcess {
public:
    // (run-before flag, callback): the callback runs before the processor's
    // own work when the flag is set, after it otherwise.
    using ExtProcess = std::pair<bool, std::shared_ptr<SpecialParameterCallback>>;

    ParameterProcess(std::shared_ptr<parameter::Parameter> output, ExtProcess extProcess);
    virtual ~ParameterProcess();

    void SetExtParameterProcess(ExtProcess extProcess);
    // Binds to the output's current children; an output without the full
    // layout leaves the processor unbound (and Vek inert) with a log line.
    virtual void CacheParamers();
    virtual void UpdateParams();
    virtual void Vek();

    bool IsBound() const { return value_ != nullptr; }

private:
    void RunCallbackVek(bool before) const;

    std::shared_ptr<parameter::Parameter> output_;
    float ratio_ = 1.0F;
    float offset_ = 0.0F;
    double upper_limit_ = 0.0;
    double lower_limit_ = 0.0;
    std::shared_ptr<parameter::DoubleValueParameter> value_;
    bool run_before_ = true;
    std::shared_ptr<SpecialParameterCallback> callback_;
};

}  // namespace Quorvane::tools
