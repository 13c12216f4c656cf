/*
 * Checks how ParameterProcess corrects, range-checks and judges a value, and how ParameterUtility
 * lays out the outputs it works on. The parameterized test builds a full output, sets ratio and
 * limits, caches, then feeds in one raw value and status and compares everything Vek leaves
 * behind. Separate tests cover a callback that runs after the correction and the outputs that lack
 * the full layout.
 */
#include "Quorvane/Tools/framework/ParameterProcess.h"

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/SpecialParameterCallback.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

using parameter::DoubleValueParameter;
using parameter::FloatValueParameter;
using parameter::GroupParameter;
using parameter::Parameter;
using testing::CorrectedValueOf;
using testing::RawValueOf;

// Reaches a nested child: group 2 holds Ratio at 0, group 3 holds Min at 0 and Max at 1. The cast
// is unchecked, so the output must have those groups.
std::shared_ptr<Parameter> Child(const std::shared_ptr<GroupParameter>& output, std::uint32_t group,
                                 std::uint32_t index) {
    return std::static_pointer_cast<GroupParameter>(output->GetParameter(group))->GetParameter(index);
}

void SetFloat(const std::shared_ptr<Parameter>& parameter, float value) {
    std::get<1>(std::static_pointer_cast<FloatValueParameter>(parameter)->Value().first) = value;
}

// NaN is unequal to itself, so a plain comparison would fail the NaN case even when the value is
// as expected.
bool SameNumber(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Statuses are 0 for a good measurement, 1 for no value and 2 for out of range. The offset is left
// at its default of 0, so the expected corrected value is ratio times raw, or raw itself where Vek
// stops before correcting.
struct ProcessCase {
    const char* what;
    double raw;
    std::uint8_t status_in;
    float ratio;
    double min;
    double max;
    std::uint8_t status_out;
    double corrected;
    bool qualified;
};

class ParameterProcessTest : public ::testing::TestWithParam<ProcessCase> {
protected:
    Quorvane::testing::LocalizationScope localization_;
};

TEST_P(ParameterProcessTest, CorrectsRangeChecksAndDecides) {
    const ProcessCase& c = GetParam();
    auto output = ParameterUtility::MakeOutputParameter("Value");
    // Ratio and limits have to be in place before CacheParamers, which copies them; set later,
    // they would not reach Vek in this test.
    SetFloat(Child(output, 2, 0), c.ratio);
    RawValueOf(*Child(output, 3, 0)) = c.min;
    RawValueOf(*Child(output, 3, 1)) = c.max;
    ParameterProcess process(output, {true, nullptr});
    process.CacheParamers();
    ASSERT_TRUE(process.IsBound());

    auto value = ParameterUtility::GetOutputValueParameter(output);
    RawValueOf(*value) = c.raw;
    value->SetValid(c.status_in);
    // Starting from true shows whether Vek cleared the flag. With status 7 it returns without
    // touching it, so true is expected there.
    value->SetQualified(true);
    process.Vek();
    EXPECT_EQ(value->GetValid(), c.status_out);
    EXPECT_TRUE(SameNumber(CorrectedValueOf(*value), c.corrected)) << CorrectedValueOf(*value);
    EXPECT_EQ(value->IsQualified(), c.qualified);
    EXPECT_TRUE(SameNumber(RawValueOf(*value), c.raw)) << "the raw value is never changed";
}

using testing::kNaN;

// The wide band of -1e9 to 1e9 ensures that the range check, not the decision, rejects the extreme
// values. In "scaled beyond", raw 1000 passes the first check, but 1000 times 3000 is 3000000, or
// 3000000000 thousandths, above 2147483647; the status becomes 2 and the corrected value stays
// readable.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterProcessTest,
    ::testing::Values(ProcessCase{"zero in a zero band", 0.0, 0, 1.0F, 0.0, 0.0, 0, 0.0, true},
                      ProcessCase{"just above the band", 0.001, 0, 1.0F, 0.0, 0.0, 0, 0.001, false},
                      ProcessCase{"on Min", -1.0, 0, 1.0F, -1.0, 1.0, 0, -1.0, true},
                      ProcessCase{"on Max", 1.0, 0, 1.0F, -1.0, 1.0, 0, 1.0, true},
                      ProcessCase{"largest value", 2147483.647, 0, 1.0F, -1e9, 1e9, 0, 2147483.647, true},
                      ProcessCase{"too large", 2147483.648, 0, 1.0F, -1e9, 1e9, 2, 2147483.648, false},
                      ProcessCase{"smallest value", -2147483.648, 0, 1.0F, -1e9, 1e9, 0, -2147483.648, true},
                      ProcessCase{"too small", -2147483.649, 0, 1.0F, -1e9, 1e9, 2, -2147483.649, false},
                      ProcessCase{"scaled beyond", 1000.0, 0, 3000.0F, -1e9, 1e9, 2, 3000000.0, false},
                      ProcessCase{"NaN is a failed measurement", kNaN, 0, 1.0F, -1e9, 1e9, 2, kNaN, false},
                      ProcessCase{"infinity is a failed measurement", std::numeric_limits<double>::infinity(), 0,
                                  1.0F, -1e9, 1e9, 2, std::numeric_limits<double>::infinity(), false},
                      ProcessCase{"no value is not qualified", 0.5, 1, 1.0F, -1.0, 1.0, 1, 0.5, false},
                      ProcessCase{"earlier range failure stays unqualified", 0.5, 2, 1.0F, -1.0, 1.0, 2, 0.5,
                                  false},
                      ProcessCase{"other status passed through", 0.5, 7, 1.0F, -1.0, 1.0, 7, 0.5, true},
                      ProcessCase{"band with Min above Max", 0.0, 0, 1.0F, 1.0, -1.0, 0, 0.0, false}));

// Takes the absolute value of the corrected value, as a dimension tool does.
class AbsoluteCallback : public SpecialParameterCallback {
public:
    explicit AbsoluteCallback(std::shared_ptr<Parameter> value) : value_(std::move(value)) {}
    void Vek() override {
        seen_raw_ = RawValueOf(*value_);
        auto& corrected = std::get<1>(std::get<2>(std::static_pointer_cast<DoubleValueParameter>(value_)->Value()));
        // Works through a reference into the parameter, so the processor sees the new number when
        // it reads the corrected value again.
        corrected = std::fabs(corrected);
        ++calls_;
    }
    void CacheParamers() override {}
    void UpdateParams() override {}

    double seen_raw_ = 0.0;
    int calls_ = 0;

private:
    std::shared_ptr<Parameter> value_;
};

// With ratio 1 and offset 0, raw -2 is first corrected to -2; the callback turns that into 2,
// which lies within 1 to 3. Judged before the callback, -2 would have been below Min.
TEST(ParameterProcessCallbackTest, CallbackAfterTheWorkDecidesWhatTheDecisionJudges) {
    Quorvane::testing::LocalizationScope localization;
    auto output = ParameterUtility::MakeOutputParameter("Value");
    RawValueOf(*Child(output, 3, 0)) = 1.0;
    RawValueOf(*Child(output, 3, 1)) = 3.0;
    auto value = ParameterUtility::GetOutputValueParameter(output);
    auto callback = std::make_shared<AbsoluteCallback>(value);
    ParameterProcess process(output, {false, callback});
    process.CacheParamers();

    RawValueOf(*value) = -2.0;
    value->SetValid(0);
    process.Vek();
    EXPECT_EQ(callback->calls_, 1);
    EXPECT_DOUBLE_EQ(CorrectedValueOf(*value), 2.0);
    EXPECT_TRUE(value->IsQualified());

    // Status 1 makes Vek return before the later callback, so the count stays at 1. A callback
    // with the run-before flag set would have been called again.
    value->SetValid(1);
    process.Vek();
    EXPECT_EQ(callback->calls_, 1) << "runs only after a good measurement";
}

// Checks the positions and names MakeOutputParameter gives the children, the extension slots, and
// which outputs the lookups refuse.
TEST(ParameterUtilityTest, OutputLayoutAndItsChecks) {
    Quorvane::testing::LocalizationScope localization;
    auto output = ParameterUtility::MakeOutputParameter("Width");
    EXPECT_FALSE(output->IsCollapsed());
    EXPECT_EQ(ParameterUtility::GetOutputValueParameter(output)->GetName(), "Width");
    EXPECT_EQ(Child(output, 2, 0)->GetName(), "Ratio");
    EXPECT_EQ(Child(output, 3, 1)->GetUnitFlag(), "mm");

    auto flag = parameter::ParameterFactory::CreateParameterFromType(Parameter::Boolean);
    // The up slot is index 1, between the value at 0 and the filter group at 2, so the fixed
    // positions stay as they are.
    EXPECT_TRUE(ParameterUtility::InsertParameter(output, flag, true));
    EXPECT_EQ(output->GetParameter(1), flag);
    auto bare = parameter::ParameterFactory::CreateParameterFromType(Parameter::Double);
    // A bare double is no group and has no slots, so the insertion is refused.
    EXPECT_FALSE(ParameterUtility::InsertParameter(bare, flag, false));

    auto count = ParameterUtility::MakeScriptOutputCntParameter("Count");
    auto group = parameter::ParameterFactory::CreateParameterFromTypeT<GroupParameter>();
    group->AddParameter(count, 0);
    // Index 0 holds a 32-bit integer here, and the lookup accepts a double only.
    EXPECT_EQ(ParameterUtility::GetOutputValueParameter(group), nullptr);

    auto script = ParameterUtility::MakeScriptOutputParameter("Script");
    const auto scriptValue = ParameterUtility::GetOutputValueParameter(script);
    ASSERT_NE(scriptValue, nullptr);
    // Until a script supplies a number the raw value is NaN, which needs isnan because an equality
    // check can't match it.
    EXPECT_TRUE(std::isnan(RawValueOf(*scriptValue)));
    EXPECT_FALSE(scriptValue->IsQualified());
    EXPECT_TRUE(scriptValue->IsScript());

    // A script output lacks the layout: its processor stays inert.
    ParameterProcess inert(script, {true, nullptr});
    inert.CacheParamers();
    EXPECT_FALSE(inert.IsBound());
    scriptValue->SetValid(0);
    inert.Vek();
    EXPECT_FALSE(scriptValue->IsQualified());
}

}  // namespace
}  // namespace Quorvane::tools
