#pragma once

// What the circle tool tests share: an arc of a known circle on a profile,
// and a job around a crack or gap tool.

#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/records/LightPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace Quorvane::tools::testing {

inline constexpr double kArcX = 15.0;
inline constexpr double kArcZ = -2.0;
inline constexpr double kArcR = 5.0;

// The upper half of a circle about (15, -2) of radius 5, X 0 .. 30 at the
// pitch, missing points off the arc; `spike` lifts the points of X 18 .. 19.
inline std::shared_ptr<scan::ProfileData> CircleArc(double pitch = 0.05, double spike = 0.0) {
    const auto count = static_cast<std::size_t>(std::lround(30.0 / pitch)) + 1;
    return std::make_shared<scan::ProfileData>(UniformProfile(0.0, pitch, count, [spike](double x) {
        const double d = x - kArcX;
        if (std::fabs(d) > kArcR * 0.999) {
            return scan::InvalidValue;
        }
        return kArcZ + std::sqrt(kArcR * kArcR - d * d) + (x >= 18.0 && x <= 19.0 ? spike : 0.0);
    }));
}

// A crack or gap tool in a job, every output shown and its region off.
template <class ToolClass>
class CircleOutputsTest : public ::testing::Test {
protected:
    void AddTool(const char* typeGuid) {
        tool_ = job_.template Add<ToolClass>(typeGuid);
        for (std::uint32_t index = 0; index < ToolClass::OutputCount; ++index) {
            OutputValue(*tool_, index).SetActive(true);
        }
        std::dynamic_pointer_cast<parameter::GroupParameter>(
            tool_->GetInputParameterByIndex(ToolClass::RegionInput))
            ->SetChecked(false);
        job_.Edited(*tool_);
    }
    void SetFloat(std::uint32_t input, float value) {
        std::get<1>(
            std::dynamic_pointer_cast<parameter::FloatValueParameter>(tool_->GetInputParameterByIndex(input))
                ->Value()
                .first) = value;
        job_.Edited(*tool_);
    }
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }

    EdgeToolJob job_;
    std::shared_ptr<ToolClass> tool_;
};

}  // namespace Quorvane::tools::testing
