#pragma once

// What the circle tool tests share: an arc of a known circle on a profile,
// a tool anchored to a value the test sets, and a job around a crack or gap
// tool.

#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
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

// A tool anchored in X to a test tool whose value the test sets; a value
// that is not a number makes the tool's anchoring fail (status 4).
class XAnchoredTool {
public:
    XAnchoredTool(EdgeToolJob& job, Tool& tool) : job_(job), tool_(tool), anchor_(MakeTestTool()) {
        anchor_->OutputValue()->SetTag(1);
        job_.job.AppendTool(anchor_);
        job_.Edited(tool_);
        const auto references =
            std::dynamic_pointer_cast<parameter::GroupParameter>(tool_.GetReferenceParameters().at(0));
        const auto xAnchors = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
            references->GetParameter(0));
        EXPECT_TRUE(xAnchors->ActiveListItemByKey(anchor_->OutputValue()->GetRunTimeGuid()));
        job_.Edited(tool_);
    }
    // One frame as the job runs it: the anchor first, then the tool.
    std::int32_t Frame(double anchorValue, const std::shared_ptr<scan::ProfileData>& profile) {
        anchor_->SetFixedValue(anchorValue);
        anchor_->PreVek();
        anchor_->Vek({}, {});
        anchor_->PostVek();
        tool_.PreVek();
        const std::int32_t status = tool_.Vek({true, {profile}}, {});
        tool_.PostVek();
        return status;
    }

private:
    EdgeToolJob& job_;
    Tool& tool_;
    std::shared_ptr<TestTool> anchor_;
};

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
