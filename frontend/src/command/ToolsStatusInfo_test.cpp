// The status statistics records: the sensor's report read whole, refused
// values, and reports of the wrong shape that leave the panel's records.

#include "command/ToolsStatusInfo.h"

#include "command/CommandTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>

#include <json/value.h>
#include <cmath>

#include <fstream>
#include <sstream>
#include <string>

namespace Quorvane::staticstics {
namespace {

// Reads the shared sample report from the contract directory the build passes in. The expectation
// on the parse does not stop the caller, so after a failed read the caller gets whatever the value
// holds and has to assert on the conversion itself.
Json::Value StatisticsContract() {
    std::ifstream file(std::string(QUORVANE_DESKTOP_MODEL_CONTRACT_DIR) + "/status_statistics.json");
    std::stringstream text;
    text << file.rdbuf();
    Json::Value value;
    EXPECT_TRUE(utility::ParseJsonText(text.str(), value));
    return value;
}

// Takes inline JSON for the cases below; a typo in a literal fails here with its text, so it is
// not mistaken for a refusal by the record under test.
Json::Value Parsed(const char* text) {
    Json::Value value;
    EXPECT_TRUE(utility::ParseJsonText(text, value)) << text;
    return value;
}

// The hub's log lines while it lives.
class StatisticsLog {
public:
    // Starts the hub only when none is running and remembers that in started_, so that a hub
    // started by someone else survives this object. The recorder is made after the start because
    // it listens to the running hub.
    StatisticsLog()
        : started_(!ui::UISignalsAndSlots::IsStartedUp() || ui::UISignalsAndSlots::IsDestroyed()) {
        if (started_) {
            ui::UISignalsAndSlots::StartUp();
        }
        recorder_ = std::make_unique<testing::HubRecorder>();
    }
    // The recorder goes first, while the hub it is attached to still exists; only then is a hub
    // started here shut down.
    ~StatisticsLog() {
        recorder_.reset();
        if (started_) {
            ui::UISignalsAndSlots::ShutDown();
        }
    }
    // A running total, so each case takes the count before the conversion and compares against
    // that instead of against zero.
    std::size_t Lines() const { return recorder_->LogLines().size(); }

private:
    bool started_;
    std::unique_ptr<testing::HubRecorder> recorder_;
};

// Compares the fields with the contract file one by one, so a change to that file has to be
// matched here. The figures also fit each other: range 2.0 is max 3.0 less min 1.0. Size checks
// are assertions because the lines after them index into the lists.
TEST(StatusStatisticsRecords, TheSensorsReportIsReadWhole) {
    ToolsStatusInfo records;
    ASSERT_TRUE(records.ConvertFromJsonValue(StatisticsContract()));
    ASSERT_EQ(records.tools.size(), 2u);
    const ToolStatusInfo& height = *records.tools[0];
    EXPECT_EQ(height.tool_name, "Height");
    EXPECT_EQ(height.tool_runtime_guid, "5b0c3a58-1f2e-4c7d-9a61-0d2e4f6a8b11");
    EXPECT_EQ(height.cur_time_performance, 14u);
    EXPECT_EQ(height.min_time_performance, 9u);
    EXPECT_EQ(height.max_time_performance, 31u);
    EXPECT_EQ(height.mean_time_performance, 18u);
    ASSERT_EQ(height.output_parameters.size(), 1u);
    const OutputParameterStatusInfo& value = *height.output_parameters[0];
    EXPECT_EQ(value.cur_value_valid, 0);
    EXPECT_EQ(value.cur_value, 3.0);
    EXPECT_EQ(value.min_value, 1.0);
    EXPECT_EQ(value.max_value, 3.0);
    EXPECT_EQ(value.mean_value, 2.0);
    EXPECT_EQ(value.range, 2.0);
    EXPECT_EQ(value.standard_deviation, 1.0);
    EXPECT_EQ(value.parameter_name, "Value");
    EXPECT_EQ(value.parameter_guid, "9e4d2c1b-7a6f-4b3e-8d2c-1f0e9a8b7c61");
    EXPECT_EQ(value.invalid_count, 0u);
    EXPECT_EQ(value.overflow_count, 0u);
    EXPECT_EQ(value.qualitified_count, 0u);
    EXPECT_EQ(value.unqualitified_count, 3u);
    EXPECT_FALSE(value.cur_value_qualitified);
    EXPECT_FALSE(value.parameter_pin);
    const ToolStatusInfo& width = *records.tools[1];
    EXPECT_EQ(width.tool_name, "Width");
    ASSERT_EQ(width.output_parameters.size(), 1u);
    EXPECT_EQ(width.output_parameters[0]->mean_value, 5.0);
    EXPECT_EQ(width.output_parameters[0]->standard_deviation, 0.0);
    EXPECT_EQ(width.output_parameters[0]->parameter_guid, "c2b8e4a6-9d3f-4e1c-a7b5-6d8f0e2a4c72");
}

// Fixes what counts as short but acceptable: an empty tool list, a tool without output parameters,
// and one whose "output_parameters" is null all convert, and the members not given keep their
// defaults.
TEST(StatusStatisticsRecords, EmptyAndShortReportsAndElements) {
    ToolsStatusInfo empty;
    EXPECT_TRUE(empty.ConvertFromJsonValue(Parsed(R"({"tools": []})")));
    EXPECT_TRUE(empty.tools.empty());

    ToolsStatusInfo bare;
    ASSERT_TRUE(
        bare.ConvertFromJsonValue(Parsed(R"({"tools": [{"tool_name": "t"}, {"output_parameters": null}]})")));
    ASSERT_EQ(bare.tools.size(), 2u);
    EXPECT_TRUE(bare.tools[0]->output_parameters.empty());
    EXPECT_EQ(bare.tools[0]->cur_time_performance, 0u);
    EXPECT_TRUE(bare.tools[1]->tool_name.empty());

    // A run time written as a whole double reads as its integer.
    ToolStatusInfo tool;
    ASSERT_TRUE(
        tool.ConvertFromJsonValue(Parsed(R"({"cur_time_performance": 1500.0, "output_parameters": [{}]})")));
    EXPECT_EQ(tool.cur_time_performance, 1500u);
    ASSERT_EQ(tool.output_parameters.size(), 1u);
    EXPECT_EQ(tool.output_parameters[0]->qualitified_count, 0u);

    // Writing back yields nothing at any level: a tool and an output parameter report false, the
    // whole record reports true, and the target is still null after all three calls.
    Json::Value written;
    EXPECT_FALSE(tool.ConvertToJsonValue(written));
    EXPECT_FALSE(tool.output_parameters[0]->ConvertToJsonValue(written));
    EXPECT_TRUE(empty.ConvertToJsonValue(written));
    EXPECT_TRUE(written.isNull());
}

// A wrong shape at any depth refuses the whole report, in contrast to a wrong value in a single
// field, which the next test shows is skipped.
TEST(StatusStatisticsRecords, ReportsOfTheWrongShapeLeaveTheRecords) {
    StatisticsLog log;
    // In the last three reports a good part comes before the bad one. With "first" followed by 3,
    // a reader that filled the list as it went would leave "first" behind; the record must change
    // only after everything has been read.
    const char* refused[] = {
        R"({})",
        R"({"tools": null})",
        R"({"tools": {"tool_name": "t"}})",
        R"([])",
        R"({"tools": [{"tool_name": "first"}, 3]})",
        R"({"tools": [{"tool_name": "first"}, {"output_parameters": {}}]})",
        R"({"tools": [{"output_parameters": [{"cur_value": 1}, "x"]}]})",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        ToolsStatusInfo records;
        // A record from an earlier report, named so that both a cleared list and a replaced one
        // are noticed.
        records.tools.push_back(std::make_shared<ToolStatusInfo>());
        records.tools[0]->tool_name = "earlier";
        const std::size_t before = log.Lines();
        EXPECT_FALSE(records.ConvertFromJsonValue(Parsed(text)));
        ASSERT_EQ(records.tools.size(), 1u);
        EXPECT_EQ(records.tools[0]->tool_name, "earlier");
        // Only a lower bound: a refusal must be logged, but the number of lines it takes is left
        // open.
        EXPECT_GE(log.Lines(), before + 1);
    }
}

// Each row gives one member a value its field cannot take. The conversion still succeeds, the
// field keeps what it held, and exactly one line is logged.
TEST(StatusStatisticsRecords, ValuesOutsideTheirFieldsAreRefusedWithOneLine) {
    StatisticsLog log;
    // The rows mark the limits of conversion: -3 does not fit an unsigned count, 1.5 has a
    // fraction where 1500.0 would pass as whole, the number 1 is not accepted as a boolean, and
    // null is refused for parameter_pin although measurements accept it.
    const struct {
        const char* key;
        Json::Value value;
    } cases[] = {
        {"cur_value_valid", "1"},  {"cur_value_valid", Json::Value(Json::arrayValue)},
        {"qualitified_count", -3}, {"invalid_count", 1.5},
        {"cur_value", "1.0"},      {"cur_value_qualitified", 1},
        {"parameter_name", 4},     {"parameter_pin", Json::Value()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.key) + " = " + utility::JsonToStdString(row.value));
        OutputParameterStatusInfo output;
        // Every preset differs from the field's default, so a reset to the default, such as 9
        // becoming 0, fails just as a wrongly stored value does.
        output.cur_value_valid = 2;
        output.qualitified_count = 9;
        output.invalid_count = 4;
        output.cur_value = 0.5;
        output.cur_value_qualitified = true;
        output.parameter_name = "kept";
        output.parameter_pin = true;
        Json::Value element(Json::objectValue);
        element[row.key] = row.value;
        // A valid member beside the bad one shows that reading goes on after the refusal.
        element["mean_value"] = 7.5;
        const std::size_t before = log.Lines();
        EXPECT_TRUE(output.ConvertFromJsonValue(element));
        EXPECT_EQ(log.Lines(), before + 1);
        EXPECT_EQ(output.cur_value_valid, 2);
        EXPECT_EQ(output.qualitified_count, 9u);
        EXPECT_EQ(output.invalid_count, 4u);
        EXPECT_EQ(output.cur_value, 0.5);
        EXPECT_TRUE(output.cur_value_qualitified);
        EXPECT_EQ(output.parameter_name, "kept");
        EXPECT_TRUE(output.parameter_pin);
        EXPECT_EQ(output.mean_value, 7.5) << "the other members are read";
    }
}

// Numbers, booleans and null are all converted without a log line, and only the low eight bits
// remain: 258 is 256 + 2 and gives 2, -1 wraps to 255, and 1.7 loses its fraction and gives 1.
TEST(StatusStatisticsRecords, TheValidityIsAnIntegerKeptInEightBits) {
    StatisticsLog log;
    const struct {
        Json::Value given;
        std::uint8_t stored;
    } cases[] = {{258, 2}, {true, 1}, {false, 0}, {-1, 255}, {1.7, 1}, {Json::Value(), 0}, {3, 3}};
    for (const auto& row : cases) {
        SCOPED_TRACE(utility::JsonToStdString(row.given));
        OutputParameterStatusInfo output;
        // No row expects 9, so a field left untouched cannot pass by chance.
        output.cur_value_valid = 9;
        Json::Value element(Json::objectValue);
        element["cur_value_valid"] = row.given;
        const std::size_t before = log.Lines();
        EXPECT_TRUE(output.ConvertFromJsonValue(element));
        EXPECT_EQ(output.cur_value_valid, row.stored);
        EXPECT_EQ(log.Lines(), before);
    }
}

// Null in a measurement replaces the old value with NaN, whereas text such as "1.0" in the same
// field is refused and leaves the old value standing.
TEST(StatusStatisticsRecords, ValuesTheSensorCouldNotMeasureReadAsNotMeasuredWithoutALine) {
    StatisticsLog log;
    // The sensor writes a value it could not measure (NaN) as null.
    const Json::Value element = Parsed(R"({"parameter_guid": "g", "cur_value_valid": 1, "cur_value": null,
        "min_value": null, "max_value": 2.5, "mean_value": null, "range": null, "standard_deviation": null})");
    OutputParameterStatusInfo output;
    // An earlier measurement that the null has to overwrite.
    output.cur_value = 0.5;
    const std::size_t before = log.Lines();
    EXPECT_TRUE(output.ConvertFromJsonValue(element));
    EXPECT_EQ(log.Lines(), before) << "an invalid measurement is data, not a problem";
    // NaN compares unequal to everything, itself included, so isnan is needed here instead of
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(output.cur_value)) << "never the value of an earlier frame";
    EXPECT_TRUE(std::isnan(output.min_value));
    EXPECT_EQ(output.max_value, 2.5);
    EXPECT_EQ(output.cur_value_valid, 1);
}

}  // namespace
}  // namespace Quorvane::staticstics
