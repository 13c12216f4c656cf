/*
 * Checks how the laser and exposure models, and the list names of the HDR and alignment models,
 * move between setting fields, parameter tree and JSON. In several tests a second model of the
 * same class plays the sensor: its tree is edited directly and ReadFrom carries it into the model
 * under test. For the way back, a test changes fields, calls SendAndCheck and looks at the JSON
 * text that made_ recorded under the command's key. Paths such as {3, 1} name a child by its
 * indices from the root down, so a reordered tree breaks these tests.
 */
#include "Quorvane/parameter/ParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"
#include "panels/scanmodels/AlignmentParameterModel.h"
#include "panels/scanmodels/ExposureParameterModel.h"
#include "panels/scanmodels/HDRParameterModel.h"
#include "panels/scanmodels/LaserParameterModel.h"
#include "panels/scanmodels/ScanModelsTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace Quorvane::scan {
namespace {

using G = ScanCommonGuid;
using namespace parameter::access;
using parameter::tree::At;

class ScanLightModelsTest : public testing::ScanModelFixture {};

TEST_F(ScanLightModelsTest, TheLaserSendsItsTreeAsLaserTextAndReadsThePowerRange) {
    auto laser = Make<LaserParameterModel>(G::laserParamGuid_);
    ASSERT_TRUE(laser);
    const Json::Value fresh = JsonOf(*laser);
    // Type 3 marks the Int32 children and type 4 the float child, as the typed At calls on the
    // same paths further down show.
    EXPECT_EQ(JsonAt(fresh, {0})["type"].asInt(), 3);
    EXPECT_EQ(JsonAt(fresh, {0})["value"].asInt(), 0) << "the mode starts continuous";
    EXPECT_EQ(JsonAt(fresh, {1})["type"].asInt(), 3);
    EXPECT_EQ(JsonAt(fresh, {2})["type"].asInt(), 4);
    EXPECT_FLOAT_EQ(JsonAt(fresh, {2})["value"].asFloat(), 800.0f);
    EXPECT_EQ(JsonAt(fresh, {2})["name"].asString(), "");

    // This second model stands for the sensor. Its values are written straight into its tree, past
    // its own fields, so what laser holds after the read can only have come through the tree.
    auto sensor = Make<LaserParameterModel>(G::laserParamGuid_);
    const auto& root = sensor->GetRootParameter();
    ValueOf(*At<Int32ValueParameter>(root, {0})) = 1;
    ValueOf(*At<Int32ValueParameter>(root, {1})) = 1;
    auto power = At<FloatValueParameter>(root, {2});
    power->SetName("Laser Power");
    ValueOf(*power) = 80.0f;
    // The bounds are taken whatever "use" says.
    RangeOf(*power) = {false, 5.0f, 100.0f, true};
    ReadFrom(*laser, *sensor);
    EXPECT_EQ(laser->laser_mode, 1);
    EXPECT_EQ(laser->laser_enable, 1);
    EXPECT_FLOAT_EQ(laser->power, 80.0f);
    EXPECT_FLOAT_EQ(laser->power_min, 5.0f);
    EXPECT_FLOAT_EQ(laser->power_max, 100.0f);

    // Three fields change after the read, but just two may reach the text: power goes out as 60
    // and the mode as 0, while power_max = 1 must not replace the sensor's upper bound of 100.
    laser->power = 60.0f;
    laser->power_max = 1.0f;
    laser->laser_mode = 0;
    SendAndCheck(*laser, "415AE51A-96CA-4137-B71E-3F375525C869", false);
    const Json::Value text = made_->LastModelText("laser_param_serialize_string");
    EXPECT_EQ(text["guid"].asString(), G::laserParamGuid_);
    EXPECT_EQ(JsonAt(text, {0})["value"].asInt(), 0);
    EXPECT_FLOAT_EQ(JsonAt(text, {2})["value"].asFloat(), 60.0f);
    EXPECT_FLOAT_EQ(JsonAt(text, {2})["range"]["max"].asFloat(), 100.0f) << "the range is the sensor's";
    EXPECT_EQ(JsonAt(text, {2})["name"].asString(), "Laser Power");
}

// Pins the defaults a model has before any read, in the tree and in the enabled fields alike, and
// then sends from that state.
TEST_F(ScanLightModelsTest, AFreshExposureHoldsTheSingleModeOneActiveExposureAndTheGain) {
    auto exposure = Make<ExposureParameterModel>(G::ScanExposeSettingGuid_);
    ASSERT_TRUE(exposure);
    const Json::Value fresh = JsonOf(*exposure);
    const Json::Value mode = JsonAt(fresh, {0});
    EXPECT_EQ(mode["name"].asString(), "Exposure mode");
    EXPECT_EQ(mode["active_index"].asInt(), 0);
    ASSERT_EQ(mode["list"].size(), 2u);
    EXPECT_EQ(mode["list"][1]["name"].asString(), "Multiple");
    const Json::Value single = JsonAt(fresh, {1, 0});
    EXPECT_EQ(single["value"].asInt(), 1000);
    EXPECT_TRUE(single["range"]["use"].asBool());
    EXPECT_EQ(single["range"]["min"].asInt(), 10);
    EXPECT_EQ(single["range"]["max"].asInt(), 300000);
    // Children 0 to 4 under path {3} are the five exposures, each at 10000 with only the first
    // active. Child 5, checked after the loop, holds the intensity exposure's index and starts
    // inactive.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(JsonAt(fresh, {3, i})["value"].asInt(), 10000);
        EXPECT_EQ(JsonAt(fresh, {3, i})["active"].asBool(), i == 0);
        EXPECT_FALSE(JsonAt(fresh, {3, i})["range"]["slider"].asBool());
    }
    EXPECT_FALSE(JsonAt(fresh, {3, 5})["active"].asBool());
    EXPECT_EQ(JsonAt(fresh, {4})["type"].asInt(), 3);
    EXPECT_EQ(JsonAt(fresh, {4})["range"]["max"].asInt(), 48);
    EXPECT_TRUE(exposure->exposures[0].enabled);
    EXPECT_FALSE(exposure->exposures[1].enabled);

    // A send before the sensor's JSON is whole: the gain is there.
    exposure->exposure = 2000;
    exposure->gain = 7;
    SendAndCheck(*exposure, "70189C4C-310C-4336-B97A-84F860D2CEA1", false);
    const Json::Value text = made_->LastModelText("exposure_param_serialize_string");
    EXPECT_EQ(text["guid"].asString(), G::ScanExposeSettingGuid_);
    EXPECT_EQ(JsonAt(text, {1, 0})["value"].asInt(), 2000);
    EXPECT_EQ(JsonAt(text, {4})["value"].asInt(), 7);
}

// The sensor's own models give their list items no show-name identifier, so
// it sends an empty shown text: the box shows the item's name.
TEST_F(ScanLightModelsTest, AnExposureModeSentWithoutShownTextsShowsItsNames) {
    auto sensor = Make<ExposureParameterModel>(G::ScanExposeSettingGuid_);
    auto exposure = Make<ExposureParameterModel>(G::ScanExposeSettingGuid_);
    ReadFrom(*exposure, *sensor);
    // The count is asserted first because at() throws std::out_of_range for a key that is not in
    // the map.
    ASSERT_EQ(exposure->mode_show_names.count(0), 1u);
    EXPECT_EQ(exposure->mode_show_names.at(0), "Single");
}

// Reads a prepared sensor tree once, then edits the fields and sends. The sent text shows which
// fields are written to the tree and which parts stay as the sensor gave them.
TEST_F(ScanLightModelsTest, TheExposureReadsTheSensorsModesAndRangesAndSendsTheGainAsASlider) {
    auto sensor = Make<ExposureParameterModel>(G::ScanExposeSettingGuid_);
    const auto& root = sensor->GetRootParameter();
    auto mode = At<Int32ListOneActiveValueParameter>(root, {0});
    mode->RemoveAllItems();
    // Key 5 goes in before key 2 so that list order and key order differ. Positions must follow
    // the ascending keys: position 0 is key 2 and position 1 is key 5.
    mode->AddListValue(5, "Multiple", "");
    mode->AddListValue(2, "Single", "");
    ASSERT_TRUE(mode->ActiveListItemByKey(5));
    auto single = At<Int32ValueParameter>(root, {1, 0});
    ValueOf(*single) = 1500;
    // The order is use, min, max, slider. With use false the bounds 1 and 2 must not reach the
    // fields, which keep their defaults of 10 and 300000.
    RangeOf(*single) = {false, 1, 2, false};
    // Child i gets the value 100 + i and the maximum 1000 + i, with use set for i = 0 to 3. The
    // last used range is that of i = 3, hence the expected maximum 1003; a result of 1004 would
    // mean that use was ignored for i = 4.
    for (std::uint32_t i = 0; i < 5; ++i) {
        auto one = At<Int32ValueParameter>(root, {3, i});
        ValueOf(*one) = 100 + static_cast<int>(i);
        // Only the third exposure is active, so enabled must come out true at index 2 and false at
        // index 0.
        one->SetActive(i == 2);
        // The last child whose range is used decides.
        RangeOf(*one) = {i < 4, 5, 1000 + static_cast<int>(i), false};
    }
    auto intensity = At<Int32ValueParameter>(root, {3, 5});
    ValueOf(*intensity) = 2;
    intensity->SetActive(true);
    auto gain = At<Int32ValueParameter>(root, {4});
    ValueOf(*gain) = 3;
    // Use and slider are both false here, yet the bounds are still read into gain_min and
    // gain_max, and the later send sets both flags.
    RangeOf(*gain) = {false, 1, 16, false};
    // Path {2} holds the active exposure's index, counted from zero, so 4 is the last of the five.
    ValueOf(*At<Int32ValueParameter>(root, {2})) = 4;

    auto exposure = Make<ExposureParameterModel>(G::ScanExposeSettingGuid_);
    ReadFrom(*exposure, *sensor);
    EXPECT_EQ(exposure->mode_positions, (std::map<std::int32_t, std::int32_t>{{0, 2}, {1, 5}}));
    EXPECT_EQ(exposure->mode_show_names.at(5), "Multiple");
    EXPECT_EQ(exposure->exposure_mode, 5);
    EXPECT_EQ(exposure->exposure, 1500);
    EXPECT_EQ(exposure->exposure_min, 10) << "a range without use leaves the bounds";
    EXPECT_EQ(exposure->exposure_max, 300000);
    EXPECT_EQ(exposure->GetActiveExposureIndex(), 4);
    EXPECT_EQ(exposure->exposures[3].value, 103);
    EXPECT_TRUE(exposure->exposures[2].enabled);
    EXPECT_FALSE(exposure->exposures[0].enabled);
    EXPECT_EQ(exposure->multi_exposure_min, 5);
    EXPECT_EQ(exposure->multi_exposure_max, 1003);
    EXPECT_EQ(exposure->intensity_exposure_index, 2);
    EXPECT_TRUE(exposure->intensity_exposure_enabled);
    EXPECT_EQ(exposure->gain, 3);
    EXPECT_EQ(exposure->gain_min, 1) << "the gain range is taken without use";
    EXPECT_EQ(exposure->gain_max, 16);

    // The 2 is a key, not a position: the list has only positions 0 and 1, and active_index in the
    // sent text carries the key as well.
    exposure->exposure_mode = 2;
    exposure->exposures[0] = {700, true};
    exposure->SetActiveExposureIndex(1);
    // A changed bound is not written back. The sent maximum stays the 2 set in the sensor's tree.
    exposure->exposure_max = 9;
    SendAndCheck(*exposure, "70189C4C-310C-4336-B97A-84F860D2CEA1", false);
    const Json::Value text = made_->LastModelText("exposure_param_serialize_string");
    EXPECT_EQ(JsonAt(text, {0})["active_index"].asInt(), 2);
    EXPECT_EQ(JsonAt(text, {2})["value"].asInt(), 1);
    EXPECT_EQ(JsonAt(text, {3, 0})["value"].asInt(), 700);
    EXPECT_TRUE(JsonAt(text, {3, 0})["active"].asBool());
    EXPECT_FALSE(JsonAt(text, {1, 0})["range"]["use"].asBool()) << "the exposure ranges are the sensor's";
    EXPECT_EQ(JsonAt(text, {1, 0})["range"]["max"].asInt(), 2);
    // The gain is treated differently from the exposure: use and slider came in false and go out
    // true, with the sensor's bounds 1 and 16 kept.
    const Json::Value gainJson = JsonAt(text, {4});
    EXPECT_TRUE(gainJson["range"]["use"].asBool());
    EXPECT_TRUE(gainJson["range"]["slider"].asBool());
    EXPECT_EQ(gainJson["range"]["min"].asInt(), 1);
    EXPECT_EQ(gainJson["range"]["max"].asInt(), 16);

    // A mode the list does not offer leaves the active one.
    exposure->exposure_mode = 9;
    // Runs the step from fields to tree alone, without a send. Key 9 matches neither 2 nor 5, so
    // the active key must still be the 2 of the send before.
    exposure->UpdateSettingToParameter();
    EXPECT_EQ(JsonAt(JsonOf(*exposure), {0})["active_index"].asInt(), 2);
}

// The combo texts are the shown names the sensor's list carries (its
// translated texts), not the items' internal names.
TEST_F(ScanLightModelsTest, ListChoicesShowTheSensorsShownNames) {
    // Returns a copy of a model's JSON in which the list at the given index carries the given
    // shown texts, as a translating sensor would send it. The entry is found by its "index"
    // member, not by its place in the group array.
    const auto shown = [](Json::Value json, int index, const std::vector<std::string>& texts) {
        for (Json::Value& entry : json["value"]["group"]) {
            if (entry["index"].asInt() == index) {
                Json::Value& items = entry["value"]["list"];
                // Texts pair with items by their place in the list, not by key, and the shorter of
                // the two ends the loop.
                for (Json::ArrayIndex i = 0; i < items.size() && i < texts.size(); ++i) {
                    items[i]["show_name"] = texts[i];
                }
            }
        }
        return json;
    };
    auto exposure = Make<ExposureParameterModel>(G::ScanExposeSettingGuid_);
    EXPECT_TRUE(exposure->mode_show_names.empty()) << "nothing read yet";
    // Both calls are needed, in this order: ConvertJsonToParameter fills the tree, and
    // UpdateParameterToSetting then copies the tree into the fields.
    ASSERT_TRUE(exposure->ConvertJsonToParameter(shown(JsonOf(*exposure), 0, {"Einzeln", "Mehrfach"})));
    exposure->UpdateParameterToSetting();
    EXPECT_EQ(exposure->mode_show_names,
              (std::map<std::int32_t, std::string>{{0, "Einzeln"}, {1, "Mehrfach"}}));
    EXPECT_EQ(exposure->mode_positions, (std::map<std::int32_t, std::int32_t>{{0, 0}, {1, 1}}));

    auto hdr = Make<HDRParameterModel>(G::HDRParameterGuid_);
    auto list = At<Int32ListOneActiveValueParameter>(hdr->GetRootParameter(), {1});
    list->RemoveAllItems();
    // Key 4 stands first in the list, so "Hoch" belongs to key 4 and "Mittel" to key 1, while the
    // position map still runs by ascending key: 0 is key 1 and 1 is key 4.
    list->AddListValue(4, "High", "");
    list->AddListValue(1, "Med", "");
    ASSERT_TRUE(list->ActiveListItemByKey(4));
    ASSERT_TRUE(hdr->ConvertJsonToParameter(shown(JsonOf(*hdr), 1, {"Hoch", "Mittel"})));
    hdr->UpdateParameterToSetting();
    EXPECT_EQ(hdr->k_position_names, (std::map<std::int32_t, std::string>{{1, "Mittel"}, {4, "Hoch"}}));
    EXPECT_EQ(hdr->k_position_order, (std::map<std::int32_t, std::int32_t>{{0, 1}, {1, 4}}));

    auto alignment = Make<AlignmentParameterModel>(G::SensorAlignmentGuid_);
    Json::Value json = shown(JsonOf(*alignment), 0, {"Ruhend", "Bewegt"});
    ASSERT_TRUE(alignment->ConvertJsonToParameter(json));
    alignment->UpdateParameterToSetting();
    EXPECT_EQ(alignment->type_show_names.at(0), "Ruhend");
    EXPECT_EQ(alignment->type_show_names.at(1), "Bewegt");
}

// Fixes the contract for a send that can make no command: it returns false, leaves the completion
// function uncalled and keeps the model free for another send. A caller has to look at the return
// value. ScanModelParameterModel differs, as it calls its completion function on failure too.
TEST_F(ScanLightModelsTest, WithoutTheirCommandClassNeitherSendsNorCallsDone) {
    RestartFactoryWithoutCommands();
    auto laser = Make<LaserParameterModel>(G::laserParamGuid_);
    auto exposure = Make<ExposureParameterModel>(G::ScanExposeSettingGuid_);
    int calls = 0;
    EXPECT_FALSE(laser->SendModelToBackend([&calls](bool) { ++calls; }));
    EXPECT_FALSE(exposure->SendModelToBackend([&calls](bool) { ++calls; }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(made_->Size(), 0u);
    EXPECT_TRUE(laser->CanSendToBackend());
}

}  // namespace
}  // namespace Quorvane::scan
