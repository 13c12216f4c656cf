// Scan setting commands against recording models: the model walk, the
// saved flag per class, the variations of the GUI step and the moving
// alignment's messages.

#include "command/ScanSettingCommands.h"

#include "command/RecordingCommandModels.h"
#include "command/SystemLayoutCommands.h"
#include "common/desktop/TextUtility.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace Quorvane::command {
namespace {

using namespace CommandObjectType;
using Events = std::vector<std::string>;

// The model GUIDs used throughout: two that are registered and accept what they are sent, one that
// is registered but refuses, and one that the fixture never registers. A walk over all four
// therefore takes every branch for a single model.
const std::string kKnownA = "1CEE22EE-8554-4B2A-91E3-FD7D4F7581EF";
const std::string kKnownB = "483FCF6A-4072-4717-9276-84635F68A332";
const std::string kRejecting = "C5D2B36F-8BB2-41AA-B2CC-DD9E618B23DA";
const std::string kUnknown = "00000000-0000-0000-0000-00000000ABCD";

// Builds the inner text of a reply: an object with a "models" array, one entry per GUID in the
// given order, duplicates kept. Members of extra land beside "models", not inside a model, and a
// "models" member in extra would replace the array. The default extra is a null value, which has
// no member names, so the second loop then does nothing.
std::string ModelsText(const std::vector<std::string>& guids, const Json::Value& extra = Json::Value()) {
    Json::Value text(Json::objectValue);
    text["models"] = Json::Value(Json::arrayValue);
    for (const std::string& guid : guids) {
        Json::Value model(Json::objectValue);
        model["guid"] = guid;
        model["value"] = 1;
        text["models"].append(model);
    }
    for (const std::string& key : extra.getMemberNames()) {
        text[key] = extra[key];
    }
    return utility::JsonToStdString(text);
}

// The inner text goes in as a JSON string, not as a nested object, so a reply is encoded twice.
// The command has to parse the envelope first and then the string under the key, and the tests can
// break either level on its own.
std::string Reply(const std::string& key, const std::string& text) {
    Json::Value reply(Json::objectValue);
    reply["run_time_guid"] = "r";
    reply[key] = text;
    return utility::JsonToStdString(reply);
}

// Compares whole event strings, so the GUID or message belonging to an event must be part of the
// argument; a prefix such as "update" alone finds nothing.
bool Has(const Events& events, const std::string& event) {
    return std::find(events.begin(), events.end(), event) != events.end();
}

// The recording models write what the commands do to them into one trace, which the tests read
// back through scope_.Events(). The fixture is rebuilt for each test, but tests that loop over
// cases must clear the trace and set the saved flag themselves.
class ScanSettingSteps : public ::testing::Test {
protected:
    void SetUp() override {
        scope_.models.AddScanModel(kKnownA);
        scope_.models.AddScanModel(kKnownB);
        scope_.models.AddScanModel(kRejecting);
        // The model is still found and its conversion is still tried, but it answers no. In the
        // trace that leaves a "convert" with no "update" or signal after it, which tells a refusal
        // apart from an unknown GUID.
        scope_.models.scan_models[kRejecting]->accept = false;
    }
    testing::CommandFamilyScope scope_;
};

// One row per command class. The make function returns a new command for every reply, because a
// command that has reached FINISHED cannot stand for a fresh request. The signal is the event
// expected after each model that was updated.
struct WalkCase {
    const char* name;
    std::function<std::shared_ptr<VekCommand>()> make;
    const char* reply_key;
    bool clears_saved;
    const char* signal;
};

// Pins the two things that differ between the classes' forms, the reply key and whether the saved
// flag is cleared, along with the signal raised per model. ModifyScanSetting is the one row that
// leaves the saved flag alone. A new command with the common walk can be covered by adding a row.
TEST_F(ScanSettingSteps, EachClassWalksItsReplyKeySkipsUnknownAndRejectedModelsAndSetsTheSavedFlag) {
    const std::vector<WalkCase> cases{
        {"ModifyScanSetting", [] { return std::make_shared<ModifyScanSettingCmd>(); },
         "ret_param_serialize_string", false, "UpdateScanSetting"},
        {"Exposure", [] { return std::make_shared<ScanExposureCmd>(); }, "ret_param_serialize_string", true,
         "UpdateScanSetting"},
        {"FilterData", [] { return std::make_shared<FilterDataCmd>(); }, "parameter_serialize_string", true,
         "UpdataFilterDataSetting"},
        {"CollectIntensity", [] { return std::make_shared<ScanCollectIntensityCmd>(); },
         "parameter_serialize_string", true, "UpdateScanSetting"},
        {"Solution", [] { return std::make_shared<ScanSolutionCmd>(); }, "parameter_serialize_string", true,
         "UpdateScanSetting"},
        {"SubSampling", [] { return std::make_shared<SubSamplingCmd>(); }, "ret_param_serialize_string", true,
         "UpdateScanSetting"},
        {"Trigger", [] { return std::make_shared<ScanTriggerSourceCmd>(); }, "ret_param_serialize_string",
         true, "UpdateScanSetting"},
        {"Advance", [] { return std::make_shared<ScanAdvanceCmd>(); }, "ret_param_serialize_string", true,
         "UpdateScanSetting"},
        {"PartMatching", [] { return std::make_shared<ScanPartMatchingCmd>(); }, "ret_param_serialize_string",
         true, "UpdateScanSetting"},
        {"Transform", [] { return std::make_shared<ScanTransformCmd>(); }, "ret_param_serialize_string", true,
         "UpdateScanSetting"},
        {"MultiExposure", [] { return std::make_shared<MulitExposureActiveIndexCmd>(); },
         "ret_param_serialize_string", true, "UpdateScanSetting"},
        {"PartDetection", [] { return std::make_shared<ScanPartDetectionCmd>(); },
         "ret_param_serialize_string", true, "UpdateScanSetting"},
        {"HDR", [] { return std::make_shared<ScanHDRCmd>(); }, "ret_param_serialize_string", true,
         "UpdateScanSetting"},
        {"Laser", [] { return std::make_shared<LaserSetupCmd>(); }, "ret_param_serialize_string", true,
         "UpdateScanSetting"},
    };
    for (const WalkCase& row : cases) {
        SCOPED_TRACE(row.name);
        scope_.models.trace->Clear();
        // Set again for each row, since the row before may have cleared it; otherwise the check of
        // the flag below would depend on the order of the rows.
        scope_.models.saved = true;
        const auto command = row.make();
        // The unknown and the refusing model each stand before a good one, so a walk that stopped
        // at the first problem would never reach kKnownB.
        testing::AnswerCommand(*command,
                               Reply(row.reply_key, ModelsText({kUnknown, kKnownA, kRejecting, kKnownB})));
        EXPECT_EQ(command->GetLastStep(), FINISHED);
        EXPECT_FALSE(command->IsNeedUpdateUI());
        const Events events = scope_.Events();
        const std::string signal = row.signal;
        // Eight events for four models: one for the unknown GUID, three for kKnownA (convert,
        // update, signal), one for the refused conversion, and three for kKnownB. The signal
        // follows each model's own update rather than coming once at the end of the walk.
        Events expected{"unknown " + kUnknown,  "convert " + kKnownA,    "update " + kKnownA,
                        signal + " " + kKnownA, "convert " + kRejecting, "convert " + kKnownB,
                        "update " + kKnownB,    signal + " " + kKnownB};
        // The flag is cleared once, after the whole walk, and before SensorParamChanged is raised,
        // so a listener to that signal already finds the project unsaved.
        if (row.clears_saved) {
            expected.insert(expected.end(), {"unsaved", "SensorParamChanged"});
        }
        EXPECT_EQ(events, expected);
        EXPECT_EQ(scope_.models.saved, !row.clears_saved);

        // The other reply key, a text that is no JSON and a reply that is no
        // JSON apply nothing, and the command still finishes.
        const char* other = std::string(row.reply_key) == "parameter_serialize_string"
                                ? "ret_param_serialize_string"
                                : "parameter_serialize_string";
        // Four replies with nothing to apply: the key of the other family, an inner text that does
        // not parse, an envelope that does not parse, and "models" as an object instead of an
        // array.
        for (const std::string& reply :
             {Reply(other, ModelsText({kKnownA})), Reply(row.reply_key, "{not json"),
              std::string("{not json"), Reply(row.reply_key, "{\"models\":{}}")}) {
            scope_.models.trace->Clear();
            const auto again = row.make();
            testing::AnswerCommand(*again, reply);
            EXPECT_EQ(again->GetLastStep(), FINISHED) << reply;
            for (const std::string& event : scope_.Events()) {
                // rfind with position 0 can match only at the start, so it gives 0 for a log line
                // and npos for anything else. Log lines are allowed but not required here;
                // "unsaved" or SensorParamChanged would fail, so an unusable reply must not mark
                // the project as changed.
                EXPECT_EQ(event.rfind("LogMsg", 0), 0u) << reply << " gave " << event;
            }
        }
        // A reply without its key, or a text without "models", is quietly empty.
        for (const std::string& reply : {Reply(other, ModelsText({kKnownA})), Reply(row.reply_key, "{}"),
                                         std::string("{\"run_time_guid\": \"r\"}")}) {
            scope_.models.trace->Clear();
            const auto again = row.make();
            testing::AnswerCommand(*again, reply);
            EXPECT_EQ(again->GetLastStep(), FINISHED) << reply;
            // Stricter than the loop before: not even a log line may appear, because a missing key
            // or a missing "models" is a normal answer, not a malformed one.
            EXPECT_EQ(scope_.Events(), Events{}) << reply;
        }
    }
}

// The key is present but holds a number where a string is expected. Unlike a missing key, this
// must leave a trace in the log, and the line has to quote the key so that the sender's mistake
// can be found.
TEST_F(ScanSettingSteps, AMistypedReplyKeyIsNamedInALogLineAndNothingApplies) {
    const auto command = std::make_shared<ScanExposureCmd>();
    testing::AnswerCommand(*command, "{\"ret_param_serialize_string\": 5}");
    const Events events = scope_.Events();
    // Asserted rather than expected, because the next check reads events[0], which must exist.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find("\"ret_param_serialize_string\""), std::string::npos) << events[0];
    EXPECT_EQ(command->GetLastStep(), FINISHED);
    EXPECT_TRUE(scope_.models.saved);
}

// The walk is capped at 256 models per reply. With 300 entries, 256 are applied and 300 - 256 = 44
// are left out, and the log line gives both numbers. All entries carry the same GUID, which also
// shows that duplicates are applied each time and count towards the cap.
TEST_F(ScanSettingSteps, OnlyTheFirst256ModelsOfAReplyApply) {
    std::vector<std::string> guids(300, kKnownA);
    const auto command = std::make_shared<ModifyScanSettingCmd>();
    testing::AnswerCommand(*command, Reply("ret_param_serialize_string", ModelsText(guids)));
    const Events events = scope_.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "update " + kKnownA), 256);
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const std::string& event) {
        return event.find("44 beyond 256") != std::string::npos;
    }));
}

// With no current job the walk does not even look the model up, so there is neither a "convert"
// nor an "unknown" event. The steps after the walk still run: the saved flag is cleared and
// SensorParamChanged is raised.
TEST_F(ScanSettingSteps, FilterDataAppliesNothingWithoutACurrentJob) {
    scope_.models.has_current_job = false;
    const auto command = std::make_shared<FilterDataCmd>();
    testing::AnswerCommand(*command, Reply("parameter_serialize_string", ModelsText({kKnownA})));
    EXPECT_EQ(scope_.Events(), (Events{"unsaved", "SensorParamChanged"}));
}

TEST_F(ScanSettingSteps, ExposureAndRoiApplyTheProfileSwitchesAfterTheWalk) {
    Json::Value extra(Json::objectValue);
    // The switches travel inside the reply key's text, next to "models", which is why the hook
    // that runs after the walk can read them from the text it is given.
    extra["profile_show_control"]["00000000"] = true;
    const auto exposure = std::make_shared<ScanExposureCmd>();
    testing::AnswerCommand(*exposure, Reply("ret_param_serialize_string", ModelsText({kKnownA}, extra)));
    // The full order matters here: the models first, then the saved flag and its signal, and the
    // profile switches last, with their update signal after the values are stored.
    EXPECT_EQ(scope_.Events(),
              (Events{"convert " + kKnownA, "update " + kKnownA, "UpdateScanSetting " + kKnownA, "unsaved",
                      "SensorParamChanged", "profile show control", "UpdateProfileShowControlInfo"}));
    EXPECT_EQ(scope_.models.profile_show_control["00000000"], true);

    // An edit of the region in progress keeps the saved flag; an idle one clears it.
    for (const std::int32_t operation : {1, 0}) {
        SCOPED_TRACE(operation);
        scope_.models.trace->Clear();
        scope_.models.saved = true;
        // The operation type is set on the models, not through the command's SetRoiOperationType,
        // so it is the state on the GUI side that decides about the saved flag when the reply
        // arrives.
        scope_.models.roi_operation_type = operation;
        const auto roi = std::make_shared<ScanROICmd>();
        testing::AnswerCommand(*roi, Reply("ret_param_serialize_string", ModelsText({kKnownA}, extra)));
        const Events events = scope_.Events();
        // With operation 1 the flag stays true and no SensorParamChanged is raised; with 0 the
        // flag becomes false and the signal is raised.
        EXPECT_EQ(scope_.models.saved, operation != 0);
        EXPECT_EQ(Has(events, "SensorParamChanged"), operation == 0);
        // The profile switches are applied in both cases, so keeping the flag must not cut the
        // step short.
        EXPECT_EQ(events.back(), "UpdateProfileShowControlInfo");
    }
}

// A refusal answers the unchanged models: they are shown again, but nothing
// changed, so the project keeps its saved flag.
TEST_F(ScanSettingSteps, ARefusalShowsTheUnchangedModelsAndKeepsTheSavedFlag) {
    Json::Value reply(Json::objectValue);
    reply["run_time_guid"] = "r";
    reply["ret_param_serialize_string"] = ModelsText({kKnownA});
    // The error sits in the envelope, beside the text with the models. The command is marked as
    // failed, yet the reply key is still there to be walked.
    reply["error"]["error_level"] = 2;
    reply["error"]["error_code"] = 1;
    reply["error"]["error_msg"] = "this sensor's series offers no sub-sampling; nothing changed";
    scope_.models.saved = true;
    const auto command = std::make_shared<SubSamplingCmd>();
    testing::AnswerCommand(*command, utility::JsonToStdString(reply));
    EXPECT_TRUE(command->IsFailed());
    const Events events = scope_.Events();
    // The signal is what puts the sensor's unchanged values back into the editors, replacing the
    // edit that was refused.
    EXPECT_TRUE(Has(events, "UpdateScanSetting " + kKnownA));
    EXPECT_FALSE(Has(events, "unsaved"));
    EXPECT_FALSE(Has(events, "SensorParamChanged"));
    EXPECT_TRUE(scope_.models.saved);
}

// The command reads two texts from one reply, and the show setting is the condition for the other:
// without it even a valid model list is ignored, and the saved flag stays set.
TEST_F(ScanSettingSteps, UniformSpacingNeedsItsShowSettingBeforeItWalks) {
    const auto without = std::make_shared<ScanUniformCmd>();
    testing::AnswerCommand(*without, Reply("parameter_serialize_string", ModelsText({kKnownA})));
    EXPECT_EQ(scope_.Events(), Events{}) << "nothing applied, nothing said";
    EXPECT_TRUE(scope_.models.saved);
    EXPECT_EQ(without->GetLastStep(), FINISHED);

    scope_.models.trace->Clear();
    Json::Value reply(Json::objectValue);
    reply["show_setting_serialize_string"] = "{\"00000000\": {\"raw\": true}}";
    reply["parameter_serialize_string"] = ModelsText({kKnownA});
    const auto with = std::make_shared<ScanUniformCmd>();
    testing::AnswerCommand(*with, utility::JsonToStdString(reply));
    // The reverse of exposure and region: here the profile switches come before the walk, and the
    // saved flag and its signal are last.
    EXPECT_EQ(scope_.Events(),
              (Events{"profile show control", "UpdateProfileShowControlInfo", "convert " + kKnownA,
                      "update " + kKnownA, "UpdateScanSetting " + kKnownA, "unsaved", "SensorParamChanged"}));
}

TEST_F(ScanSettingSteps, PointCloudGenerationAppliesTheGlobalModelFirst) {
    const std::string motion = "D5F81306-2F3A-4E5B-805C-8E4000A8D99B";
    scope_.models.AddGlobalModel(motion);
    Json::Value extra(Json::objectValue);
    // The global model's entry carries no GUID, so the command itself must know which model it
    // belongs to. The test registers that model under the GUID above and expects it in the first
    // two events.
    extra["global_model"]["value"] = 7;
    const auto command = std::make_shared<ScanPointCloudGenCmd>();
    testing::AnswerCommand(*command, Reply("ret_param_serialize_string", ModelsText({kKnownA}, extra)));
    const Events events = scope_.Events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "convert " + motion);
    EXPECT_EQ(events[1], "update " + motion);
    EXPECT_EQ(events[2], "convert " + kKnownA);
    // Checks that the model was given the "global_model" object itself, not the text around it or
    // an entry of "models".
    EXPECT_EQ(scope_.models.global_models[motion]->last["value"], 7);
}

TEST_F(ScanSettingSteps, RequestsCarryTheirValuesUnderTheirKeys) {
    ScanTransformCmd transform;
    // Halves, quarters and whole numbers are exact in both float and double, so the values can be
    // compared for equality after the widening to JSON.
    transform.SetTransform({1.5f, -2.0f, 3.0f, 0.25f, 0.0f, 90.0f});
    Json::Value value(Json::objectValue);
    ASSERT_TRUE(transform.ConvertToJsonValue(value));
    ASSERT_EQ(value["transform"].size(), 6u);
    EXPECT_EQ(value["transform"][0].asDouble(), 1.5);
    EXPECT_EQ(value["transform"][5].asDouble(), 90.0);

    ScanROICmd roi;
    std::array<float, 12> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Each slot gets its own value, index plus one half, so a key tied to the wrong slot shows
        // up. Slot 0 must appear as 0.5, slot 4 as 4.5 and slot 11 as 11.5 under the names checked
        // below.
        values[i] = static_cast<float>(i) + 0.5f;
    }
    roi.SetRoiValues(values);
    roi.SetRoiOperationType(1);
    Json::Value roiValue(Json::objectValue);
    ASSERT_TRUE(roi.ConvertToJsonValue(roiValue));
    EXPECT_EQ(roiValue["roi_operation_type"], 1);
    EXPECT_EQ(roiValue["roi_values"]["x_field_view_cur_value"].asDouble(), 0.5);
    EXPECT_EQ(roiValue["roi_values"]["measurement_range_min_value"].asDouble(), 4.5);
    EXPECT_EQ(roiValue["roi_values"]["z_start_max_value"].asDouble(), 11.5);

    ScanAlignmentCmd cancel;
    // A parameter text is set on purpose, to show that cancelling leaves it out of the request
    // even when the command still holds one.
    cancel.SetParameterText("{\"guid\":\"x\"}");
    cancel.SetCancel(true);
    Json::Value cancelValue(Json::objectValue);
    ASSERT_TRUE(cancel.ConvertToJsonValue(cancelValue));
    EXPECT_EQ(cancelValue["cancel_moving_align_vek"], true);
    EXPECT_FALSE(cancelValue.isMember("parameter_serialize_string"));

    ScanPartMatchingCmd matching;
    Json::Value answer(Json::objectValue);
    answer["guid"] = ScanPartMatchingCmd::kGuid;
    // The envelope alone is not enough, so the same answer is tried again with the key added. The
    // content is not judged: "{}" is accepted and kept as the raw text.
    EXPECT_FALSE(matching.ConvertFromJsonValue(answer));
    answer["part_matching_param_serialize_string"] = "{}";
    EXPECT_TRUE(matching.ConvertFromJsonValue(answer));
    EXPECT_EQ(matching.GetReplyParameterText(), "{}");
}

// The moving alignment: several result messages for one command.
class AlignmentMessages : public ScanSettingSteps {
protected:
    // Brings the command to the point where the sensor has acknowledged the request and results
    // may arrive. The first logic step has to run before the network steps are appended. It works
    // on whatever command_ holds, so a test that swaps the command must assign it before calling
    // this again.
    void SetUp() override {
        ScanSettingSteps::SetUp();
        command_->RunLogic();
        command_->AppendStep(NET_REQUEST);
        command_->AppendStep(NET_STATUS_REPLY);
    }
    // One message as the logic thread hands it on; whether the GUI step ran.
    bool Deliver(const std::string& message) {
        // Every message gets its own NET_RESULT_REPLY step, and both the step and the text must be
        // in place before the logic step runs. The GUI step runs only if the logic step asked for
        // it.
        command_->AppendStep(NET_RESULT_REPLY);
        command_->SetReplyText(std::make_shared<std::string>(message));
        command_->RunLogic();
        if (!command_->IsNeedUpdateUI()) {
            return false;
        }
        command_->UpdateUI();
        return true;
    }
    // Unlike in ModelsText, extra goes into the message itself, beside "is_end", which is where
    // errors and notices are read from. The models argument is taken as it is, so a test can pass
    // a text that has no usable list.
    static std::string Final(const std::string& models, const Json::Value& extra = Json::Value()) {
        Json::Value message(Json::objectValue);
        message["is_end"] = true;
        message["ret_param_serialize_string"] = models;
        for (const std::string& key : extra.getMemberNames()) {
            message[key] = extra[key];
        }
        return utility::JsonToStdString(message);
    }

    std::shared_ptr<ScanAlignmentCmd> command_ = std::make_shared<ScanAlignmentCmd>();
};

// One command takes all four messages. After each progress message it must be unfinished and still
// ask for the logic step, or the next message would never be handled; the final one ends both.
TEST_F(AlignmentMessages, ProgressKeepsItPendingAndTheFinalMessageFinishesIt) {
    for (int row = 1; row <= 3; ++row) {
        ASSERT_TRUE(
            Deliver("{\"is_end\": false, \"total_rows\": 100, \"cur_row\": " + std::to_string(row) + "}"));
        EXPECT_NE(command_->GetLastStep(), FINISHED);
        EXPECT_TRUE(command_->IsNeedRunLogic()) << "the next message needs the logic step";
    }
    // An error object with level 0, code 0 and an empty text means success. No ShowLogMessage
    // appears in the events expected below.
    Json::Value noError(Json::objectValue);
    noError["error"]["error_level"] = 0;
    noError["error"]["error_code"] = 0;
    noError["error"]["error_msg"] = "";
    ASSERT_TRUE(Deliver(Final(ModelsText({kKnownA}), noError)));
    EXPECT_EQ(command_->GetLastStep(), FINISHED);
    EXPECT_FALSE(command_->IsNeedRunLogic());
    EXPECT_EQ(scope_.Events(),
              (Events{"MovingAlignmentProgress 100 1", "MovingAlignmentProgress 100 2",
                      "MovingAlignmentProgress 100 3", "convert " + kKnownA, "update " + kKnownA,
                      "UpdateScanSetting " + kKnownA, "unsaved", "SensorParamChanged"}));
}

// Whatever the final message holds, the command must finish. An error does not stop the models
// from being applied, and a list that cannot be read is reported at level 2 instead of being
// dropped silently.
TEST_F(AlignmentMessages, FinalMessagesAlwaysEndItShowingErrorsAndNotices) {
    struct FinalCase {
        const char* name;
        std::string message;
        std::vector<std::string> shown;
        bool applied;
    };
    Json::Value withError(Json::objectValue);
    withError["error"]["error_level"] = 2;
    withError["error"]["error_code"] = 7;
    withError["error"]["error_msg"] = "bar not found";
    withError["align_notify_msg"]["error_level"] = 1;
    withError["align_notify_msg"]["error_code"] = 0;
    withError["align_notify_msg"]["error_msg"] = "move slower";
    Json::Value unreadableError(Json::objectValue);
    // The error is a string instead of an object, so there is no level or text to show; a fixed
    // message takes its place and the models still apply.
    unreadableError["error"] = "broken";
    const std::vector<FinalCase> cases{
        {"error and notice",
         Final(ModelsText({kKnownA}), withError),
         {"ShowLogMessage 2 bar not found", "ShowLogMessage 1 move slower"},
         true},
        {"unreadable error",
         Final(ModelsText({kKnownA}), unreadableError),
         {"ShowLogMessage 2 moving alignment ended with an unreadable error"},
         true},
        {"no model list",
         Final("{\"models\": 3}"),
         {"ShowLogMessage 2 moving alignment ended without a readable model list"},
         false},
        {"no text",
         "{\"is_end\": true}",
         {"ShowLogMessage 2 moving alignment ended without a readable model list"},
         false},
    };
    for (const FinalCase& row : cases) {
        SCOPED_TRACE(row.name);
        command_ = std::make_shared<ScanAlignmentCmd>();
        // Called by hand because the previous command has finished; it takes the new command
        // through the same opening steps. The trace is cleared afterwards so that only the final
        // message is judged.
        SetUp();
        scope_.models.trace->Clear();
        ASSERT_TRUE(Deliver(row.message));
        EXPECT_EQ(command_->GetLastStep(), FINISHED) << "the exclusive channel must not stay busy";
        const Events events = scope_.Events();
        for (const std::string& shown : row.shown) {
            // Looks for each line without fixing its place among the other events, so the order of
            // error, notice and models is left open.
            EXPECT_TRUE(Has(events, shown)) << shown;
        }
        EXPECT_EQ(Has(events, "update " + kKnownA), row.applied);
    }
}

// Only a readable "is_end" of true may end the alignment. A missing or mistyped flag, text that is
// no JSON, or progress without its row count leaves the command pending for the next message.
TEST_F(AlignmentMessages, MessagesWithoutIsEndOrWithAMistypedOneChangeNothing) {
    for (const std::string& message :
         {std::string("{}"), std::string("{\"is_end\": \"yes\"}"), std::string("not json"),
          std::string("{\"is_end\": false}"), std::string("{\"is_end\": false, \"total_rows\": 100}")}) {
        SCOPED_TRACE(message);
        scope_.models.trace->Clear();
        // The result is ignored, since whether such a message reaches the GUI step is not part of
        // what is checked. The same command takes all five messages, so none of them may end it.
        Deliver(message);
        EXPECT_NE(command_->GetLastStep(), FINISHED);
        for (const std::string& event : scope_.Events()) {
            EXPECT_EQ(event.rfind("MovingAlignmentProgress", 0), std::string::npos);
        }
        // The two well-formed messages that merely say nothing must leave no event at all; for the
        // others a log line is tolerated, but no progress.
        if (message == "{}" || message == "{\"is_end\": false}") {
            EXPECT_EQ(scope_.Events(), Events{}) << "nothing to show";
        }
    }
}

}  // namespace
}  // namespace Quorvane::command
