/*
 * Checks the part detection, part matching and HDR models in both directions. Fresh trees are
 * inspected child by child, and then fields are set and sent. For detection and matching, the sent
 * text is read into a second model, so a value written to one path and read from another shows up
 * as a difference. Some parts of the trees belong to the sensor, such as the qualified flags, the
 * run-time GUIDs and the HDR value range, and the tests pin that the models read these or leave
 * them unchanged.
 */
#include "Quorvane/parameter/ParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"
#include "panels/scanmodels/HDRParameterModel.h"
#include "panels/scanmodels/PartDetectionParameterModel.h"
#include "panels/scanmodels/PartMatchingParameterModel.h"
#include "panels/scanmodels/ScanModelsTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace Quorvane::scan {
namespace {

using G = ScanCommonGuid;
using namespace parameter::access;
using parameter::tree::At;

class ScanDetectionModelsTest : public testing::ScanModelFixture {};

TEST_F(ScanDetectionModelsTest, PartDetectionStartsAtZeroAndSendsEveryValueAtItsPath) {
    auto detection = Make<PartDetectionParameterModel>(G::PartDetectionGuid_);
    ASSERT_TRUE(detection);
    const Json::Value fresh = JsonOf(*detection);
    ASSERT_EQ(fresh["value"]["group"].size(), 11u);
    // One type number per child, in order: 2 is a boolean, 3 an integer, 4 a float, and 1 the
    // nested group at child 10.
    const int types[] = {2, 3, 4, 3, 4, 4, 4, 4, 4, 4, 1};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(JsonAt(fresh, {i})["type"].asInt(), types[i]) << i;
        EXPECT_EQ(JsonAt(fresh, {i})["name"].asString(), "") << i;
        // The group has no value of its own and is checked by its four children instead. For the
        // others asDouble serves booleans and integers as well, with false converting to 0.0.
        if (i < 10) {
            EXPECT_EQ(JsonAt(fresh, {i})["value"].asDouble(), 0.0) << i;
        }
    }
    EXPECT_EQ(JsonAt(fresh, {10})["group"].size(), 4u);

    // A different number goes into each float, so two swapped children cannot cancel out when the
    // text is read back.
    detection->detection_enabled = true;
    detection->height_threshold = 1.5f;
    detection->spare_value_7 = 7.0f;
    detection->max_part_length = 300.0f;
    detection->preserve_interior_feature = true;
    detection->edge_filtering_length = 2.25f;
    SendAndCheck(*detection, "FAC872FA-D6CC-4402-8DCA-AB7B1066F08F", false);
    const Json::Value text = made_->LastModelText("parameter_serialize_string");
    EXPECT_EQ(text["guid"].asString(), G::PartDetectionGuid_);
    // A second model reads the sent text, so these values can only come from the command and not
    // from fields left over in the first.
    auto other = Make<PartDetectionParameterModel>(G::PartDetectionGuid_);
    ASSERT_TRUE(other->ConvertJsonToParameter(text));
    other->UpdateParameterToSetting();
    EXPECT_TRUE(other->detection_enabled);
    EXPECT_FLOAT_EQ(other->height_threshold, 1.5f);
    EXPECT_FLOAT_EQ(other->spare_value_7, 7.0f);
    EXPECT_FLOAT_EQ(other->max_part_length, 300.0f);
    EXPECT_TRUE(other->preserve_interior_feature);
    // This flag was never set although the length beside it was, so the two must travel
    // separately.
    EXPECT_FALSE(other->edge_filtering_enabled);
    EXPECT_FLOAT_EQ(other->edge_filtering_length, 2.25f);
}

// Groups 2 and 3 have the same shape: child 0 is the angle, limited to -360 to 360, and children 2
// and 3 are the results, accepted from 0 to 1000. A fresh result is neither qualified nor valid.
TEST_F(ScanDetectionModelsTest, AFreshPartMatchingHoldsFourUnqualifiedResultsWithTheirAcceptanceRange) {
    auto matching = Make<PartMatchingParameterModel>(G::PartMatchingSettingGuid_);
    ASSERT_TRUE(matching);
    const Json::Value fresh = JsonOf(*matching);
    for (int group : {2, 3}) {
        const Json::Value angle = JsonAt(fresh, {group, 0});
        EXPECT_TRUE(angle["range"]["use"].asBool());
        EXPECT_FLOAT_EQ(angle["range"]["min"].asFloat(), -360.0f);
        EXPECT_FLOAT_EQ(angle["range"]["max"].asFloat(), 360.0f);
        for (int index : {2, 3}) {
            SCOPED_TRACE(std::to_string(group) + "." + std::to_string(index));
            const Json::Value result = JsonAt(fresh, {group, index});
            EXPECT_EQ(result["type"].asInt(), 4);
            EXPECT_FLOAT_EQ(result["value"].asFloat(), 0.0f);
            EXPECT_TRUE(result["range"]["use"].asBool());
            EXPECT_FALSE(result["range"]["slider"].asBool());
            EXPECT_FLOAT_EQ(result["range"]["min"].asFloat(), 0.0f);
            EXPECT_FLOAT_EQ(result["range"]["max"].asFloat(), 1000.0f);
            EXPECT_FALSE(result["qualified"].asBool());
            EXPECT_EQ(result["valid"].asInt(), 0);
        }
    }
    // The GUID maps start empty and are filled when a tree is read, as the next test shows.
    EXPECT_TRUE(matching->result_group_guids.empty());
}

TEST_F(ScanDetectionModelsTest, PartMatchingWritesRangesAndValidityKeepsQualifiedAndReadsTheGuids) {
    auto matching = Make<PartMatchingParameterModel>(G::PartMatchingSettingGuid_);
    matching->matching_enabled = true;
    matching->match_algorithm = 1;
    // The braces give value, minimum and maximum. 2000 lies outside 10 to 20 on purpose: the value
    // must be kept as it is, not clamped, and the range must be written beside it.
    matching->bounding_box.first = {2000.0f, 10.0f, 20.0f};
    matching->bounding_box.result_valid = true;
    matching->ellipse.second = {5.0f, 1.0f, 9.0f};
    matching->ellipse.z_angle = 45.0f;
    matching->ellipse.asymmetry = 2;
    matching->UpdateSettingToParameter();
    const Json::Value written = JsonOf(*matching);
    EXPECT_FALSE(JsonAt(written, {2, 2})["qualified"].asBool()) << "the qualified flag stays the sensor's";
    // The box has a single result_valid field, which is written to both of its results as 1.
    EXPECT_EQ(JsonAt(written, {2, 2})["valid"].asInt(), 1);
    EXPECT_EQ(JsonAt(written, {2, 3})["valid"].asInt(), 1);
    EXPECT_FLOAT_EQ(JsonAt(written, {2, 2})["range"]["max"].asFloat(), 20.0f);

    SendAndCheck(*matching, "2692005D-7A49-4054-BB9A-028B9AD7B9B3", false);
    const Json::Value text = made_->LastModelText("part_matching_param_serialize_string");
    EXPECT_EQ(text["guid"].asString(), G::PartMatchingSettingGuid_);
    auto other = Make<PartMatchingParameterModel>(G::PartMatchingSettingGuid_);
    ASSERT_TRUE(other->ConvertJsonToParameter(text));
    other->UpdateParameterToSetting();
    EXPECT_TRUE(other->matching_enabled);
    EXPECT_EQ(other->match_algorithm, 1);
    EXPECT_FLOAT_EQ(other->bounding_box.first.value, 2000.0f);
    EXPECT_FLOAT_EQ(other->bounding_box.first.min, 10.0f);
    EXPECT_TRUE(other->bounding_box.result_valid);
    // Only the bounding box was marked valid, so the ellipse must read back as not valid.
    EXPECT_FALSE(other->ellipse.result_valid);
    EXPECT_FLOAT_EQ(other->ellipse.second.max, 9.0f);
    EXPECT_FLOAT_EQ(other->ellipse.z_angle, 45.0f);
    EXPECT_EQ(other->ellipse.asymmetry, 2);

    // The run-time GUIDs the sensor gave the groups and results.
    ASSERT_EQ(other->result_group_guids.size(), 2u);
    ASSERT_EQ(other->result_parameter_guids.size(), 2u);
    EXPECT_EQ(other->result_group_guids.at(0), JsonAt(text, {2})["run_time_guid"].asString());
    EXPECT_EQ(other->result_group_guids.at(1), JsonAt(text, {3})["run_time_guid"].asString());
    EXPECT_EQ(other->result_parameter_guids.at(0).first, JsonAt(text, {2, 2})["run_time_guid"].asString());
    EXPECT_EQ(other->result_parameter_guids.at(0).second, JsonAt(text, {2, 3})["run_time_guid"].asString());
    EXPECT_EQ(other->result_parameter_guids.at(1).second, JsonAt(text, {3, 3})["run_time_guid"].asString());
    EXPECT_FALSE(other->result_parameter_guids.at(1).first.empty());
}

TEST_F(ScanDetectionModelsTest, AFreshHdrModelAndItsReadBack) {
    auto hdr = Make<HDRParameterModel>(G::HDRParameterGuid_);
    ASSERT_TRUE(hdr);
    const Json::Value fresh = JsonOf(*hdr);
    EXPECT_EQ(JsonAt(fresh, {0})["name"].asString(), "HDR Enable");
    EXPECT_FALSE(JsonAt(fresh, {0})["value"].asBool());
    const Json::Value position = JsonAt(fresh, {1});
    EXPECT_EQ(position["name"].asString(), "K-Position");
    EXPECT_EQ(position["active_index"].asInt(), 0);
    ASSERT_EQ(position["list"].size(), 3u);
    EXPECT_EQ(position["list"][2]["name"].asString(), "Med & High");
    const Json::Value value = JsonAt(fresh, {2});
    EXPECT_EQ(value["name"].asString(), "K-Value");
    EXPECT_EQ(value["value"].asInt(), 10);
    EXPECT_TRUE(value["range"]["use"].asBool());
    EXPECT_EQ(value["range"]["min"].asInt(), 5);
    EXPECT_EQ(value["range"]["max"].asInt(), 500);
    EXPECT_EQ(JsonAt(fresh, {3})["value"].asInt(), 30);
    EXPECT_EQ(JsonAt(fresh, {4})["value"].asInt(), 30);
    EXPECT_EQ(JsonAt(fresh, {5})["value"].asInt(), 40);

    // Before the first update the field is still 0 although the tree's range starts at 5. Limits
    // are only right after UpdateParameterToSetting has run.
    EXPECT_EQ(hdr->k_value_min, 0);
    hdr->UpdateParameterToSetting();
    EXPECT_EQ(hdr->k_value_min, 5) << "the limits come from the range";
    EXPECT_EQ(hdr->k_value_max, 500);
    // Updating from the model's own tree leaves the names and the order empty; the next test shows
    // them filled by a read from the sensor.
    EXPECT_TRUE(hdr->k_position_names.empty()) << "the shown names come with the sensor's list";
    EXPECT_TRUE(hdr->k_position_order.empty());

    // A knee position the list does not offer leaves the active one.
    hdr->k_position = 2;
    hdr->UpdateSettingToParameter();
    hdr->k_position = 7;
    hdr->hdr_enabled = true;
    hdr->t3 = 60;
    SendAndCheck(*hdr, "0F639B05-9480-4904-BA7C-C151AE4C1430", false);
    const Json::Value text = made_->LastModelText("hdr_param_serialize_string");
    EXPECT_EQ(text["guid"].asString(), G::HDRParameterGuid_);
    EXPECT_TRUE(JsonAt(text, {0})["value"].asBool());
    EXPECT_EQ(JsonAt(text, {1})["active_index"].asInt(), 2);
    EXPECT_EQ(JsonAt(text, {5})["value"].asInt(), 60);
}

TEST_F(ScanDetectionModelsTest, TheHdrModelTakesTheSensorsKneePositionsAndLimits) {
    auto sensor = Make<HDRParameterModel>(G::HDRParameterGuid_);
    const auto& root = sensor->GetRootParameter();
    auto list = At<Int32ListOneActiveValueParameter>(root, {1});
    list->RemoveAllItems();
    // Keys that are neither consecutive nor added in ascending order, so that key, position and
    // insertion order can be told apart.
    list->AddListValue(4, "High", "");
    list->AddListValue(1, "Med", "");
    ASSERT_TRUE(list->ActiveListItemByKey(4));
    auto value = At<Int32ValueParameter>(root, {2});
    ValueOf(*value) = 77;
    // The range is marked as not in use, yet its limits of 8 and 300 must still reach the fields.
    RangeOf(*value) = {false, 8, 300, false};
    auto hdr = Make<HDRParameterModel>(G::HDRParameterGuid_);
    ReadFrom(*hdr, *sensor);
    EXPECT_EQ(hdr->k_position, 4);
    // The map leads from shown position to key and is ordered by key: position 0 is key 1 and
    // position 1 is key 4, although 4 was added first. k_position itself holds the key.
    EXPECT_EQ(hdr->k_position_order, (std::map<std::int32_t, std::int32_t>{{0, 1}, {1, 4}}));
    EXPECT_EQ(hdr->k_position_names.at(4), "High");
    EXPECT_EQ(hdr->k_value, 77);
    EXPECT_EQ(hdr->k_value_min, 8);
    EXPECT_EQ(hdr->k_value_max, 300);

    // The limits travel one way only. Changing the field to 1 must leave the 300 in the tree.
    hdr->k_value_max = 1;
    hdr->UpdateSettingToParameter();
    EXPECT_EQ(JsonAt(JsonOf(*hdr), {2})["range"]["max"].asInt(), 300) << "the range is the sensor's";
}

}  // namespace
}  // namespace Quorvane::scan
