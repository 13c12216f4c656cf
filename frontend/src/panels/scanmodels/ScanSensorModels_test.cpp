/*
 * Checks how the advanced and the transformation model carry values between fields, tree, JSON and
 * command. A second model instance usually plays the sensor: its tree is set up by hand, ReadFrom
 * brings it into the model under test, and JsonOf or SendAndCheck shows what comes out. Two rules
 * recur: list fields hold positions while tree and command hold keys, and sending these models
 * reads the fields without writing them into the tree.
 */
#include "Quorvane/parameter/ParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"
#include "panels/scanmodels/ScanModelsTestSupport.h"
#include "panels/scanmodels/SensorAdvancedParameterModel.h"
#include "panels/scanmodels/SensorTransformationParameterModel.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <initializer_list>
#include <utility>

namespace Quorvane::scan {
namespace {

using G = ScanCommonGuid;
using namespace parameter::access;
using parameter::tree::At;

class ScanSensorModelsTest : public testing::ScanModelFixture {
protected:
    // A sensor's advanced model whose list at index offers the keys, key active.
    static std::shared_ptr<SensorAdvancedParameterModel> SensorWithList(std::uint32_t index,
                                                                        std::initializer_list<int> keys,
                                                                        int active) {
        auto sensor = Make<SensorAdvancedParameterModel>(G::SensorAdvancedGuid_);
        auto list = At<Int32ListOneActiveValueParameter>(sensor->GetRootParameter(), {index});
        // A fresh list brings items of its own, such as "Custom" in list 0; clearing them leaves
        // exactly the keys passed in.
        list->RemoveAllItems();
        for (int key : keys) {
            list->AddListValue(key, "item " + std::to_string(key), "");
        }
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // do not fit a function that returns one. The active key has to be among keys.
        EXPECT_TRUE(list->ActiveListItemByKey(active));
        return sensor;
    }
};

TEST_F(ScanSensorModelsTest, AFreshAdvancedModelListsItsChildrenWithSpotWidthMinUnderEight) {
    auto advanced = Make<SensorAdvancedParameterModel>(G::SensorAdvancedGuid_);
    ASSERT_TRUE(advanced);
    const Json::Value fresh = JsonOf(*advanced);
    EXPECT_EQ(fresh["value"]["name"].asString(), "Advance material");
    // Pairs a child's index in the tree with its name. The minimum width sits at 8, apart from the
    // maximum at 2, so code that addresses children by index must not assume they are neighbours.
    const std::pair<int, const char*> names[] = {
        {0, "Material"}, {1, "Spot threshold"}, {2, "Spot width max"}, {3, "Spot Selection"}, {4, "Analog"},
        {5, "Digital"},  {6, "Sensitivity"},    {7, "Threshold"},      {8, "Spot width min"}};
    for (const auto& [index, name] : names) {
        EXPECT_EQ(JsonAt(fresh, {index})["name"].asString(), name) << index;
    }
    EXPECT_EQ(JsonAt(fresh, {8})["value"].asInt(), 1);
    EXPECT_EQ(JsonAt(fresh, {2})["value"].asInt(), 31);
    EXPECT_EQ(JsonAt(fresh, {5})["type"].asInt(), 4);
    // 1.024 has no exact binary form, hence the tolerant float comparison.
    EXPECT_FLOAT_EQ(JsonAt(fresh, {5})["value"].asFloat(), 1.024f);
    EXPECT_EQ(JsonAt(fresh, {0})["list"][0]["name"].asString(), "Custom");
    EXPECT_EQ(JsonAt(fresh, {3})["list"].size(), 5u);
    EXPECT_EQ(JsonAt(fresh, {3})["list"][3]["name"].asString(), "Continuity");
}

// The panels write combo positions; the tree and the command get the keys,
// however often the fields are written into the tree.
TEST_F(ScanSensorModelsTest, MaterialAndSpotSelectionStayPositionsAndTravelAsKeys) {
    auto advanced = Make<SensorAdvancedParameterModel>(G::SensorAdvancedGuid_);
    ReadFrom(*advanced, *SensorWithList(0, {0, 5}, 5));
    // Key 5 is the second item of {0, 5}, so the field becomes position 1.
    EXPECT_EQ(advanced->material, 1);
    // material_keys leads from position to key, whereas material_names is looked up by key.
    EXPECT_EQ(advanced->material_keys, (std::map<std::int32_t, std::int32_t>{{0, 0}, {1, 5}}));
    EXPECT_EQ(advanced->material_names.at(5), "item 5");
    // Two rounds show that writing does not turn the field into a key: were material 5 after the
    // first round, the second would look for a position 5 that the two-item list lacks.
    for (int round = 0; round < 2; ++round) {
        advanced->UpdateSettingToParameter();
        EXPECT_EQ(advanced->material, 1) << "the field stays a position";
        EXPECT_EQ(JsonAt(JsonOf(*advanced), {0})["active_index"].asInt(), 5);
    }

    auto spots = Make<SensorAdvancedParameterModel>(G::SensorAdvancedGuid_);
    ReadFrom(*spots, *SensorWithList(3, {0, 2, 3}, 0));
    // With keys {0, 2, 3}, position 1 means key 2. If the first update stored that 2 back in the
    // field, the second would read it as position 2 and activate key 3.
    spots->spot_selection = 1;
    spots->UpdateSettingToParameter();
    spots->UpdateSettingToParameter();
    EXPECT_EQ(JsonAt(JsonOf(*spots), {3})["active_index"].asInt(), 2) << "position 1 is key 2, twice";
    EXPECT_EQ(spots->SpotSelectionKey(), 2);

    // This model's spot list was read from a sensor that kept the five fresh items, so 4 is its
    // last position, and there the key is 4 as well. Material still stands at position 1 from the
    // read above.
    advanced->spot_selection = 4;
    advanced->spot_threshold = 40;
    advanced->spot_width_max = 60;
    advanced->spot_width_min = 3;
    const auto command = SendAndCheck(*advanced, "8ED26D98-EF45-4556-92BF-CFEC2AC311D9", false);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->members["material_type"].asInt(), 5) << "the key, not the position";
    EXPECT_EQ(command->members["spot_selection"].asInt(), 4);
    EXPECT_EQ(command->members["spot_threshold"].asInt(), 40);
    EXPECT_EQ(command->members["spot_width_max"].asInt(), 60);
    EXPECT_EQ(command->members["spot_width_min"].asInt(), 3);
    // This command carries its values as separate members, not as the model's JSON text.
    EXPECT_FALSE(command->members.isMember("parameter_serialize_string"));
    // 10 is the value read from the sensor; the 40 set above went into the command from the field
    // alone.
    EXPECT_EQ(JsonAt(JsonOf(*advanced), {1})["value"].asInt(), 10) << "the send leaves the tree";
}

// A reply whose list names an active key none of its items has (items 0
// and 5, key 1 active) is refused: the model keeps what it had, so a send
// carries the key shown, not the item at position 1.
TEST_F(ScanSensorModelsTest, AnActiveKeyThatNoItemHasIsRefused) {
    // Index 0 is the material list and 3 the spot selection; both have to refuse such a reply.
    for (const std::uint32_t index : {0u, 3u}) {
        auto advanced = Make<SensorAdvancedParameterModel>(G::SensorAdvancedGuid_);
        ReadFrom(*advanced, *SensorWithList(index, {0, 5}, 0));
        Json::Value reply = JsonOf(*SensorWithList(index, {0, 5}, 5));
        for (Json::Value& entry : reply["value"]["group"]) {
            // Entries are matched by their own "index" member, not by their place in the group
            // array.
            if (entry["index"].asUInt() == index) {
                // 1 is a valid position in {0, 5} but no key, so code that mixed up the two would
                // accept it and pick key 5.
                entry["value"]["active_index"] = 1;
            }
        }
        EXPECT_FALSE(advanced->ConvertJsonToParameter(reply)) << "list " << index;
        EXPECT_TRUE(Logged("which none of its items has")) << "list " << index;
        // Copying the tree into the fields after the refusal would bring out a partly read tree;
        // key 0 from the first read must still be active.
        advanced->UpdateParameterToSetting();
        EXPECT_EQ(index == 0 ? advanced->MaterialKey() : advanced->SpotSelectionKey(), 0) << "list " << index;
    }
}

TEST_F(ScanSensorModelsTest, AdvancedValuesCarryTheSensorsFlagsAndRangesWhichStayTheSensors) {
    auto sensor = Make<SensorAdvancedParameterModel>(G::SensorAdvancedGuid_);
    const auto& root = sensor->GetRootParameter();
    auto threshold = At<Int32ValueParameter>(root, {1});
    ValueOf(*threshold) = 12;
    threshold->SetActive(false);
    // The parameter's range lists the minimum before the maximum: 1, then 255.
    RangeOf(*threshold) = {true, 1, 255, true};
    auto digital = At<FloatValueParameter>(root, {5});
    ValueOf(*digital) = 2.5f;
    RangeOf(*digital) = {true, 0.5f, 4.0f, false};
    ValueOf(*At<Int32ValueParameter>(root, {8})) = 4;
    At<Int32ListOneActiveValueParameter>(root, {0})->SetActive(true);

    auto advanced = Make<SensorAdvancedParameterModel>(G::SensorAdvancedGuid_);
    ReadFrom(*advanced, *sensor);
    EXPECT_EQ(advanced->spot_threshold, 12);
    EXPECT_FALSE(advanced->spot_threshold_active);
    // RangeRecord takes the maximum first, so the sensor's 1 to 255 appears here as 255, 1.
    EXPECT_EQ(advanced->spot_threshold_range, (RangeRecord<std::int32_t>{true, 255, 1, true}));
    EXPECT_FLOAT_EQ(advanced->digital, 2.5f);
    EXPECT_FLOAT_EQ(advanced->digital_range.max, 4.0f);
    EXPECT_EQ(advanced->spot_width_min, 4);
    EXPECT_TRUE(advanced->material_active);

    // Flag, range and value are all changed in the fields, but just the value 20 may reach the
    // tree: the flag stays false and the maximum 255, as the sensor gave them.
    advanced->spot_threshold_active = true;
    advanced->spot_threshold_range = {};
    advanced->spot_threshold = 20;
    advanced->UpdateSettingToParameter();
    const Json::Value written = JsonAt(JsonOf(*advanced), {1});
    EXPECT_EQ(written["value"].asInt(), 20);
    EXPECT_FALSE(written["active"].asBool());
    EXPECT_EQ(written["range"]["max"].asInt(), 255);
}

TEST_F(ScanSensorModelsTest, TheTransformationSendsItsSixValuesInAxisOrder) {
    auto transform = Make<SensorTransformationParameterModel>(G::SensorTransformationGuid_);
    ASSERT_TRUE(transform);
    const Json::Value fresh = JsonOf(*transform);
    EXPECT_EQ(fresh["value"]["name"].asString(), "Transformation");
    EXPECT_EQ(JsonAt(fresh, {0})["name"].asString(), "x offset");
    EXPECT_EQ(JsonAt(fresh, {5})["name"].asString(), "z angle");
    EXPECT_FALSE(JsonAt(fresh, {2})["active"].asBool());
    auto command = SendAndCheck(*transform, "D2125F5A-4A3C-4542-88AD-B08F1EDE985B", false);
    ASSERT_TRUE(command);
    // The zeros are appended as doubles because jsoncpp's equality compares the value type too;
    // integer zeros would not match real ones.
    Json::Value zeros(Json::arrayValue);
    for (int i = 0; i < 6; ++i) {
        zeros.append(0.0);
    }
    EXPECT_EQ(command->members["transform"], zeros);

    auto sensor = Make<SensorTransformationParameterModel>(G::SensorTransformationGuid_);
    // Index 5 is the last axis, "z angle"; the others keep their fresh state, which the check of
    // axis 0 relies on.
    auto zAngle = At<FloatValueParameter>(sensor->GetRootParameter(), {5});
    zAngle->SetActive(true);
    RangeOf(*zAngle) = {true, -360.0f, 360.0f, false};
    ValueOf(*zAngle) = 12.0f;
    ReadFrom(*transform, *sensor);
    EXPECT_TRUE(transform->axes[5].active);
    EXPECT_FLOAT_EQ(transform->axes[5].value, 12.0f);
    EXPECT_FLOAT_EQ(transform->axis_ranges[5].min, -360.0f);
    EXPECT_FALSE(transform->axes[0].active);

    command::CommandManager::Instance().OnShutDown();
    for (std::size_t i = 0; i < SensorTransformationParameterModel::kAxes; ++i) {
        // Each axis gets its own value, 1.5 for the first up to 9.0 for the sixth, so two swapped
        // axes would show.
        transform->axes[i].value = 1.5f * static_cast<float>(i + 1);
    }
    command = SendAndCheck(*transform, "D2125F5A-4A3C-4542-88AD-B08F1EDE985B", false);
    ASSERT_TRUE(command);
    // The size is asserted first, since jsoncpp's operator[] on a mutable array creates a missing
    // element as null instead of failing.
    ASSERT_EQ(command->members["transform"].size(), 6u);
    for (Json::ArrayIndex i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(command->members["transform"][i].asFloat(), 1.5f * static_cast<float>(i + 1)) << i;
    }
    // The field of axis 0 holds 1.5 by now, while the tree still has the 0 read from the sensor.
    EXPECT_FLOAT_EQ(JsonAt(JsonOf(*transform), {0})["value"].asFloat(), 0.0f) << "the send leaves the tree";
}

}  // namespace
}  // namespace Quorvane::scan
