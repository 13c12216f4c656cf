/*
 * Checks how the scan parameter models carry their settings between three forms: public fields, a
 * parameter tree, and the JSON exchanged with the sensor. A read goes from JSON into the tree with
 * ConvertJsonToParameter and from there into the fields with UpdateParameterToSetting;
 * UpdateSettingToParameter goes back from fields to tree, and JsonOf shows the tree, not the
 * fields. A second model of the same class usually plays the sensor, its tree edited directly or
 * filled from its fields. Sends go through the shared command manager, whose exclusive channel
 * stays busy after a send, so a test that sends repeatedly has to reset it in between.
 */
#include "Quorvane/parameter/ParameterAccess.h"
#include "command/CommandModels.h"
#include "common/scan/ScanCommonGuid.h"
#include "panels/scanmodels/FilterParameterModel.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/MatrixEditParameterModel.h"
#include "panels/scanmodels/MotionCalibrationModel.h"
#include "panels/scanmodels/PointCloudGenParameterModel.h"
#include "panels/scanmodels/PointCloudMeasureAreaModel.h"
#include "panels/scanmodels/PointSpacingParamModel.h"
#include "panels/scanmodels/ScanModelParameterModel.h"
#include "panels/scanmodels/ScanModelsTestSupport.h"
#include "panels/scanmodels/ScanSwitchParameterModel.h"
#include "panels/scanmodels/SubSamplingModel.h"
#include "panels/scanmodels/TriggerParameterModel.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cmath>
#include <limits>

namespace Quorvane::scan {
namespace {

using G = ScanCommonGuid;
using namespace parameter::access;
using parameter::tree::At;

// Adds nothing to the fixture; googletest makes a new object for each test, so the modules,
// recorded commands and log lines start afresh every time.
class ScanModelsTest : public testing::ScanModelFixture {};

// --- Profile filters ---

TEST_F(ScanModelsTest, FiltersSendTheirJsonAsFilterDataNamedByTheirOwnGuid) {
    // One model class and one command GUID serve all eight filters, so the "guid" inside the sent
    // text is what tells them apart.
    for (const std::string& guid :
         {G::FilterGapFillingXGuid_, G::FilterGapFillingYGuid_, G::FilterMedianXGuid_, G::FilterMedianYGuid_,
          G::FilterSmoothingXGuid_, G::FilterSmoothingYGuid_, G::FilterDecimationXGuid_,
          G::FilterDecimationYGuid_}) {
        SCOPED_TRACE(guid);
        // The send of the previous round is still pending on the exclusive channel; without this
        // reset the next SendAndCheck would find the channel busy.
        command::CommandManager::Instance().OnShutDown();
        auto filter = Make<FilterParameterModel>(guid);
        ASSERT_TRUE(filter);
        // Type 2 is the boolean child and type 4 the float child, the same two that the next test
        // reaches through At.
        const Json::Value fresh = JsonOf(*filter);
        EXPECT_EQ(JsonAt(fresh, {0})["type"].asInt(), 2);
        EXPECT_EQ(JsonAt(fresh, {1})["type"].asInt(), 4);
        EXPECT_EQ(JsonAt(fresh, {1})["name"].asString(), "");
        // The fields are set without a call to UpdateSettingToParameter. The sent text must still
        // show true and 2.5, so the send has to pick up the fields by itself.
        filter->enable = true;
        filter->value = 2.5f;
        SendAndCheck(*filter, "F0E0FE73-E1D1-43BE-91EE-97F6B470E32D", false);
        const Json::Value text = made_->LastModelText("parameter_serialize_string");
        EXPECT_EQ(text["guid"].asString(), guid);
        EXPECT_TRUE(JsonAt(text, {0})["value"].asBool());
        EXPECT_FLOAT_EQ(JsonAt(text, {1})["value"].asFloat(), 2.5f);
    }
}

TEST_F(ScanModelsTest, AFilterTakesNamesValuesAndTheRangeFromTheSensorAndWritesBackOnlyItsOwn) {
    // This model stands for the sensor: its tree is changed directly, past its fields, so that
    // JsonOf yields what a sensor would report.
    auto sensor = Make<FilterParameterModel>(G::FilterMedianXGuid_);
    auto on = At<BooleanValueParameter>(sensor->GetRootParameter(), {0});
    on->SetActive(false);
    on->SetName("Median X");
    ValueOf(*on) = true;
    auto number = At<FloatValueParameter>(sensor->GetRootParameter(), {1});
    ValueOf(*number) = 5.0f;
    // The order is use, min, max, slider, so this is a range in use from 3 to 9 with a slider.
    RangeOf(*number) = {true, 3.0f, 9.0f, true};
    auto filter = Make<FilterParameterModel>(G::FilterMedianXGuid_);
    // The ASSERT inside ReadFrom leaves that helper alone, not the test, so after a refused read
    // the expectations below still run and fail as well.
    ReadFrom(*filter, *sensor);
    EXPECT_FALSE(filter->active);
    EXPECT_TRUE(filter->enable);
    EXPECT_FLOAT_EQ(filter->value, 5.0f);
    EXPECT_TRUE(filter->value_range.use);
    EXPECT_TRUE(filter->value_range.slider);
    EXPECT_FLOAT_EQ(filter->value_range.min, 3.0f);
    EXPECT_FLOAT_EQ(filter->value_range.max, 9.0f);
    EXPECT_EQ(JsonAt(JsonOf(*filter), {0})["name"].asString(), "Median X");

    // All four fields now differ from the sensor's values. After the write the tree has the new
    // enable and value, while the active flag stays false and the maximum stays 9, although
    // value_range was cleared.
    filter->active = true;
    filter->value_range = {};
    filter->enable = false;
    filter->value = 7.0f;
    filter->UpdateSettingToParameter();
    const Json::Value written = JsonOf(*filter);
    EXPECT_FALSE(JsonAt(written, {0})["active"].asBool()) << "the sensor owns the flag";
    EXPECT_FALSE(JsonAt(written, {0})["value"].asBool());
    EXPECT_FLOAT_EQ(JsonAt(written, {1})["value"].asFloat(), 7.0f);
    EXPECT_FLOAT_EQ(JsonAt(written, {1})["range"]["max"].asFloat(), 9.0f) << "the sensor owns the range";
}

// --- Trigger ---

TEST_F(ScanModelsTest, AFreshTriggerHoldsTheSourcesAndTheRangedChildren) {
    // Paths name child indexes from the root down: {3, 3} is the child with index 3 inside the
    // group that is itself child 3 of the root.
    auto trigger = Make<TriggerParameterModel>(G::TriggleSourceGuid_);
    const Json::Value json = JsonOf(*trigger);
    const Json::Value list = JsonAt(json, {0});
    EXPECT_EQ(list["name"].asString(), "Trigger soruce");
    EXPECT_EQ(list["active_index"].asInt(), 0);
    ASSERT_EQ(list["list"].size(), 3u);
    EXPECT_EQ(list["list"][2]["name"].asString(), "External input");
    EXPECT_FALSE(JsonAt(json, {1})["active"].asBool());
    // Passes both when the child has no "range" member and when it has one that is not in use.
    EXPECT_FALSE(JsonAt(json, {1}).isMember("range") && JsonAt(json, {1})["range"]["use"].asBool());
    const Json::Value reverse = JsonAt(json, {3, 3});
    EXPECT_EQ(reverse["type"].asInt(), 4);
    EXPECT_FLOAT_EQ(reverse["value"].asFloat(), 3.0f);
    EXPECT_TRUE(reverse["range"]["use"].asBool());
    EXPECT_FALSE(reverse["range"]["slider"].asBool());
    EXPECT_FLOAT_EQ(reverse["range"]["min"].asFloat(), 3.0f);
    EXPECT_FLOAT_EQ(reverse["range"]["max"].asFloat(), 196605.0f);
    EXPECT_EQ(JsonAt(json, {2, 0})["name"].asString(), "Frame rate");
    EXPECT_FLOAT_EQ(JsonAt(json, {2, 0})["range"]["max"].asFloat(), 241.362f);
    // Type 17 is the unsigned 64-bit child, reached as UInt64ValueParameter in the next test.
    EXPECT_EQ(JsonAt(json, {6, 0})["type"].asInt(), 17);
}

TEST_F(ScanModelsTest, TheTriggerReadsTheSensorsSourcesKeepsBoundsOfUnusedRangesAndWritesEveryRangeInUse) {
    auto sensor = Make<TriggerParameterModel>(G::TriggleSourceGuid_);
    const auto& root = sensor->GetRootParameter();
    auto list = At<Int32ListOneActiveValueParameter>(root, {0});
    // Key 3 comes on top of the three sources a fresh trigger has, and it must be in the list
    // before it can be made the active one.
    list->AddListValue(3, "Software", "");
    ASSERT_TRUE(list->ActiveListItemByKey(3));
    auto frameRate = At<FloatValueParameter>(root, {2, 0});
    ValueOf(*frameRate) = 50.0f;
    // Not in use, and its bounds 1 and 2 differ from the 7 and 8 put into the reading model below,
    // so bounds copied by mistake would show.
    RangeOf(*frameRate) = {false, 1.0f, 2.0f, false};
    auto encoder = At<FloatValueParameter>(root, {3, 0});
    ValueOf(*encoder) = 4.0f;
    RangeOf(*encoder) = {true, 2.0f, 80.0f, false};
    ValueOf(*At<UInt64ValueParameter>(root, {6, 0})) = 12;
    ValueOf(*At<BooleanValueParameter>(root, {3, 2})) = false;
    ValueOf(*At<Int32ValueParameter>(root, {4, 0})) = 1;

    auto trigger = Make<TriggerParameterModel>(G::TriggleSourceGuid_);
    // The tree of a fresh trigger already lists three sources, but the two maps are filled from it
    // no earlier than UpdateParameterToSetting.
    EXPECT_TRUE(trigger->source_keys.empty()) << "a fresh model knows no sources";
    EXPECT_TRUE(trigger->source_names.empty());
    // Marker values: the range the sensor sends for the frame rate is not in use, so these must
    // survive the read and later be written back.
    trigger->frame_rate_min = 7.0f;
    trigger->frame_rate_max = 8.0f;
    ReadFrom(*trigger, *sensor);
    EXPECT_EQ(trigger->trigger_source, 3);
    // Keys 0 to 2 come from the fresh list and 3 from the source added above.
    EXPECT_EQ(trigger->source_keys, (std::map<int, int>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(trigger->source_names.at(3), "Software");
    EXPECT_FLOAT_EQ(trigger->frame_rate, 50.0f);
    EXPECT_FLOAT_EQ(trigger->frame_rate_min, 7.0f) << "an unused range leaves the bounds";
    EXPECT_FLOAT_EQ(trigger->frame_rate_max, 8.0f);
    EXPECT_FLOAT_EQ(trigger->encoder_spacing, 4.0f);
    EXPECT_FLOAT_EQ(trigger->encoder_spacing_min, 2.0f);
    EXPECT_FLOAT_EQ(trigger->encoder_spacing_max, 80.0f);
    EXPECT_EQ(trigger->filter_width, 12u);
    EXPECT_FALSE(trigger->reverse_distance_auto);
    EXPECT_EQ(trigger->delay_unit, 1);

    // Written back: every ranged float carries the fields' bounds in use
    // without a slider, also the one the sensor sent unused.
    trigger->encoder_spacing_max = 90.0f;
    // 60 lies outside the bounds 7 and 8 held by the fields, and is expected in the tree
    // unchanged: the write does not clamp a value to its range.
    trigger->frame_rate = 60.0f;
    trigger->trigger_source = 1;
    trigger->UpdateSettingToParameter();
    const Json::Value json = JsonOf(*trigger);
    EXPECT_TRUE(JsonAt(json, {2, 0})["range"]["use"].asBool());
    EXPECT_FALSE(JsonAt(json, {2, 0})["range"]["slider"].asBool());
    EXPECT_FLOAT_EQ(JsonAt(json, {2, 0})["range"]["min"].asFloat(), 7.0f);
    EXPECT_FLOAT_EQ(JsonAt(json, {2, 0})["range"]["max"].asFloat(), 8.0f);
    EXPECT_FLOAT_EQ(JsonAt(json, {2, 0})["value"].asFloat(), 60.0f);
    EXPECT_FLOAT_EQ(JsonAt(json, {3, 0})["range"]["max"].asFloat(), 90.0f);
    EXPECT_EQ(JsonAt(json, {0})["active_index"].asInt(), 1);
    // The ranged floats of the tree. {2, 0} was sent with its range unused and {3, 0} with it in
    // use; the other four were not touched by this test.
    for (const std::vector<int>& path : {std::vector<int>{2, 0}, {3, 0}, {3, 3}, {4, 1}, {4, 2}, {5, 1}}) {
        EXPECT_TRUE(JsonAt(json, path)["range"]["use"].asBool());
        EXPECT_FALSE(JsonAt(json, path)["range"]["slider"].asBool());
    }

    // A source the list does not offer leaves the active one.
    trigger->trigger_source = 9;
    // Source 9 is not among the keys 0 to 3, so the list keeps 1 from the write before; it falls
    // back neither to 0 nor to the sensor's 3.
    trigger->UpdateSettingToParameter();
    EXPECT_EQ(JsonAt(JsonOf(*trigger), {0})["active_index"].asInt(), 1);
}

TEST_F(ScanModelsTest, TheTriggerSendsItsWholeTreeWithTheJob) {
    auto trigger = Make<TriggerParameterModel>(G::TriggleSourceGuid_);
    // Both values are set as fields and looked up in the sent text, at {2, 0} and {6, 1}; the send
    // brings the fields into the tree's JSON.
    trigger->frame_rate = 50.0f;
    trigger->debug_enable = true;
    // With true the command must also name the current job. The GUID is kept beside the request,
    // so it is looked for in the members and not in the text.
    SendAndCheck(*trigger, "492BC3FC-9212-4772-B811-5313B8DD35A9", true);
    const Json::Value text = made_->LastModelText("parameter_serialize_string");
    EXPECT_EQ(text["guid"].asString(), G::TriggleSourceGuid_);
    EXPECT_FLOAT_EQ(JsonAt(text, {2, 0})["value"].asFloat(), 50.0f);
    EXPECT_TRUE(JsonAt(text, {6, 1})["value"].asBool());
}

// --- Point spacing, uniform spacing, intensity ---

TEST_F(ScanModelsTest, PointSpacingHoldsItsRangeAndSendsTheValueAlone) {
    auto spacing = Make<PointSpacingParamModel>(G::SensorPointSpacing_);
    const Json::Value fresh = JsonAt(JsonOf(*spacing), {0});
    EXPECT_EQ(fresh["type"].asInt(), 4);
    EXPECT_FLOAT_EQ(fresh["value"].asFloat(), 0.05f);
    EXPECT_TRUE(fresh["range"]["use"].asBool());
    EXPECT_FLOAT_EQ(fresh["range"]["min"].asFloat(), 0.05f);
    EXPECT_FLOAT_EQ(fresh["range"]["max"].asFloat(), 0.17f);
    EXPECT_TRUE(fresh["active"].asBool());
    EXPECT_EQ(fresh["name"].asString(), "");

    auto sensor = Make<PointSpacingParamModel>(G::SensorPointSpacing_);
    auto child = At<FloatValueParameter>(sensor->GetRootParameter(), {0});
    ValueOf(*child) = 0.08f;
    // Bounds 0.5 to 0.9 do not overlap the model's own 0.05 to 0.17, so taking over an unused
    // range would be noticed. The value and the active flag are read regardless of it.
    RangeOf(*child) = {false, 0.5f, 0.9f, false};
    child->SetActive(false);
    ReadFrom(*spacing, *sensor);
    EXPECT_FLOAT_EQ(spacing->value, 0.08f);
    EXPECT_FALSE(spacing->active);
    EXPECT_FLOAT_EQ(spacing->value_min, 0.05f) << "a range without use leaves the bounds";
    EXPECT_FLOAT_EQ(spacing->value_max, 0.17f);

    spacing->value = 0.1f;
    const auto command = SendAndCheck(*spacing, "67D76724-9620-47F3-BC60-C6076DCDEFD9", true);
    // SendAndCheck returns null when no command was made, so the pointer is tested before its
    // members are read.
    ASSERT_TRUE(command);
    EXPECT_FLOAT_EQ(command->members["solution"].asFloat(), 0.1f);
    EXPECT_FALSE(command->members.isMember("parameter_serialize_string"));
    // The command took 0.1 straight from the field, while the tree still has the 0.08 read from
    // the sensor. Until UpdateSettingToParameter or a new read, field and tree differ.
    EXPECT_FLOAT_EQ(JsonAt(JsonOf(*spacing), {0})["value"].asFloat(), 0.08f) << "the send leaves the tree";
}

TEST_F(ScanModelsTest, SwitchesSendTheirFlagEvenWhenTheTreeHoldsItAlready) {
    // The columns are the model GUID, the name of the root value, the GUID of the command and the
    // request member that carries the flag.
    const struct Case {
        std::string guid;
        const char* name;
        const char* command;
        const char* member;
    } cases[] = {
        {G::ScanUniformSpacingGuid_, "Uniform Spacing", "80A48924-29CD-41D9-AD22-479E78280B33", "uniform"},
        {G::ScanCollectIntensity_, "Collect intensity", "D948B2AB-58DD-4A7A-8BE0-B15459793DBC",
         "collect_intensity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        command::CommandManager::Instance().OnShutDown();
        auto model = Make<ScanSwitchParameterModel>(c.guid);
        ASSERT_TRUE(model);
        const Json::Value fresh = JsonOf(*model);
        // The flag is the root value itself, not a child of a group, so it is read directly from
        // "value" without a path.
        EXPECT_EQ(fresh["value"]["type"].asInt(), 2);
        EXPECT_EQ(fresh["value"]["name"].asString(), c.name);
        EXPECT_FALSE(fresh["value"]["value"].asBool());
        // False comes first because the fresh tree already holds false: a send that skipped
        // unchanged values would make no command here.
        for (bool enable : {false, true}) {
            // Frees the channel for the second send, since the first one is still pending.
            command::CommandManager::Instance().OnShutDown();
            model->enable = enable;
            const auto command = SendAndCheck(*model, c.command, true);
            ASSERT_TRUE(command);
            // Comparing whole JSON values also checks the type. A missing member is null and
            // differs from false, whereas asBool would read it as false and let the first round
            // pass.
            EXPECT_EQ(command->members[c.member], Json::Value(enable));
        }
        EXPECT_FALSE(JsonOf(*model)["value"]["value"].asBool()) << "the send leaves the tree";
    }
}

// --- Sub-sampling, scan mode, motion calibration ---

TEST_F(ScanModelsTest, SubSamplingSendsTheFlagAloneWithoutTheJob) {
    auto model = Make<SubSamplingModel>(G::SubSamplingGuid_);
    model->sub_sampling_state = true;
    const auto command = SendAndCheck(*model, "6E78DA75-BDBA-473F-A8B2-7D94CA18AB8D", false);
    ASSERT_TRUE(command);
    // Comparing the full list of names makes any further member fail, a job GUID or a serialized
    // text included.
    EXPECT_EQ(command->members.getMemberNames(), (std::vector<std::string>{"sub_sampling_state"}));
    EXPECT_TRUE(command->members["sub_sampling_state"].asBool());
    // The flag went out from the field; the tree keeps its false.
    EXPECT_FALSE(JsonAt(JsonOf(*model), {0})["value"].asBool());
}

TEST_F(ScanModelsTest, TheScanModeIsTheRootValueAndTravelsAsText) {
    auto model = Make<ScanModelParameterModel>(G::ScanModeGuid_);
    const Json::Value fresh = JsonOf(*model);
    EXPECT_EQ(fresh["value"]["type"].asInt(), 3);
    EXPECT_EQ(fresh["value"]["name"].asString(), "Scan Model");
    EXPECT_EQ(fresh["value"]["value"].asInt(), 1);
    // The fresh mode is 1, so a 0 in the sent text can come from nowhere but this field.
    model->scan_mode = 0;
    SendAndCheck(*model, "3A88AEAC-1308-4C4B-8E8E-8BD25CA337E7", false);
    // The text has its own key here, "scan_model_str", instead of the "parameter_serialize_string"
    // of the filters and the trigger.
    const Json::Value text = made_->LastModelText("scan_model_str");
    EXPECT_EQ(text["guid"].asString(), G::ScanModeGuid_);
    EXPECT_EQ(text["value"]["value"].asInt(), 0);
}

TEST_F(ScanModelsTest, MotionCalibrationSendsItsValuesInCmdInfo) {
    // Sent as made, so the numbers below are the model's defaults.
    auto model = Make<MotionCalibrationModel>(G::MotionCalibration_);
    auto command = SendAndCheck(*model, "470D6737-2DD2-4064-B76D-D648BD766E58", false);
    ASSERT_TRUE(command);
    // The values travel as a JSON object, not as serialized text, and can be read without parsing.
    const Json::Value info = command->members["cmd_info"];
    EXPECT_EQ(info["modify_type"].asInt(), -1);
    EXPECT_TRUE(info["global_setting"].asBool());
    EXPECT_DOUBLE_EQ(info["resolution"].asDouble(), 0.0001);
    EXPECT_DOUBLE_EQ(info["speed"].asDouble(), 0.0);

    // Fields through the tree and back, bounds included.
    model->global_setting = false;
    model->resolution = 0.002;
    // Of the resolution's bounds the upper one alone is changed, so the lower must come back as
    // its default 0.00001.
    model->resolution_max = 0.5;
    model->encoder_info = 7;
    model->speed = 12.5;
    model->speed_min = 1.0;
    // ReadFrom takes the JSON of the tree, so without this step the other model would receive the
    // defaults instead of the fields just set.
    model->UpdateSettingToParameter();
    auto other = Make<MotionCalibrationModel>(G::MotionCalibration_);
    ReadFrom(*other, *model);
    EXPECT_FALSE(other->global_setting);
    EXPECT_DOUBLE_EQ(other->resolution, 0.002);
    EXPECT_DOUBLE_EQ(other->resolution_max, 0.5);
    EXPECT_DOUBLE_EQ(other->resolution_min, 0.00001);
    EXPECT_EQ(other->encoder_info, 7);
    EXPECT_DOUBLE_EQ(other->speed, 12.5);
    EXPECT_DOUBLE_EQ(other->speed_min, 1.0);
    // The bounds pass in both directions here, unlike the filter's range, which the write leaves
    // to the sensor.
    EXPECT_TRUE(JsonAt(JsonOf(*other), {3})["range"]["use"].asBool());
}

// --- Matrix, point-cloud generation, measure area ---

TEST_F(ScanModelsTest, AFreshMatrixIsTwoByTwoWithAnEmptyGroupAndStillSends) {
    auto matrix = Make<MatrixEditParameterModel>(G::MatrixEditGuid_);
    const Json::Value fresh = JsonOf(*matrix);
    EXPECT_EQ(JsonAt(fresh, {0})["value"].asInt(), 2);
    EXPECT_EQ(JsonAt(fresh, {1})["value"].asInt(), 2);
    EXPECT_EQ(JsonAt(fresh, {2})["type"].asInt(), 1);
    // Holds for an empty list as well as for an absent "group" member.
    EXPECT_TRUE(JsonAt(fresh, {2})["group"].empty());
    SendAndCheck(*matrix, "83FC654B-1719-4441-B0F4-611C1422C8C0", false);
    const Json::Value text = made_->LastModelText("parameter_serialize_string");
    EXPECT_EQ(JsonAt(text, {0})["value"].asInt(), 2);
    EXPECT_TRUE(JsonAt(text, {2})["group"].empty());
}

TEST_F(ScanModelsTest, MatrixEntriesReadBackWithTheFirstOfADeviceWhateverTheirColumn) {
    auto sensor = Make<MatrixEditParameterModel>(G::MatrixEditGuid_);
    // A cell lists placed, row, column, reversed and bank, so A1 is placed at row 0, column 1,
    // reversed, on bank 3.
    sensor->matrix_table = {{"A1", {true, 0, 1, true, 3}}};
    sensor->column_count = 3;
    sensor->UpdateSettingToParameter();
    // Points into the sensor's own tree, where the update has just written A1 as entry 0; the
    // entries added below therefore become part of what the sensor reports.
    auto entries = At<GroupParameter>(sensor->GetRootParameter(), {2});
    // Index 1: the same device again; index 2: a column far past the last.
    auto second = Make<MatrixEditParameterModel>(G::MatrixEditGuid_);
    // The table is keyed by device and cannot hold A1 twice, so the duplicate is built in a
    // separate model and its entry {2, 0} is added to the sensor's group.
    second->matrix_table = {{"A1", {false, 1, 0, false, 0}}};
    second->UpdateSettingToParameter();
    entries->AddParameter(At<GroupParameter>(second->GetRootParameter(), {2, 0}), 1);
    auto wide = Make<MatrixEditParameterModel>(G::MatrixEditGuid_);
    wide->matrix_table = {{"B2", {true, 0, 64, false, 0}}};
    wide->UpdateSettingToParameter();
    entries->AddParameter(At<GroupParameter>(wide->GetRootParameter(), {2, 0}), 2);

    auto matrix = Make<MatrixEditParameterModel>(G::MatrixEditGuid_);
    ReadFrom(*matrix, *sensor);
    EXPECT_EQ(matrix->column_count, 3);
    // Three entries give two devices. For A1 entry 0 wins: placed with bank 3, not the unplaced
    // cell with bank 0 from entry 1.
    ASSERT_EQ(matrix->matrix_table.size(), 2u);
    const auto& cell = matrix->matrix_table.at("A1");
    EXPECT_TRUE(cell.placed);
    EXPECT_EQ(cell.row, 0);
    EXPECT_EQ(cell.column, 1);
    EXPECT_TRUE(cell.reversed);
    EXPECT_EQ(cell.bank, 3);
    // The column is kept at 64 although the sensor reports 3 columns.
    EXPECT_EQ(matrix->matrix_table.at("B2").column, 64);
}

TEST_F(ScanModelsTest, MatrixKeepsEveryDevice) {
    auto sensor = Make<MatrixEditParameterModel>(G::MatrixEditGuid_);
    // Two rows are filled column by column: device 65 gets row 1, column 32. No two devices share
    // a cell, so none could be dropped for that reason.
    for (int i = 0; i < 66; ++i) {
        sensor->matrix_table["D" + std::to_string(i)] = {true, i % 2, i / 2, false, 0};
    }
    sensor->UpdateSettingToParameter();
    auto matrix = Make<MatrixEditParameterModel>(G::MatrixEditGuid_);
    ReadFrom(*matrix, *sensor);
    EXPECT_EQ(matrix->matrix_table.size(), 66u);
}

TEST_F(ScanModelsTest, MatrixEntriesOfAnotherShapeAreRefused) {
    auto sensor = Make<MatrixEditParameterModel>(G::MatrixEditGuid_);
    // Puts a plain integer where the matrix expects an entry group.
    At<GroupParameter>(sensor->GetRootParameter(), {2})->AddParameter(MakeWith<Int32ValueParameter>(5), 0);
    auto matrix = Make<MatrixEditParameterModel>(G::MatrixEditGuid_);
    matrix->matrix_table = {{"A1", {}}};
    // A1 has to be in the tree as well, because the fields are filled from the tree again after
    // the refused read.
    matrix->UpdateSettingToParameter();
    EXPECT_FALSE(matrix->ConvertJsonToParameter(JsonOf(*sensor)));
    // Shows that the refusal left the tree as it was: had the read cleared or partly replaced the
    // entries, A1 would vanish from the table here.
    matrix->UpdateParameterToSetting();
    EXPECT_EQ(matrix->matrix_table.count("A1"), 1u);
}

TEST_F(ScanModelsTest, PointCloudGenerationReadsBackItsDefaultsAndSendsItsFields) {
    auto generation = Make<PointCloudGenParameterModel>(G::PointCloudGenGuid_);
    // These two fields are never written to the tree, so the update below replaces 3 with the
    // tree's 1 and 2.0 with its 10.0.
    generation->generation_type = 3;
    generation->length = 2.0;
    generation->UpdateParameterToSetting();
    EXPECT_EQ(generation->generation_type, 1);
    EXPECT_EQ(generation->start_trigger, 0);
    EXPECT_DOUBLE_EQ(generation->length, 10.0);
    EXPECT_DOUBLE_EQ(generation->max_length, 20.0);
    EXPECT_EQ(generation->trigger, 0);
    EXPECT_FALSE(generation->software_start);
    EXPECT_DOUBLE_EQ(generation->encoder_resolution, 1.0);

    generation->generation_type = 2;
    generation->max_length = 55.5;
    generation->software_start = true;
    SendAndCheck(*generation, "BFE87D3A-88AA-4933-A520-724E62E09A0D", false);
    auto other = Make<PointCloudGenParameterModel>(G::PointCloudGenGuid_);
    // The sent text is fed back as if it came from the sensor, so both directions must use the
    // same JSON form.
    ASSERT_TRUE(other->ConvertJsonToParameter(made_->LastModelText("parameter_serialize_string")));
    other->UpdateParameterToSetting();
    EXPECT_EQ(other->generation_type, 2);
    EXPECT_DOUBLE_EQ(other->max_length, 55.5);
    EXPECT_TRUE(other->software_start);
}

TEST_F(ScanModelsTest, TheMeasureAreaKeepsItsOrderAndRefusesAreasOfFewerThanSixValues) {
    auto area = Make<PointCloudMeasureAreaModel>(G::PointCloudMeasureRange_);
    EXPECT_EQ(JsonOf(*area)["value"]["name"].asString(), "PointCloudMeasureAreaModel");
    area->area = {1, 2, 3, 4, 5, 6};
    area->UpdateSettingToParameter();
    auto other = Make<PointCloudMeasureAreaModel>(G::PointCloudMeasureRange_);
    ReadFrom(*other, *area);
    EXPECT_EQ(other->area, area->area);

    // Five values and none at all: one short of the minimum, and the empty case.
    for (const std::vector<float>& few : {std::vector<float>{1, 2, 3, 4, 5}, std::vector<float>{}}) {
        auto sensor = Make<PointCloudMeasureAreaModel>(G::PointCloudMeasureRange_);
        ValueOf(*At<FloatArrayValueParameter>(sensor->GetRootParameter(), {0})) = few;
        EXPECT_FALSE(other->ConvertJsonToParameter(JsonOf(*sensor))) << few.size();
        // Copies from the tree again, so the old 1 to 6 appear only if the refused read did not
        // touch it.
        other->UpdateParameterToSetting();
        EXPECT_EQ(other->area, area->area);
    }
    // Six values are taken as the sensor gives them, a seventh left out.
    const float inf = std::numeric_limits<float>::infinity();
    auto sensor = Make<PointCloudMeasureAreaModel>(G::PointCloudMeasureRange_);
    // The sixth value is infinite and below the others, and is still expected unchanged: values
    // are neither sorted nor checked for being finite. ReadFrom passes the JSON value itself, not
    // text, so no JSON writer has to express the infinity.
    ValueOf(*At<FloatArrayValueParameter>(sensor->GetRootParameter(), {0})) = {7, 8, 9, 10, 11, -inf, 13};
    ReadFrom(*other, *sensor);
    EXPECT_EQ(other->area, (std::array<float, 6>{7, 8, 9, 10, 11, -inf}));
}

// The job state: one integer named "Job State", 1 when made, sent as the
// job-state text, and read by the command steps through the manager.
TEST_F(ScanModelsTest, TheJobStateIsOneNamedIntegerSentAsItsText) {
    auto state = Make<JobStateParameterModel>(G::JobStateModeGuid_);
    ASSERT_TRUE(state);
    const Json::Value fresh = JsonOf(*state);
    EXPECT_EQ(fresh["value"]["type"].asInt(), 3);
    EXPECT_EQ(fresh["value"]["name"].asString(), "Job State");
    EXPECT_EQ(fresh["value"]["value"].asInt(), 1);
    // Field and tree start out equal, so a state sent before any read is 1.
    EXPECT_EQ(state->job_state, 1);

    state->job_state = 3;
    SendAndCheck(*state, "9E9865B5-3303-4B69-AD0D-22645655231D", false);
    const Json::Value text = made_->LastModelText("job_state_str");
    EXPECT_EQ(text["guid"].asString(), G::JobStateModeGuid_);
    EXPECT_EQ(text["value"]["value"].asInt(), 3);

    // The model from Make stands alone and is not registered with the manager, so its 3 is not
    // seen here. The answer 0 also differs from the 1 of a fresh model.
    EXPECT_EQ(command::CommandModels::ScanModels()->GetJobState(), 0) << "no job-state model in the manager";
    Json::Value setting;
    // The sent text has the form of one entry in a setting's "list", so it can be given to the
    // manager directly.
    setting["list"].append(text);
    ASSERT_TRUE(Manager().ConvertJsonToSettingParameter(setting));
    // The same two steps as for a single model: the conversion fills the trees, this call copies
    // them into the fields.
    Manager().UpdateAllParameterToSetting();
    EXPECT_EQ(command::CommandModels::ScanModels()->GetJobState(), 3);
}

}  // namespace
}  // namespace Quorvane::scan
