/*
 * Checks the statistics on two levels. ParameterStatics is fed single results and compared with an
 * independent calculation or with hand-worked numbers. StatusStaticsManager is then run against a
 * real job with test tools: update, frames, report, and what happens when outputs or tools come
 * and go between these steps.
 */
#include "Quorvane/project/StatusStaticsManager.h"

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolPerformanceStatics.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/project/ParameterStatics.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Quorvane::staticstics {
namespace {

// Two passes in long double: the mean, then the squared deviations from it.
struct Reference {
    double mean = 0.0;
    double deviation = 0.0;
};
// Gives the sample deviation, dividing by n - 1, so it needs at least two values. For 1, 2, 3 the
// mean is 2, the squares add up to 2, and the deviation is sqrt(2 / 2) = 1.
Reference Compute(const std::vector<double>& values) {
    long double sum = 0.0L;
    for (const double v : values) {
        sum += v;
    }
    const long double mean = sum / values.size();
    long double squares = 0.0L;
    for (const double v : values) {
        squares += (v - mean) * (v - mean);
    }
    return {static_cast<double>(mean), static_cast<double>(std::sqrt(squares / (values.size() - 1)))};
}

std::shared_ptr<parameter::DoubleValueParameter> MakeValue() {
    return parameter::ParameterFactory::CreateParameterFromTypeT<parameter::DoubleValueParameter>();
}

TEST(ParameterStaticsTest, ValidSeriesMatchTheReference) {
    // Each series strains the running calculation differently. Equal values must give a deviation
    // of 0, where rounding could push a variance below zero and its root to NaN; 0.1 has no exact
    // binary form. Around 1e9 the squares exceed what a double holds exactly, yet the small
    // distances must survive: mean 1e9 + 10, squares 36 + 9 + 9 + 36 = 90, deviation sqrt(90 / 3),
    // about 5.48.
    const std::vector<std::vector<double>> series = {
        {1.0, 2.0, 3.0},
        {5.0, 5.0, 5.0, 5.0, 5.0},
        {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
        {1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16},
        {-2.5, 7.25, 3.0, -11.0, 0.5, 4.75},
    };
    for (const auto& values : series) {
        SCOPED_TRACE(values.front());
        ParameterStatics statics(MakeValue(), "tool");
        for (const double v : values) {
            statics.TakeResult(v, v > 0.0, 0);
        }
        const auto reference = Compute(values);
        // The tolerance grows with the expected value; the small constant keeps it above zero when
        // that value is 0, as for the deviation of equal values.
        EXPECT_NEAR(statics.mean_value, reference.mean, 1e-12 * std::fabs(reference.mean) + 1e-15);
        EXPECT_NEAR(statics.standard_deviation, reference.deviation, 1e-9 * reference.deviation + 1e-12);
        EXPECT_FALSE(std::isnan(statics.standard_deviation));
        EXPECT_EQ(statics.valid_count, values.size());
        EXPECT_EQ(statics.range, statics.max_value - statics.min_value);
    }
}

TEST(ParameterStaticsTest, FirstResultsAndInvalidOnes) {
    ParameterStatics statics(MakeValue(), "tool");
    EXPECT_EQ(statics.cur_value_valid, 1) << "until the first frame";
    statics.TakeResult(1.0, true, 0);
    EXPECT_EQ(statics.min_value, 1.0);
    EXPECT_EQ(statics.max_value, 1.0);
    EXPECT_EQ(statics.mean_value, 1.0);
    EXPECT_EQ(statics.standard_deviation, 0.0);
    // An unqualified result is still a valid one and enters the mean: (1 + 2) / 2 = 1.5.
    statics.TakeResult(2.0, false, 0);
    EXPECT_EQ(statics.mean_value, 1.5);
    EXPECT_EQ(statics.standard_deviation, 0.0) << "shown from the third value on";
    // The third argument is the validity code: 0 is valid, 1 counts as invalid, 2 and 7 count as
    // overflow. Such results replace the current value and code but leave the extremes, the mean
    // and the valid count alone, so the maximum stays 2 despite the 99.
    statics.TakeResult(99.0, true, 1);
    statics.TakeResult(-99.0, true, 2);
    statics.TakeResult(-99.0, true, 7);
    EXPECT_EQ(statics.cur_value, -99.0);
    EXPECT_EQ(statics.cur_value_valid, 7);
    EXPECT_EQ(statics.invalid_count, 1U);
    EXPECT_EQ(statics.overflow_count, 2U);
    EXPECT_EQ(statics.valid_count, 2U);
    EXPECT_EQ(statics.max_value, 2.0);
    // The valid results are now 1, 2 and 3: mean 2, range 3 - 1 = 2, deviation 1. Only 2 was
    // unqualified, and the three results with a non-zero code count as neither qualified nor
    // unqualified.
    statics.TakeResult(3.0, true, 0);
    EXPECT_EQ(statics.mean_value, 2.0);
    EXPECT_EQ(statics.range, 2.0);
    EXPECT_DOUBLE_EQ(statics.standard_deviation, 1.0);
    EXPECT_EQ(statics.qualitified_count, 2U);
    EXPECT_EQ(statics.unqualitified_count, 1U);
}

class StatusStaticsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        job_ = job::JobManager::Instance().GetDefaultJob();
        ASSERT_NE(job_, nullptr);
    }
    // Uses EXPECT_TRUE because the fatal ASSERT macros of GoogleTest need a function that returns
    // void.
    std::shared_ptr<tools::testing::TestTool> AddTool() {
        auto tool = tools::testing::MakeTestTool();
        EXPECT_TRUE(job_->AppendTool(tool));
        return tool;
    }
    static StatusStaticsManager& Manager() { return StatusStaticsManager::Instance(); }

    // Declared before job_, so the modules are up before SetUp asks for the job, and the job
    // pointer is released before they shut down.
    job::testing::JobModulesScope modules_;
    std::shared_ptr<job::Job> job_;
};

TEST_F(StatusStaticsManagerTest, EveryToolAndActiveDoubleOutputIsObservedAndReportedInJobOrder) {
    const auto second = AddTool();
    const auto first = AddTool();
    // The tool added first is moved behind the other, so a report in order of adding would fail
    // the checks below.
    ASSERT_TRUE(job_->ModifyToolIndex(second->GetRunTimeGuid(), 9));
    // A second output that is switched off; it must not raise the count of four.
    first->GetOutputParameters()[1] = tools::ParameterUtility::MakeOutputParameter("Off");
    tools::ParameterUtility::GetOutputValueParameter(first->GetOutputParameters()[1])->SetActive(false);
    Manager().UpdateStatusStatics();
    EXPECT_EQ(Manager().GetStatics().size(), 4U) << "two tools, one active output each";
    EXPECT_EQ(Manager().GetReportOrder().size(), 4U);

    first->SetFixedValue(2.0);
    second->SetFixedValue(5.0);
    // Three frames, because the deviation is shown from the third valid value on; the 0 expected
    // below is then a calculated one. The statistics are taken after the tools ran, so they see
    // this frame's results.
    for (int frame = 0; frame < 3; ++frame) {
        job_->UpdateToolVekOrder();
        job_->Vek(tools::Tool::ProfileGroup(), tools::Tool::ProfileGroup());
        Manager().VekStatusStatics();
    }
    Json::Value report;
    ASSERT_TRUE(utility::ParseJsonText(Manager().MakeStatusReport(), report));
    ASSERT_EQ(report["tools"].size(), 2U);
    EXPECT_EQ(report["tools"][0]["tool_runtime_guid"].asString(), first->GetRunTimeGuid());
    EXPECT_EQ(report["tools"][1]["tool_runtime_guid"].asString(), second->GetRunTimeGuid());
    const auto& output = report["tools"][1]["output_parameters"][0];
    EXPECT_EQ(output["cur_value"].asDouble(), 5.0);
    EXPECT_EQ(output["mean_value"].asDouble(), 5.0);
    EXPECT_EQ(output["standard_deviation"].asDouble(), 0.0);
    EXPECT_EQ(output["parameter_name"].asString(), "Value");
    EXPECT_EQ(report["tools"][0]["output_parameters"].size(), 1U);

    // Deactivated, the output's statistics go at the next update; active
    // again, they start from zero.
    const auto value = second->OutputValue();
    value->SetActive(false);
    // This update between the two switches is what drops the entry; the one after reactivation
    // creates a new object with its count at 0.
    Manager().UpdateStatusStatics();
    EXPECT_EQ(Manager().GetStatics().count(second->GetOutputParameters().at(0)->GetRunTimeGuid()), 0U);
    value->SetActive(true);
    Manager().UpdateStatusStatics();
    const auto& restarted = static_cast<const ParameterStatics&>(
        *Manager().GetStatics().at(second->GetOutputParameters().at(0)->GetRunTimeGuid()));
    EXPECT_EQ(restarted.valid_count, 0U);

    // A removed tool is left out of the report, also before the update.
    ASSERT_TRUE(job_->RemoveTool(first->GetRunTimeGuid()));
    // No update has run since the removal, so the tool's statistics are still held; the report
    // leaves it out because it asks the job itself.
    ASSERT_TRUE(utility::ParseJsonText(Manager().MakeStatusReport(), report));
    EXPECT_EQ(report["tools"].size(), 1U);
}

TEST_F(StatusStaticsManagerTest, AReportPositionWithoutStatisticsIsSkipped) {
    const auto tool = AddTool();
    Manager().UpdateStatusStatics();
    // Clearing empties the positions as well, so the report has no tools until the next update.
    Manager().ClearStatusStatics();
    Json::Value report;
    ASSERT_TRUE(utility::ParseJsonText(Manager().MakeStatusReport(), report));
    EXPECT_TRUE(report["tools"].isNull());
    Manager().UpdateStatusStatics();
    // Positions and statistics out of step: the report goes on without it.
    const_cast<StatusStaticsManager::StaticsMap&>(Manager().GetStatics()).erase(tool->GetRunTimeGuid());
    std::string text;
    EXPECT_NO_THROW(text = Manager().MakeStatusReport());
    ASSERT_TRUE(utility::ParseJsonText(text, report));
    ASSERT_EQ(report["tools"].size(), 1U);
    // The output's entry still names its tool, so the tool is listed with its output and with 0
    // for the missing times.
    EXPECT_EQ(report["tools"][0]["output_parameters"].size(), 1U);
    EXPECT_EQ(report["tools"][0]["cur_time_performance"].asUInt64(), 0U);
}

}  // namespace
}  // namespace Quorvane::staticstics
