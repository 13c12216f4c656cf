#pragma once

#include "Quorvane/Tools/framework/StatusStaticsInterface.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::parameter {
class DoubleValueParameter;
}

namespace Quorvane::staticstics {

// Running statistics of one double-valued tool output: the last result,
// and over the valid results minimum, maximum, mean, range and sample
// standard deviation, with the counts of qualified, unqualified, invalid and
// overflowing results. Holds the output weakly, so an output removed between
// frames is never touched. Used on the thread that runs the job.
class ParameterStatics : public StatusStaticsInterface {
public:
    static constexpr std::uint8_t kStatusType = 3;

    ParameterStatics(const std::shared_ptr<parameter::DoubleValueParameter>& parameter,
                     const std::string& toolRunTimeGuid);

    // Takes the output's post-processed value with its validity code and
    // qualified flag.
    void VekFrameStatusStatics() override;
    void VekUpdateStatusStatics() override;
    // The output is gone or no longer active.
    bool NeedToDelete() const override;
    std::uint8_t GetStatusType() const override { return status_type_; }

    // Adds one result; what VekFrameStatusStatics does with the output's.
    void TakeResult(double value, bool qualified, std::uint8_t valid);

    std::uint8_t status_type_ = kStatusType;
    std::uint8_t cur_value_valid = 1;
    bool cur_value_qualitified = false;
    double cur_value = 0.0;
    double min_value = 0.0;
    double max_value = 0.0;
    double mean_value = 0.0;
    double range = 0.0;
    double standard_deviation = 0.0;
    // Sum of squared deviations from the running mean (Welford), which
    // stays exact where sums of squares would cancel.
    double squared_deviations = 0.0;
    std::uint64_t qualitified_count = 0;
    std::uint64_t unqualitified_count = 0;
    std::uint64_t valid_count = 0;
    std::uint64_t invalid_count = 0;
    std::uint64_t overflow_count = 0;
    std::string parameter_name;
    std::string parameter_guid;
    bool parameter_pin = false;
    std::weak_ptr<parameter::DoubleValueParameter> parameter;
    std::string tool_runtime_guid;
};

}  // namespace Quorvane::staticstics
