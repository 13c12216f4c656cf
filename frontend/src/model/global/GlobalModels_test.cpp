/*
 * Exercises the two project-wide models inside a running set of modules, with the command factory
 * given families that record the commands they make. Tests fetch the models by GUID from the
 * manager, change their fields, and then compare the tree's JSON, the request of the last recorded
 * command and the results handed to done. Fields and tree are separate copies: a changed field
 * shows in the JSON only after UpdateModelToParameter, which a play-state send calls itself, and
 * JSON that was read shows in the fields only after UpdateParameterToModel.
 */
#include "Quorvane/parameter/GlobalParameterModel.h"
#include "Quorvane/parameter/ParameterAccess.h"
#include "Quorvane/parameter/ParameterTree.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/CommandModels.h"
#include "command/CommandTestSupport.h"
#include "command/PlayJobCommands.h"
#include "common/desktop/ErrorObject.h"
#include "common/utility/JsonText.h"
#include "model/global/GlobalMotionCalibrationParameterModel.h"
#include "model/global/GlobalParameterManager.h"
#include "model/global/PlayStateParameterModel.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

namespace Quorvane {
namespace {

using Guids = project::GlobalParameterModelCommonGuid;
using namespace parameter::access;
using parameter::tree::At;

// The commands the global models send, recorded as made.
struct Made {
    // Filled when the factory makes a command, not when one is sent, so an empty list means that a
    // send was refused before it asked for a command.
    std::vector<std::shared_ptr<command::VekCommand>> commands;
    Json::Value LastRequest() const {
        // Stays a null value when no command was made; looking up a key in it then gives null.
        Json::Value request;
        if (!commands.empty()) {
            commands.back()->ConvertToJsonValue(request);
        }
        return request;
    }
};

class GlobalModelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory's lambdas hold their own reference to the record, so it lives as long as
        // they do, whatever happens to the fixture.
        auto made = made_;
        command::CommandFactory::SetTestFamilies([made](command::CommandFactory& factory) {
            factory.RegisterCmd(command::PlayStateCmd::kGuid,
                                [made]() -> std::shared_ptr<command::VekCommand> {
                                    auto command = std::make_shared<command::PlayStateCmd>();
                                    made->commands.push_back(command);
                                    return command;
                                });
            factory.RegisterCmd(command::MotionCalibrationCmd::kGuid,
                                [made]() -> std::shared_ptr<command::VekCommand> {
                                    auto command = std::make_shared<command::MotionCalibrationCmd>();
                                    made->commands.push_back(command);
                                    return command;
                                });
        });
        // The global manager starts last: its models report through the signal hub and send
        // through the factory and the command manager, which therefore run before it.
        modules_->Start<ui::UISignalsAndSlots>();
        modules_->Start<command::CommandFactory>();
        modules_->Start<command::CommandManager>();
        modules_->Start<GlobalParameterManager>();
        // The hub is sender and context object at once, so the connection ends with the hub. The
        // slot writes to log_ of this fixture.
        QObject::connect(&ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::ShowLogMessage,
                         &ui::UISignalsAndSlots::Instance(), [this](const error::ErrorObject& line) {
                             log_.push_back(line.GetText().toStdString());
                         });
    }
    void TearDown() override {
        // The modules go first, so the recording families are removed only after the modules that
        // use them are down.
        modules_.reset();
        command::CommandFactory::SetTestFamilies({});
    }

    static std::shared_ptr<PlayStateParameterModel> Play() {
        return std::dynamic_pointer_cast<PlayStateParameterModel>(
            GlobalParameterManager::Instance().GetParameterModelByGuid(Guids::PlayStateModelGuid_));
    }
    static std::shared_ptr<GlobalMotionCalibrationParameterModel> Motion() {
        return std::dynamic_pointer_cast<GlobalMotionCalibrationParameterModel>(
            GlobalParameterManager::Instance().GetParameterModelByGuid(Guids::GlobalMotionCalibrationGuid_));
    }
    static Json::Value JsonOf(const GlobalParameterModel& model) {
        Json::Value json;
        // A failed conversion marks the test as failed but still returns what was written, so the
        // caller's comparisons run too.
        EXPECT_TRUE(model.ConvertParameterToJson(json));
        return json;
    }
    // The member at index of a model's JSON "value".
    static Json::Value Member(const Json::Value& json, int index) {
        // Entries are found by their own "index", not by their place in the array. What is
        // returned is the member's object with its "type", "value" and perhaps "range", so callers
        // look up "value" once more. An index that is not there gives null.
        for (const Json::Value& entry : json["value"]["group"]) {
            if (entry["index"].asInt() == index) {
                return entry["value"];
            }
        }
        return {};
    }
    bool Logged(const std::string& text) const {
        for (const auto& line : log_) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<Made> made_ = std::make_shared<Made>();
    std::vector<std::string> log_;
    // Declared last and so destroyed first, while log_ and made_ still exist, even when TearDown
    // has not reset it.
    std::unique_ptr<testing::ModuleScope> modules_ = std::make_unique<testing::ModuleScope>();
};

TEST_F(GlobalModelsTest, TheManagerStartsBothModelsWithTheirInitialValuesAndRegistersThem) {
    const auto play = Play();
    const auto motion = Motion();
    ASSERT_TRUE(play && motion);
    const Json::Value playJson = JsonOf(*play);
    EXPECT_EQ(playJson["guid"].asString(), "BE69CBCC-76D9-45E8-95DD-923DFA1F7731");
    ASSERT_EQ(playJson["value"]["group"].size(), 13u);
    // One row for each group member: index, type and initial value. In these rows type 2 goes with
    // booleans and type 3 with integers; row {4, 3, 3} is record_state, whose initial value is 3.
    const struct {
        int index;
        int type;
        Json::Value value;
    } members[] = {{0, 3, 0},    {1, 2, true},   {2, 3, 0},    {3, 2, true}, {4, 3, 3},
                   {5, 2, true}, {6, 3, 0},      {7, 2, true}, {8, 3, 0},    {9, 2, false},
                   {10, 3, 0},   {11, 2, false}, {12, 3, 0}};
    for (const auto& m : members) {
        EXPECT_EQ(Member(playJson, m.index)["type"].asInt(), m.type) << m.index;
        // Json::Value compares the kind as well as the content, so true in the tree would not
        // equal an expected 1.
        EXPECT_EQ(Member(playJson, m.index)["value"], m.value) << m.index;
    }
    const Json::Value motionJson = JsonOf(*motion);
    EXPECT_EQ(motionJson["guid"].asString(), "D5F81306-2F3A-4E5B-805C-8E4000A8D99B");
    // Member 3 is the travel speed and member 1 the resolution; ranged members carry their limits
    // beside the value.
    EXPECT_DOUBLE_EQ(Member(motionJson, 3)["value"].asDouble(), 1.0);
    EXPECT_DOUBLE_EQ(Member(motionJson, 3)["range"]["max"].asDouble(), 1000.0);
    EXPECT_DOUBLE_EQ(Member(motionJson, 1)["range"]["min"].asDouble(), 0.00001);
    EXPECT_TRUE(Member(motionJson, 0)["value"].asBool());
    // Checked on the field because the tree has no member for it.
    EXPECT_EQ(motion->modify_type, -1);

    const auto registered = command::CommandModels::GlobalModels();
    ASSERT_TRUE(registered);
    // The command layer gets the very object the manager holds, so a reply read through this
    // interface changes the model the panel uses.
    EXPECT_EQ(registered->GetParameterModelByGuid(Guids::PlayStateModelGuid_), play);
    EXPECT_FALSE(registered->GetParameterModelByGuid("not a model"));
    // Shutting down withdraws the registration because it is still this manager's own, even though
    // the test holds a reference to it.
    GlobalParameterManager::ShutDown();
    EXPECT_FALSE(command::CommandModels::GlobalModels());
}

// "project_setting" as the sensor writes it: each model's JSON in "list".
TEST_F(GlobalModelsTest, TheProjectSettingIsReadInOrderUpToTheFirstElementThatDoesNotRead) {
    // Free-standing models play the part of the sensor. They share the GUIDs but are unknown to
    // the manager, so changing them leaves its models alone.
    auto sensorPlay = std::make_shared<PlayStateParameterModel>(Guids::PlayStateModelGuid_);
    sensorPlay->frame_count = 250;
    sensorPlay->record_state = 2;
    sensorPlay->play_enabled = false;
    // Without this the JSON would still hold the values the constructor put into the tree, such as
    // a frame count of 0.
    sensorPlay->UpdateModelToParameter();
    auto sensorMotion =
        std::make_shared<GlobalMotionCalibrationParameterModel>(Guids::GlobalMotionCalibrationGuid_);
    sensorMotion->travel_speed = 42.5;
    sensorMotion->resolution_max = 5.0;
    sensorMotion->UpdateModelToParameter();
    Json::Value setting;
    setting["list"].append(JsonOf(*sensorPlay));
    setting["list"].append(JsonOf(*sensorMotion));

    // Each variant is a full copy of the good setting with one thing spoilt, so a refusal can have
    // only that cause.
    Json::Value lacking = setting;
    // Takes the third entry out of the motion group; the others keep their own "index", which
    // leaves a gap.
    lacking["list"][1]["value"]["group"].removeIndex(2, nullptr);
    Json::Value otherClass = setting;
    // Puts the boolean of member 1 where the integer frame count stands.
    otherClass["list"][0]["value"]["group"][12]["value"] = Member(JsonOf(*sensorPlay), 1);
    Json::Value unknown = setting;
    unknown["list"][0]["guid"] = "00000000-0000-0000-0000-000000000000";
    Json::Value numberGuid = setting;
    numberGuid["list"][1]["guid"] = 7;
    // The list is read in order up to the element that does not read: a
    // failure at the motion element (the second) leaves the play state read.
    const struct {
        const char* name;
        Json::Value json;
        bool play_read;
    } refused[] = {{"a member of another class", otherClass, false},
                   {"a GUID naming no model", unknown, false},
                   {"an empty list", Json::Value(Json::objectValue), false},
                   {"not an object", Json::Value("list"), false},
                   {"a member missing", lacking, true},
                   {"a GUID that is no text", numberGuid, true}};
    auto& manager = GlobalParameterManager::Instance();
    const Json::Value before = JsonOf(*Play());
    const Json::Value motionBefore = JsonOf(*Motion());
    // The order of the cases matters. The first four leave the play state as it was and are
    // compared with before; the last two get past the play element, which then keeps the sensor's
    // tree, so a case expecting before could not follow them.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(manager.ConvertJsonToSettingParameter(c.json));
        EXPECT_EQ(JsonOf(*Play()), c.play_read ? JsonOf(*sensorPlay) : before);
        EXPECT_EQ(JsonOf(*Motion()), motionBefore) << "the failing element and those after it are not read";
    }

    ASSERT_TRUE(manager.ConvertJsonToSettingParameter(setting));
    // The play tree has held 250 since the refused cases that read it, yet the field is still 0:
    // reading changes the tree alone.
    EXPECT_EQ(Play()->frame_count, 0) << "the fields wait for UpdateParameterToModel";
    manager.UpdateParameterToModel();
    EXPECT_EQ(Play()->frame_count, 250);
    EXPECT_EQ(Play()->record_state, 2);
    EXPECT_FALSE(Play()->play_enabled);
    EXPECT_DOUBLE_EQ(Motion()->travel_speed, 42.5);
    EXPECT_DOUBLE_EQ(Motion()->resolution_max, 5.0);
}

TEST_F(GlobalModelsTest, APlayRequestSendsTheTreeAsThePlayStateText) {
    const auto play = Play();
    play->play_request = 4;
    play->frame_position = 17;
    std::vector<bool> results;
    ASSERT_TRUE(play->CanSendToBackend());
    EXPECT_TRUE(play->SendModelToBackend([&results](bool sent) { results.push_back(sent); }));
    // The result is there as soon as the call returns, since done is called within it and no event
    // loop runs here.
    EXPECT_EQ(results, std::vector<bool>{true});
    ASSERT_EQ(made_->commands.size(), 1u);
    const Json::Value request = made_->LastRequest();
    Json::Value text;
    // The model's JSON travels as text inside one string member of the request, so it has to be
    // parsed a second time.
    ASSERT_TRUE(utility::ParseJsonText(request["play_state_str"].asString(), text));
    EXPECT_EQ(text["guid"].asString(), Guids::PlayStateModelGuid_);
    EXPECT_EQ(Member(text, 0)["value"].asInt(), 4);
    EXPECT_EQ(Member(text, 10)["value"].asInt(), 17);
    EXPECT_EQ(Member(JsonOf(*play), 0)["value"].asInt(), 4) << "the tree holds what was sent";
    EXPECT_FALSE(play->CanSendToBackend()) << "the command is pending on the exclusive channel";
}

TEST_F(GlobalModelsTest, FramesBeyondThirtyTwoBitsAreNotSentNorWrapped) {
    const auto play = Play();
    // Values just outside the range, and one far beyond. 2^32 would wrap to 0, 2^31 is one above
    // the maximum 2147483647, and -2^31 - 1 is one below the minimum and would wrap to 2147483647.
    // The second pair spoils only the count, which shows that either value alone stops the send.
    for (const auto& [position, count] : {std::pair<std::int64_t, std::int64_t>{std::int64_t{1} << 32, 0},
                                          {0, std::int64_t{1} << 31},
                                          {-(std::int64_t{1} << 31) - 1, 0}}) {
        play->frame_position = position;
        play->frame_count = count;
        std::vector<bool> results;
        EXPECT_FALSE(play->SendModelToBackend([&results](bool sent) { results.push_back(sent); }))
            << position;
        EXPECT_EQ(results, std::vector<bool>{false});
        EXPECT_EQ(Member(JsonOf(*play), 10)["value"].asInt(), 0) << "nothing wrapped into the tree";
    }
    // The refusal comes before the command is made, so the factory was not even asked.
    EXPECT_TRUE(made_->commands.empty());
    EXPECT_TRUE(Logged("beyond 32 bits"));
}

TEST_F(GlobalModelsTest, AMotionSendCarriesTheFieldsAndLeavesTheTree) {
    const auto motion = Motion();
    const Json::Value before = JsonOf(*motion);
    motion->travel_speed = 12.5;
    motion->resolution = 0.002;
    // Differs from the initial true, so the request cannot match by default.
    motion->global_setting = false;
    std::vector<bool> results;
    EXPECT_TRUE(motion->SendModelToBackend([&results](bool sent) { results.push_back(sent); }));
    EXPECT_EQ(results, std::vector<bool>{true});
    const Json::Value info = made_->LastRequest()["cmd_info"];
    EXPECT_DOUBLE_EQ(info["speed"].asDouble(), 12.5);
    EXPECT_DOUBLE_EQ(info["resolution"].asDouble(), 0.002);
    EXPECT_FALSE(info["global_setting"].asBool());
    EXPECT_EQ(info["modify_type"].asInt(), -1) << "nobody set it";
    // The values go from the fields straight into the command, so the tree still has the speed 1.0
    // while 12.5 was sent.
    EXPECT_EQ(JsonOf(*motion), before);
}

// Commands of another class under their GUIDs: the play state reports
// false to done, the motion calibration does not call it; the base never sends.
TEST_F(GlobalModelsTest, SendsWithoutTheirCommandClassFail) {
    // The factory is stopped, given other families and started again; the remaining modules keep
    // running with their models.
    command::CommandFactory::ShutDown();
    command::CommandFactory::SetTestFamilies([](command::CommandFactory& factory) {
        for (const char* guid : {command::PlayStateCmd::kGuid, command::MotionCalibrationCmd::kGuid}) {
            // The GUID is captured by value because the loop variable is gone by the time the
            // factory calls the lambda. A command is made, so it is the cast to the expected class
            // that fails, not the lookup.
            factory.RegisterCmd(guid, [guid]() -> std::shared_ptr<command::VekCommand> {
                return std::make_shared<testing::TestRequestCommand>(guid);
            });
        }
    });
    command::CommandFactory::StartUp();
    std::vector<bool> play;
    EXPECT_FALSE(Play()->SendModelToBackend([&play](bool sent) { play.push_back(sent); }));
    EXPECT_EQ(play, std::vector<bool>{false});
    int motionCalls = 0;
    EXPECT_FALSE(Motion()->SendModelToBackend([&motionCalls](bool) { ++motionCalls; }));
    EXPECT_EQ(motionCalls, 0);

    // Overrides just the two pure virtual methods and builds no tree, which leaves the base's own
    // sending and converting to be tested.
    struct Bare : GlobalParameterModel {
        Bare() : GlobalParameterModel("bare") {}
        void UpdateModelToParameter() override {}
        void UpdateParameterToModel() override {}
    } bare;
    int bareCalls = 0;
    EXPECT_FALSE(bare.SendModelToBackend([&bareCalls](bool) { ++bareCalls; }));
    EXPECT_EQ(bareCalls, 0);
    Json::Value json;
    EXPECT_FALSE(bare.ConvertParameterToJson(json));
    // No "value" key appears, not even a null one, because the tree is tested before that key is
    // touched.
    EXPECT_EQ(json.getMemberNames(), std::vector<std::string>{"guid"});
}

// A reply the command layer hands over: read whole or refused without an exception.
TEST_F(GlobalModelsTest, RepliesAreReadWholeOrRefused) {
    const auto play = Play();
    auto sensor = std::make_shared<PlayStateParameterModel>(Guids::PlayStateModelGuid_);
    sensor->play_state = 1;
    sensor->UpdateModelToParameter();
    Json::Value reply = JsonOf(*sensor);
    Json::Value broken = reply;
    // A string where the list of members belongs: "value" is still an object, so the refusal has
    // to come from reading the tree.
    broken["value"]["group"] = "x";
    EXPECT_FALSE(play->ConvertFromJsonValue(broken));
    EXPECT_FALSE(play->ConvertFromJsonValue(Json::Value(3)));
    // The same model accepts a good reply after two refused ones, so a refusal leaves it usable.
    ASSERT_TRUE(play->ConvertFromJsonValue(reply));
    play->UpdateParameterToModel();
    EXPECT_EQ(play->play_state, 1);
}

}  // namespace
}  // namespace Quorvane
