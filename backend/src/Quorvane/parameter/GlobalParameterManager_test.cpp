/*
 * Exercises the two global models through their manager: lookup by GUID, defaults, copies between
 * parameters and settings, refused children, project file reading and JSON round trips. The
 * fixture starts both singletons afresh for each test, so changes made to settings or children do
 * not leak into the next one. Checks usually disturb one side first and then run an update, so
 * that a copy that did nothing would show up as a wrong value.
 */
#include "Quorvane/parameter/GlobalParameterManager.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GlobalMotionCalibrationParameterModel.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/parameter/PlayStateParameterModel.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using namespace Quorvane::project;
using Quorvane::parameter::BooleanValueParameter;
using Quorvane::parameter::DoubleValueParameter;
using Quorvane::parameter::GroupParameter;
using Quorvane::parameter::Int32ValueParameter;
using Quorvane::setting::CoreSettingManager;
using Quorvane::utility::JsonToStdString;

// References instead of copies: binding one does not read the string, so it does not matter
// whether the GUIDs, defined in another source file, are initialised before or after this point.
const std::string& kPlayState = GlobalParameterModelCommonGuid::PlayStateModelGuid_;
const std::string& kMotion = GlobalParameterModelCommonGuid::GlobalMotionCalibrationGuid_;

class GlobalModels : public ::testing::Test {
protected:
    // The settings start first and stop last, because the models reach for them in their updates.
    void SetUp() override {
        CoreSettingManager::StartUp();
        GlobalParameterManager::StartUp();
    }
    void TearDown() override {
        GlobalParameterManager::ShutDown();
        CoreSettingManager::ShutDown();
    }
    static GlobalParameterManager& Manager() { return GlobalParameterManager::Instance(); }
    static CoreSettingManager& Settings() { return CoreSettingManager::Instance(); }
    // The GUID must belong to a registered model, since the lookup result is dereferenced
    // unchecked.
    static std::shared_ptr<GroupParameter> GroupOf(const std::string& guid) {
        return std::dynamic_pointer_cast<GroupParameter>(
            Manager().GetParameterModelByGuid(guid)->GetParameterGroup());
    }
    // Gives null when the child is missing or has another class, which lets a test use it as a
    // class check too.
    template <class T>
    static std::shared_ptr<T> ChildOf(const std::string& guid, std::uint32_t index) {
        return std::dynamic_pointer_cast<T>(GroupOf(guid)->GetParameter(index));
    }
    static Json::Value JsonOf(const std::string& guid) {
        Json::Value json;
        Manager().GetParameterModelByGuid(guid)->ConvertParameterToJson(json);
        return json;
    }
    // The JSON value of one child as the model writes it.
    static Json::Value ChildValue(const Json::Value& modelJson, std::uint32_t index) {
        // Searches by the "index" member, so the position in the array plays no part.
        for (const auto& element : modelJson["value"]["group"]) {
            if (element["index"].asUInt() == index) {
                return element["value"];
            }
        }
        // Null converts to 0 or false, so a check that expects 0 cannot tell a missing child from
        // a zero one; the play state test counts the children for that reason.
        return Json::Value();
    }
};

TEST_F(GlobalModels, ModelsByGuid) {
    for (const auto& guid : {kPlayState, kMotion}) {
        auto model = Manager().GetParameterModelByGuid(guid);
        ASSERT_TRUE(model);
        EXPECT_EQ(JsonOf(guid)["guid"].asString(), guid);
        EXPECT_TRUE(model->NeedSaveState());
        EXPECT_FALSE(model->NeedReRunFrameVek());
    }
    // Lookup is by exact text: the same GUID in lower case finds nothing.
    std::string lower = kMotion;
    for (auto& c : lower) {
        c = static_cast<char>(std::tolower(c));
    }
    EXPECT_FALSE(Manager().GetParameterModelByGuid(lower));

    Json::Value global(Json::objectValue);
    ASSERT_TRUE(Manager().ConvertSettingParameterToJson(global));
    ASSERT_EQ(global["list"].size(), 2u);
    for (const auto& entry : global["list"]) {
        EXPECT_TRUE(entry.isMember("guid"));
        EXPECT_TRUE(entry["value"].isMember("group"));
    }

    // A "guid" that is a number is not turned into text; like a missing one it gives false and an
    // empty string.
    const std::pair<std::string, std::pair<bool, std::string>> guids[] = {
        {R"({"guid":"X"})", {true, "X"}}, {R"({"guid":5})", {false, ""}}, {"{}", {false, ""}}};
    for (const auto& [text, expected] : guids) {
        EXPECT_EQ(GlobalParameterModel::GetGuidByJson(*Quorvane::utility::StdStringToJson(text).second),
                  expected);
    }
}

TEST_F(GlobalModels, MotionCalibrationDefaultsAndCopies) {
    const Json::Value json = JsonOf(kMotion);
    EXPECT_TRUE(ChildValue(json, 0)["value"].asBool());
    EXPECT_EQ(ChildValue(json, 1)["value"].asDouble(), 0.0001);
    EXPECT_TRUE(ChildValue(json, 1)["range"]["use"].asBool());
    EXPECT_EQ(ChildValue(json, 1)["range"]["min"].asDouble(), 0.00001);
    EXPECT_EQ(ChildValue(json, 1)["range"]["max"].asDouble(), 1000.0);
    EXPECT_EQ(ChildValue(json, 2)["value"].asInt(), 0);
    EXPECT_EQ(ChildValue(json, 3)["value"].asDouble(), 1.0);
    EXPECT_TRUE(ChildValue(json, 3)["range"]["use"].asBool());
    EXPECT_EQ(ChildValue(json, 3)["range"]["min"].asDouble(), 0.01);
    EXPECT_EQ(ChildValue(json, 3)["range"]["max"].asDouble(), 10000.0);

    auto model = Manager().GetParameterModelByGuid(kMotion);
    // Wiped first, so the expected values below can only come from the model's defaults.
    Settings().GlobalMotionCalibrationSetting = {};
    Settings().UseGlobalMotionCalibration = false;
    model->UpdateModelToSetting();
    EXPECT_EQ(
        Settings().GlobalMotionCalibrationSetting,
        (Quorvane::setting::MotionCalibrationSetting{{0.0001, 0.00001, 1000.0}, 0, {1.0, 0.01, 10000.0}}));
    EXPECT_TRUE(Settings().UseGlobalMotionCalibration);

    // A request that lists only child 1.
    Json::Value request = json;
    // Starts from the child's own JSON, so its type and other members stay valid and only the
    // value and the bounds differ. The maximum is the integer 5 and has to arrive as 5.0.
    Json::Value child = ChildValue(json, 1);
    child["value"] = 0.002;
    child["range"]["min"] = 0.001;
    child["range"]["max"] = 5;
    request["value"]["group"] = Json::Value(Json::arrayValue);
    request["value"]["group"][0]["index"] = 1;
    request["value"]["group"][0]["value"] = child;
    // Collects the pointers, not the values: equal lists before and after the request show that
    // the children it left out are still the same objects and were not rebuilt. Child 1 is left
    // out because the request names it.
    const auto children = [] {
        return std::vector<std::shared_ptr<Quorvane::parameter::Parameter>>{
            GroupOf(kMotion)->GetParameter(0), GroupOf(kMotion)->GetParameter(2),
            GroupOf(kMotion)->GetParameter(3)};
    };
    const auto untouched = children();
    ASSERT_TRUE(model->ConvertJsonToParameter(request));
    EXPECT_EQ(children(), untouched);
    // All four children reach the settings, the ones the request left out too.
    Settings().GlobalMotionCalibrationSetting.frequency = 3;
    Settings().GlobalMotionCalibrationSetting.speed = {2.0, 0.5, 20.0};
    Settings().UseGlobalMotionCalibration = false;
    // The settings now hold frequency 3, speed 2.0 and a false flag, while the untouched children
    // still hold 0, 1.0 and true; the children have to win.
    model->UpdateParameterToSetting();
    const auto& record = Settings().GlobalMotionCalibrationSetting;
    EXPECT_EQ(record.resolution.value, 0.002);
    EXPECT_EQ(record.resolution.min, 0.001);
    EXPECT_EQ(record.resolution.max, 5.0);
    EXPECT_EQ(record.speed.value, 1.0);
    EXPECT_EQ(record.speed.min, 0.01);
    EXPECT_EQ(record.speed.max, 10000.0);
    EXPECT_EQ(record.frequency, 0);
    EXPECT_TRUE(Settings().UseGlobalMotionCalibration);

    // The other direction: now the settings hold 7 and false, and the children have to follow.
    Settings().GlobalMotionCalibrationSetting.frequency = 7;
    Settings().UseGlobalMotionCalibration = false;
    model->UpdateSettingToParameter();
    EXPECT_EQ(ChildOf<Int32ValueParameter>(kMotion, 2)->GetInt32Value(), 7);
    EXPECT_FALSE(ChildOf<BooleanValueParameter>(kMotion, 0)->Value());
    // The settings carry no use flag for a range, so the update must leave the one in the child
    // switched on.
    EXPECT_TRUE(std::get<0>(std::get<1>(ChildOf<DoubleValueParameter>(kMotion, 1)->Value())));
    EXPECT_TRUE(std::get<0>(std::get<1>(ChildOf<DoubleValueParameter>(kMotion, 3)->Value())));
}

// A request that gives a child another class is refused; the updates keep
// working on the class the model expects.
TEST_F(GlobalModels, ChildOfAnotherClassIsRefused) {
    auto model = Manager().GetParameterModelByGuid(kMotion);
    Json::Value request = JsonOf(kMotion);
    // Written by a real string parameter, so the JSON is well formed and is wrong only in its
    // class.
    Json::Value intruder;
    Quorvane::parameter::ParameterFactory::CreateParameterFromType(Quorvane::parameter::Parameter::String)
        ->ConvertToJsonValue(intruder);
    request["value"]["group"][1]["value"] = intruder;
    // The request as a whole still succeeds; only the unsuitable child is turned away.
    ASSERT_TRUE(model->ConvertJsonToParameter(request));
    EXPECT_TRUE(ChildOf<DoubleValueParameter>(kMotion, 1));
    // The 3.0 goes from the settings into the child and back. Had both updates skipped the child,
    // it would have survived as well, which is why the class is checked first.
    Settings().GlobalMotionCalibrationSetting.resolution.value = 3.0;
    model->UpdateSettingToParameter();
    model->UpdateParameterToSetting();
    EXPECT_EQ(Settings().GlobalMotionCalibrationSetting.resolution.value, 3.0);

    // A child removed from the group is skipped, never dereferenced.
    GroupOf(kMotion)->RemoveParameter(2);
    Settings().GlobalMotionCalibrationSetting.frequency = 9;
    // With child 2 gone, nothing may overwrite the 9 in either update.
    model->UpdateParameterToSetting();
    model->UpdateSettingToParameter();
    EXPECT_EQ(Settings().GlobalMotionCalibrationSetting.frequency, 9);
}

TEST_F(GlobalModels, PlayStateDefaultsAndCopies) {
    const Json::Value json = JsonOf(kPlayState);
    // Boolean children are compared in the same table, since asInt turns true into 1 and false
    // into 0.
    const int expected[] = {0, 1, 0, 1, 3, 1, 0, 1, 0, 0, 0, 0, 0};
    ASSERT_EQ(json["value"]["group"].size(), 13u);
    for (std::uint32_t index = 0; index < 13; ++index) {
        EXPECT_EQ(ChildValue(json, index)["value"].asInt(), expected[index]) << index;
    }

    auto model = Manager().GetParameterModelByGuid(kPlayState);
    Settings().PlayState.back_state = 0;
    // Has to replace the zero just written to back_state; the model's defaults are expected to
    // equal a value-initialised record.
    model->UpdateModelToSetting();
    EXPECT_EQ(Settings().PlayState, Quorvane::setting::PlayStateSetting{});

    auto setInt = [](std::uint32_t index, int value) {
        std::get<0>(ChildOf<Int32ValueParameter>(kPlayState, index)->Value()) = value;
    };
    // The 8-bit play-back code keeps the low byte: 300 is 44.
    setInt(0, 300);
    // The same 300 in child 12 must arrive whole, because record_count is wider than 8 bits, and
    // the -1 in child 10 must keep its sign.
    setInt(12, 300);
    setInt(10, -1);
    setInt(2, 1);
    // A boolean child lands in a numeric setting, true as 1.
    ChildOf<BooleanValueParameter>(kPlayState, 9)->Value() = true;
    model->UpdateParameterToSetting();
    EXPECT_EQ(Settings().PlayState.play_command, 44);
    EXPECT_EQ(Settings().PlayState.record_count, 300);
    EXPECT_EQ(Settings().PlayState.frame_index, -1);
    EXPECT_EQ(Settings().PlayState.playback_state, 1);
    EXPECT_EQ(Settings().PlayState.slider_enable, 1);

    // 200 must come back as 200 and not as a negative number, and any nonzero next_enable, here 7,
    // must read as true in its boolean child.
    Settings().PlayState.back_state = 200;
    Settings().PlayState.next_enable = 7;
    model->UpdateSettingToParameter();
    // The child held 300 until now; it takes over the 44 that was left in the settings.
    EXPECT_EQ(ChildOf<Int32ValueParameter>(kPlayState, 0)->GetInt32Value(), 44);
    EXPECT_EQ(ChildOf<Int32ValueParameter>(kPlayState, 4)->GetInt32Value(), 200);
    EXPECT_EQ(ChildOf<Int32ValueParameter>(kPlayState, 10)->GetInt32Value(), -1);
    EXPECT_TRUE(ChildOf<BooleanValueParameter>(kPlayState, 5)->Value());
}

TEST_F(GlobalModels, ProjectFileReading) {
    Json::Value global(Json::objectValue);
    Manager().ConvertSettingParameterToJson(global);
    // Kept as text, so a change to any written member of the play state would be noticed.
    const std::string playStateBefore = JsonToStdString(JsonOf(kPlayState));
    // Puts 77 into the Int32 children of both models, so the file offers the play state new values
    // as well; only the motion calibration may take them.
    for (auto& entry : global["list"]) {
        for (auto& element : entry["value"]["group"]) {
            if (element["value"]["type"].asInt() == Quorvane::parameter::Parameter::Int32) {
                element["value"]["value"] = 77;
            }
        }
    }
    ASSERT_TRUE(Manager().ConvertJsonToSettingParameter(global));
    EXPECT_EQ(ChildOf<Int32ValueParameter>(kMotion, 2)->GetInt32Value(), 77);
    EXPECT_EQ(JsonToStdString(JsonOf(kPlayState)), playStateBefore)
        << "the play state is never read from a file";

    // An entry naming no model ends the reading: the entries after it are not
    // applied, and the result is still true.
    for (auto& entry : global["list"]) {
        for (auto& element : entry["value"]["group"]) {
            if (element["value"]["type"].asInt() == Quorvane::parameter::Parameter::Int32) {
                element["value"]["value"] = 88;
            }
        }
    }
    Json::Value unknown;
    unknown["guid"] = "00000000-0000-0000-0000-00000000000F";
    // Inserted at the front, so it precedes both known entries whatever order the hash table gave
    // them. The frequency must therefore stay at 77 and not become 88.
    global["list"].insert(0, unknown);
    ASSERT_TRUE(Manager().ConvertJsonToSettingParameter(global));
    EXPECT_EQ(ChildOf<Int32ValueParameter>(kMotion, 2)->GetInt32Value(), 77);

    const std::string motionBefore = JsonToStdString(JsonOf(kMotion));
    // An object without "list" is accepted and changes nothing.
    EXPECT_TRUE(Manager().ConvertJsonToSettingParameter(Json::Value(Json::objectValue)));
    EXPECT_EQ(JsonToStdString(JsonOf(kMotion)), motionBefore);

    // A missing "guid" is an error the caller gets to see, unlike an unknown one, which ends the
    // reading quietly.
    Json::Value noGuid;
    noGuid["list"][0]["value"] = Json::objectValue;
    EXPECT_THROW(Manager().ConvertJsonToSettingParameter(noGuid), Json::Exception);
}

TEST_F(GlobalModels, JsonRoundTripAndModelCopy) {
    for (const auto& guid : {kMotion, kPlayState}) {
        SCOPED_TRACE(guid);
        const std::string text = JsonToStdString(JsonOf(guid));
        std::shared_ptr<GlobalParameterModel> fresh;
        // Built outside the manager, so the model starts from its defaults and owes its contents
        // to the JSON it reads.
        if (guid == kMotion) {
            fresh = std::make_shared<GlobalMotionCalibrationParameterModel>(guid);
        } else {
            fresh = std::make_shared<PlayStateParameterModel>(guid);
        }
        ASSERT_TRUE(fresh->ConvertJsonToParameter(*Quorvane::utility::StdStringToJson(text).second));
        Json::Value read;
        fresh->ConvertParameterToJson(read);
        // Nothing is blanked before this comparison, so the run_time_guid members must survive the
        // reading too.
        EXPECT_EQ(JsonToStdString(read), text);
    }

    auto source = std::make_shared<GlobalMotionCalibrationParameterModel>("source");
    auto target = std::make_shared<GlobalMotionCalibrationParameterModel>("target");
    // Child 2 moves from its default 0 to 12; otherwise two new models would already match without
    // any copying.
    std::get<0>(std::dynamic_pointer_cast<Int32ValueParameter>(
                    std::dynamic_pointer_cast<GroupParameter>(source->GetParameterGroup())->GetParameter(2))
                    ->Value()) = 12;
    source->CopyTo(target);
    Json::Value a;
    Json::Value b;
    source->ConvertParameterToJson(a);
    target->ConvertParameterToJson(b);
    // The copy takes over the contents but not the identity: the target keeps its own GUID.
    EXPECT_EQ(b["guid"].asString(), "target");
    // Identifiers are taken out on both sides, so the texts compare the contents alone.
    for (Json::Value* json : {&a, &b}) {
        json->removeMember("guid");
        (*json)["value"]["run_time_guid"] = "";
        for (auto& element : (*json)["value"]["group"]) {
            element["value"]["run_time_guid"] = "";
        }
    }
    EXPECT_EQ(JsonToStdString(b), JsonToStdString(a));
}

TEST_F(GlobalModels, NeedTheCoreSettings) {
    auto model = Manager().GetParameterModelByGuid(kPlayState);
    // The model outlives the settings here, and its updates must report that with an exception.
    CoreSettingManager::ShutDown();
    EXPECT_THROW(model->UpdateParameterToSetting(), std::logic_error);
    EXPECT_THROW(model->UpdateModelToSetting(), std::logic_error);
    // Started again so that TearDown finds the settings running, as it does after the other tests.
    CoreSettingManager::StartUp();
}

}  // namespace
